#include "WavCmdTables.h"

#include "commandIds.h"

namespace {

const vMenu kFileMenu[] = {
    {"&New", cmdNew, nullptr},
    {"&Open...", cmdOpen, nullptr},
    {"&Save", cmdSave, nullptr},
    {"Save &as...", cmdSaveAs, nullptr},
    {"Export &Moho Switch...", cmdExportMoho, nullptr},
    {"&Import Moho Switch...", cmdImportMoho, nullptr},
    {"-", cmdSeparator, nullptr},
    {"E&xit", cmdExit, nullptr},
    {nullptr, 0, nullptr},
};

// Text after a tab is the item's shortcut.
const vMenu kViewMenu[] = {
    {"Sound While &Stepping", cmdSoundWhileStepping, nullptr},
    {"-", cmdSeparator, nullptr},
    {"Zoom &1x", cmdZoom1, nullptr},
    {"Zoom &2x", cmdZoom2, nullptr},
    {"Zoom &3x", cmdZoom3, nullptr},
    {"Zoom &In\tCtrl++", cmdZoomIn, nullptr},
    {"Zoom &Out\tCtrl+-", cmdZoomOut, nullptr},
    {nullptr, 0, nullptr},
};

// The text after a tab is the shortcut column of the menu; the keys themselves are kShortcuts.
const vMenu kEditMenu[] = {
    {"&Undo\tCtrl+Z", cmdUndo, nullptr},
    {"&Redo\tCtrl+Shift+Z", cmdRedo, nullptr},
    {"-", cmdSeparator, nullptr},
    {"&Auto Key from Dialogue...", cmdAutoKey, nullptr},
    {nullptr, 0, nullptr},
};

const vMenu kHelpMenu[] = {
    {" Contents", cmdHelpContents, nullptr},
    {"  About ", cmdAbout, nullptr},
    {nullptr, 0, nullptr},
};

constexpr const char* k20Blanks = "                    ";

}  // namespace

const vMenu kMainMenu[] = {
    {"&File", cmdFileMenu, kFileMenu},
    {"&Edit", cmdEditMenu, kEditMenu},
    {"&View", cmdViewMenu, kViewMenu},
    {"&Help ", cmdHelpMenu, kHelpMenu},
    {nullptr, 0, nullptr},
};

const CommandObject kCommandBar[] = {
    {C_Blank, cmdSpacer, 0, " ", CA_None, isSens, 0, 0, 0, nullptr},
    {C_ToggleButton, cmdPlayStartToLoc, 0, ">| ", CA_None, isSens, 0, 0, 0,
     "Play from Begining to location"},
    {C_ToggleButton, cmdPlayStartToEnd, 0, "P", CA_None, isSens, 0, 0, 0,
     "Play from Begining to End"},
    {C_ToggleButton, cmdStopAll, 1, "X", CA_None, isSens, 0, 0, 0, "Stop All"},
    {C_ToggleButton, cmdPlayScreen, 0, "S", CA_None, isSens, 0, 0, 0, "Play the screen"},
    {C_ToggleButton, cmdPlayLoc1ToLoc2, 0, ">-<", CA_None, isSens, 0, 0, 0,
     "Play from Loc1 to Loc2"},
    {C_ToggleButton, cmdPlayLocToEnd, 0, "|->", CA_None, isSens, 0, 0, 0,
     "Play from location to End"},
    {C_Blank, cmdSpacer20a, 0, k20Blanks, CA_None, isSens, 0, 0, 0, nullptr},
    {C_ToggleButton, cmdGotoLoc1, 0, "1", CA_None, isSens, 0, 0, 0, "Goto location 1"},
    {C_ToggleButton, cmdGotoLoc2, 0, "2", CA_None, isSens, 0, 0, 0, "Goto location 2"},
    {C_Blank, cmdSpacer20b, 0, k20Blanks, CA_None, isSens, 0, 0, 0, nullptr},
    {C_Button, cmdGotoStart, 0, "S<", CA_None, isSens, 0, 0, 0, "Goto Start"},
    {C_Button, cmdBack10, 0, "<<", CA_None, isSens, 0, 0, 0, "Backward 10 frames"},
    {C_Blank, cmdSpacer, 0, " ", CA_None, isSens, 0, 0, 0, nullptr},
    {C_Button, cmdGotoSelect, 0, "X", CA_None, isSens, 0, 0, 0, "Goto Select frame"},
    {C_Blank, cmdSpacer, 0, " ", CA_None, isSens, 0, 0, 0, nullptr},
    {C_Button, cmdForward10, 0, ">>", CA_None, isSens, 0, 0, 0, "Foward 10 frames"},
    {C_Button, cmdGotoEnd, 0, ">E", CA_None, isSens, 0, 0, 0, "Goto End"},
    {C_EndOfList, 0, 0, nullptr, CA_None, isSens, 0, 0, 0, nullptr},
};

const KeyShortcut kShortcuts[] = {
    {'z', vKeyControl, cmdUndo},
    {'z', vKeyControl | vKeyShift, cmdRedo},
    {'y', vKeyControl, cmdRedo},
    {vk_None, 0, 0},
};

const char kInitialStatus[] =
    "Wave: -----------   Frames: 00000   FPS: 25       Loc1-Loc2 000/0.0     ";

const CommandObject kStatusBar[] = {
    {C_Label, cmdStatusLabel, 0, kInitialStatus, CA_NoBorder, isSens, 0, 0, 0, nullptr},
    {C_EndOfList, 0, 0, nullptr, CA_None, isSens, 0, 0, 0, nullptr},
};
