#pragma once

#include "vTypes.h"

// Command ids of the menus, the command bar, the status bar and the playback timer.
enum : ItemVal {
  cmdFileMenu = 32000,
  cmdEditMenu = 32001,
  cmdSeparator = 32090,
  cmdNew = 32100,
  cmdOpen = 32101,
  cmdSave = 32103,
  cmdSaveAs = 32104,
  cmdExportMoho = 32110,
  cmdImportMoho = 32111,
  cmdExit = 32108,
  // View menu: sound while stepping, zoom.
  cmdViewMenu = 32002,
  cmdSoundWhileStepping = 32200,
  cmdZoom1 = 32210,
  cmdZoom2 = 32211,
  cmdZoom3 = 32212,
  cmdZoomIn = 32213,
  cmdZoomOut = 32214,
  cmdPlayStartToLoc = 101,
  cmdPlayStartToEnd = 102,
  cmdStopAll = 103,
  cmdPlayScreen = 104,
  cmdPlayLoc1ToLoc2 = 105,
  cmdPlayLocToEnd = 106,
  cmdBack10 = 107,
  cmdForward10 = 108,
  cmdGotoSelect = 109,
  cmdGotoStart = 110,
  cmdGotoEnd = 111,
  cmdGotoLoc1 = 112,
  cmdGotoLoc2 = 113,
  cmdSpacer = 114,
  cmdHelpMenu = 117,
  cmdHelpContents = 118,
  cmdAbout = 119,
  cmdPlayTick = 120,
  cmdStatusLabel = 121,
  cmdUndo = 32300,
  cmdRedo = 32301,
  cmdAutoKey = 32302,
};

// The two spacers of 20 blanks have ids of their own.
constexpr ItemVal cmdSpacer20a = 115;
constexpr ItemVal cmdSpacer20b = 116;
