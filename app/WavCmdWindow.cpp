#include "WavCmdWindow.h"

#include <filesystem>
#include <system_error>

#include "SheetState.h"
#include "WavCmdTables.h"
#include "sheetLayout.h"
#include "sheetNavigation.h"
#include "utf8Text.h"
#include "vDialogs.h"

namespace {

constexpr const char* kAboutText =
    "Lip sync program for POV.\n\n        3/2011\n\nPelko was written by its animators.\n\n"
    "      This is version 1.0";

}  // namespace

std::string WorkingDirectory() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string() : cwd.string();
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const WavCmdWindow::CommandRoute WavCmdWindow::kRoutes[] = {
    {cmdNew, &WavCmdWindow::NewProject},
    {cmdOpen, &WavCmdWindow::OpenCommand},
    {cmdSave, &WavCmdWindow::SaveCommand},
    {cmdSaveAs, &WavCmdWindow::SaveAsCommand},
    {cmdExportMoho, &WavCmdWindow::ExportMohoCommand},
    {cmdImportMoho, &WavCmdWindow::ImportMohoCommand},
    {cmdExit, &WavCmdWindow::ExitCommand},
    {cmdHelpContents, &WavCmdWindow::HelpCommand},
    {cmdAbout, &WavCmdWindow::AboutCommand},
    {cmdBack10, &WavCmdWindow::BackCommand},
    {cmdForward10, &WavCmdWindow::ForwardCommand},
    {cmdGotoSelect, &WavCmdWindow::GotoSelectCommand},
    {cmdGotoStart, &WavCmdWindow::GotoStartCommand},
    {cmdGotoEnd, &WavCmdWindow::GotoEndCommand},
    {cmdGotoLoc1, &WavCmdWindow::GotoLoc1Command},
    {cmdGotoLoc2, &WavCmdWindow::GotoLoc2Command},
    {cmdUndo, &WavCmdWindow::UndoCommand},
    {cmdRedo, &WavCmdWindow::RedoCommand},
    {cmdAutoKey, &WavCmdWindow::AutoKeyCommand},
    {cmdZoom1, &WavCmdWindow::Zoom1Command},
    {cmdZoom2, &WavCmdWindow::Zoom2Command},
    {cmdZoom3, &WavCmdWindow::Zoom3Command},
    {cmdZoomIn, &WavCmdWindow::ZoomInCommand},
    {cmdZoomOut, &WavCmdWindow::ZoomOutCommand},
    {cmdSoundWhileStepping, &WavCmdWindow::SoundWhileSteppingCommand},
};

WavCmdWindow::WavCmdWindow(const std::string& caption, int width, int height)
    : vCmdWindow(caption, width, height), startupFolder(WorkingDirectory()) {
  menuBar = std::make_unique<vMenuPane>(kMainMenu);
  AddPane(menuBar.get());
  commandBar = std::make_unique<vCommandPane>(kCommandBar);
  AddPane(commandBar.get());
  sheetView = std::make_unique<WavCanvasPane>();
  AddPane(sheetView.get());
  statusBar = std::make_unique<vCommandPane>(kStatusBar, P_Status);
  AddPane(statusBar.get());
  newProjectDialog = std::make_unique<NfilDialog>(this, "New Project");
  gotoDialog = std::make_unique<GoModalDialog>(this, "Goto Frame");
  autoKeyDialog = std::make_unique<AutoKeyDialog>(this, "Auto Key from Dialogue");
  autoKeyEngine = MakeAutoKeyEngine();
  playTimer = std::make_unique<myAuxTimer>(this);
  playClock = std::make_unique<HiResClock>();
  waveOut = MakeSystemWaveOut();
  // The device reads the clip in place: a new clip first ends the play.
  sheetView->beforeClipReplaced = [this] { StopRunningPlay(); };
  sheetView->cursorMoved = [this] { SoundFrame(CursorFrame()); };
}

WavCmdWindow::~WavCmdWindow() {
  EndStepSound();
  if (playing != 0) {
    // Silence the device before the clip it reads goes; no notices from a closing window.
    playTimer->TimerStop();
    waveOut->Reset();
    waveOut->Unprepare(waveHeader);
    waveOut->Close();
    playing = 0;
  }
  menuBar.reset();
  sheetView.reset();
  commandBar.reset();
  statusBar.reset();
  newProjectDialog.reset();
  gotoDialog.reset();
  autoKeyDialog.reset();
  playTimer->TimerStop();
  playTimer.reset();
  playClock.reset();
}

void WavCmdWindow::ShowNotice(const std::string& text) {
  vNoticeDialog(this, "Notice").Notice(text);
}

int WavCmdWindow::Ask(const std::string& text) {
  return vYNReplyDialog(this, "Yes or No").AskYN(text);
}

void WavCmdWindow::SetStatus(const std::string& text) {
  SetString(cmdStatusLabel, Utf8Prefix(text, kStatusMaxChars));
}

void WavCmdWindow::SetLocButtons(int which) {
  SetValue(cmdGotoLoc1, which == 0 ? 1 : 0);
  SetValue(cmdGotoLoc2, which == 1 ? 1 : 0);
}

void WavCmdWindow::SetPlayButtons(int mode) {
  for (int k = 1; k <= 6; ++k) SetValue(100 + k, k == mode ? 1 : 0);
}

void WavCmdWindow::HandleCommand(ItemVal id, ItemVal value, CmdType type) {
  if ((id >= cmdPlayStartToLoc && id <= cmdPlayLocToEnd) || id == cmdPlayTick) {
    PlayCommand(id);
    return;
  }
  for (const CommandRoute& route : kRoutes) {
    if (route.id == id) {
      (this->*route.action)(value);
      return;
    }
  }
  vCmdWindow::HandleCommand(id, value, type);
}

void WavCmdWindow::HelpCommand(ItemVal) {
  // The working directory follows the projects; the help file stays where the program started.
  vShowHelp(this, (std::filesystem::path(startupFolder) / "Pelko.hlp").string(), 2);
}

void WavCmdWindow::AboutCommand(ItemVal) {
  vNoticeDialog(this, "About").Notice(kAboutText);
}

void WavCmdWindow::WindowStep() {
  if (sheetView->EditCursorPhoneme(0, editFetch) != 0) ShowNotice("Memory Error");
  sheetView->RefreshSheet();
}

void WavCmdWindow::BackCommand(ItemVal) {
  if (PageBack()) WindowStep();
}

void WavCmdWindow::ForwardCommand(ItemVal) {
  if (PageForward()) WindowStep();
}

void WavCmdWindow::GotoStartCommand(ItemVal) {
  GotoStart();
  WindowStep();
}

void WavCmdWindow::GotoEndCommand(ItemVal) {
  if (GotoEnd()) WindowStep();
}

void WavCmdWindow::GotoSelectCommand(ItemVal) {
  if (gotoDialog->ShowModalDialog("") != M_OK) return;
  const int target = gotoDialog->selectedLoc == 1 ? gotoDialog->loc2 : gotoDialog->loc1;
  SetLocButtons(gotoDialog->selectedLoc);
  if (SheetState.frameCount < target) gotoDialog->loc2 = SheetState.frameCount;
  CentreOnFrame(target);
  sheetView->RefreshSheet();
}

void WavCmdWindow::GotoLoc1Command(ItemVal) {
  CentreOnFrame(gotoDialog->loc1);
  sheetView->RefreshSheet();
  SetLocButtons(0);
}

void WavCmdWindow::GotoLoc2Command(ItemVal) {
  CentreOnFrame(gotoDialog->loc2);
  sheetView->RefreshSheet();
  SetLocButtons(1);
}

void WavCmdWindow::StepCursorKey(int delta) {
  const int from = CursorFrame();
  const StepOutcome step = StepCursor(delta);
  if (step.scrolled) {
    if (sheetView->EditCursorPhoneme(0, editFetch) != 0) ShowNotice("Memory Error");
    sheetView->DrawScrolledCells();
  }
  sheetView->MoveCursorTo(sheet::CursorX(step.cell));
  sheetView->FetchCursorPhoneme();
  sheetView->DrawMouthShape();
  if (CursorFrame() != from) SoundFrame(CursorFrame());
}

void WavCmdWindow::HandleKey(vKey key, unsigned shift) {
  // Control with a letter is a command, never a phoneme key; other keys keep their meaning.
  const bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
  if ((shift & vKeyControl) != 0 && letter) {
    if (!RunShortcut(key, shift)) vCmdWindow::HandleKey(key, shift);
    return;
  }
  if (playing != 0 || key == vk_None) {
    vCmdWindow::HandleKey(key, shift);
    return;
  }
  if (key == vk_Left || key == vk_Right) {
    StepCursorKey(key == vk_Left ? -1 : 1);
    return;
  }
  // Later rules override earlier ones.
  int value = 0;
  int kind = -1;
  const int found = FindPhonemeByKey(sheetView->phonemeTable, static_cast<int>(key));
  if (found >= 0) {
    value = found;
    kind = editSet;
    changed = 1;
  }
  if (key == vk_Up) kind = editNext;
  if (key == vk_Down) kind = editPrevious;
  if (key == vk_Delete) kind = editClear;
  if (kind < 0) {
    vCmdWindow::HandleKey(key, shift);
    return;
  }
  if (kind != editSet) value = 0;
  if (sheetView->EditCursorPhoneme(value, kind) != 0) ShowNotice("Memory Error2");
  sheetView->DrawCursorCell();
  sheetView->DrawMouthShape();
  changed = 1;
}
