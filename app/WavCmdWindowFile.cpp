#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "SheetState.h"
#include "WavCmdWindow.h"
#include "atomicFile.h"
#include "formatInput.h"
#include "sheetLayout.h"
#include "vApp.h"
#include "vDialogs.h"

namespace {

const std::vector<std::string> kProjectPatterns = {"*.wav", "*.txt", "*"};
constexpr int kTxtPattern = 1;
constexpr const char* kNewProjectMarker = "New_Project";
constexpr char kSeparator = std::filesystem::path::preferred_separator;

std::string ReaderMessage(int code, const std::string& path) {
  switch (code) {
    case 1:
      return path;
    case 2:
      return "File Read Error!!";
    case 3:
      return "Data header mismatch ERROR in File Data!!";
    case 4:
      return "Data read ERROR in File Data!!";
    case 5:
      return "Memory ERROR!!";
    case 6:
      return "Ends match ERROR!!";
    case 7:
      return "Phoneme count to large ERROR!!";
    case 8:
      return "WaveFile Read Error!!";
    default:
      return "Special error!!!";
  }
}

}  // namespace

void WavCmdWindow::ShowProjectStatus() {
  char text[512];
  std::snprintf(text, sizeof text, "   Wave: %s      Frames:%i  FPS: %2.2f",
                FileNameOf(sheetView->waveFileName).c_str(), SheetState.frameCount,
                static_cast<double>(SheetState.fps));
  SetStatus(text);
}

void WavCmdWindow::AdoptProjectFile(const std::string& path) {
  projectPath = path;
  SetTitle(FileNameOf(path));
  ShowProjectStatus();
  changed = 0;
  projectLoaded = 1;
}

void WavCmdWindow::NewProject(ItemVal) {
  if (newProjectDialog->ShowModalDialog("") != M_OK) {
    changed = 1;
    return;
  }
  float fps = 0.0f;
  if (!ScanFloat(newProjectDialog->fpsText, fps)) {
    ShowNotice("FPS Read Error!!");
    return;
  }
  if (fps == 0.0f) {
    ShowNotice("FPS value Error!!");
    return;
  }
  const std::string path = newProjectDialog->wavePath;
  if (path.empty()) {
    ShowNotice("Wave Error!!");
    return;
  }
  const std::string oldWaveFileName = sheetView->waveFileName;
  const float oldFps = SheetState.fps;
  sheetView->waveFileName = path;
  SheetState.fps = fps;
  if (sheetView->LoadWave(path) != 0) {
    // The old clip is still loaded: keep the name and rate that belong to it.
    sheetView->waveFileName = oldWaveFileName;
    SheetState.fps = oldFps;
    ShowNotice("Wave function Error!!");
    return;
  }
  SheetState.firstFrame = 0;
  SheetState.cursorCell = 0;
  const bool clearFailed = sheetView->ClearTrack() != 0;
  sheetView->DrawSheet();
  sheetView->MoveCursorTo(sheet::CursorX(0));
  if (clearFailed) {
    ShowNotice("Memory Error!!");
    return;
  }
  sheetView->FetchCursorPhoneme();
  sheetView->DrawMouthShape();
  projectPath = kNewProjectMarker;
  projectLoaded = 1;
  SetTitle("New Project");
  ShowProjectStatus();
  changed = 1;
}

void WavCmdWindow::OpenCommand(ItemVal) {
  if (changed != 0 && Ask("Something Changed!. Want to lose it?") != 1) return;
  SetStatus("Loading Wave");
  const int code = OpenProject();
  SheetState.firstFrame = 0;
  // Only a project that has read whole replaced the track.
  if (code == 0) sheetView->ReloadWindow();
  sheetView->RefreshSheet();
}

void WavCmdWindow::SaveCommand(ItemVal) {
  if (SaveProject() == 0) ShowNotice("Saved");
}

void WavCmdWindow::SaveAsCommand(ItemVal) {
  SaveProjectAs();
}

void WavCmdWindow::ExitCommand(ItemVal) {
  if (changed != 0 && Ask("Something Changed!. Want to lose it?") != 1) return;
  if (theVApp != nullptr) theVApp->ExitApp();
}

void WavCmdWindow::ProcessSettings(bool atStartup) {
  if (atStartup) {
    viewSettingsPath = WorkingDirectory() + kSeparator + kViewSettingsFile;
    viewSettings.Load(viewSettingsPath);
    SetValue(cmdSoundWhileStepping, SoundWhileStepping() ? 1 : 0);
    if (sheetView->LoadPhonemeFile() != 0) {
      ShowNotice("Phonem.txt Not found!! or Has Errors!!!");
      return;
    }
    const std::string cwd = WorkingDirectory();
    settingsPath = cwd + kSeparator + "Pelko.ini";
    std::ifstream in;
    std::error_code ignored;
    // A folder of that name opens as a stream but holds no settings.
    if (!std::filesystem::is_directory(settingsPath, ignored))
      in.open(settingsPath, std::ios::binary);
    if (in.is_open()) {
      std::string line;
      ReadTextLine(in, line);
      directoryInfo = line;
      projectPath = directoryInfo;
      const std::size_t last = line.rfind(kSeparator);
      if (last != std::string::npos) {
        std::filesystem::current_path(line.substr(0, last == 0 ? 1 : last), ignored);
      }
      return;
    }
    ShowNotice("Unable to open INI FILE\n\n Creating NEW INI FILE");
    directoryInfo = cwd + kSeparator + "Project.txt";
  }
  std::string projectLine;
  if (projectPath.empty()) {
    projectLine = directoryInfo;
  } else if (projectPath == kNewProjectMarker) {
    projectLine = directoryInfo + kSeparator + "New_Project.txt";
  } else {
    directoryInfo = projectPath;
    projectLine = directoryInfo;
  }
  const std::string text = projectLine + "\n" + "\n---- DO NOT EDIT THIS FILE !!!----\n\n" +
                           " *** containts directory information ***";
  if (WriteFileAtomically(settingsPath, text) != 0) ShowNotice("Unable to Save INI");
  // A view choice is a convenience: failing to keep it is not worth a notice at close.
  if (!atStartup && viewSettings.Changed()) viewSettings.Save(viewSettingsPath);
}

int WavCmdWindow::OpenProject() {
  std::string path = projectPath;
  if (vFileSelect(this).FileSelect("Open Project File", path, kProjectPatterns, kTxtPattern) == 0 ||
      path.empty()) {
    return -1;
  }
  directoryInfo = WorkingDirectory();
  ShowNotice(" Loading the wav file\n make take a while!");
  if (path.find(".txt") == std::string::npos) {
    ShowNotice("WRONG  FILE TYPE!!\n\nTXT  ONLY !!");
    return -1;
  }
  const int code = sheetView->ReadProjectFile(path);
  if (code != 0) {
    // The open project stays as it was, its path included.
    ShowNotice(ReaderMessage(code, path));
    return code;
  }
  AdoptProjectFile(path);
  return 0;
}

int WavCmdWindow::SaveProjectAs() {
  std::string path = projectPath;
  if (vFileSelect(this).FileSelectSave("Save Xsheet", path, kProjectPatterns, kTxtPattern) == 0 ||
      path.empty()) {
    return 1;
  }
  if (path.find('.') == std::string::npos) path += ".txt";
  if (sheetView->WriteProjectFile(path) != 0) {
    ShowNotice("Unable to Save Project !!");
    return 1;
  }
  directoryInfo = WorkingDirectory();
  AdoptProjectFile(path);
  return 0;
}

int WavCmdWindow::SaveProject() {
  if (projectPath.empty() || projectLoaded == 0) {
    ShowNotice("No loaded Project !!");
    return 1;
  }
  if (projectPath == kNewProjectMarker) return SaveProjectAs();
  if (sheetView->WriteProjectFile(projectPath) != 0) {
    ShowNotice("Unable to Save Project !!");
    return 1;
  }
  changed = 0;
  return 0;
}

int WavCmdWindow::ConfirmClose() {
  if (changed == 0) return 1;
  const int answer = Ask("Save new or changed Project?");
  if (answer == 0) {
    changed = 0;
    return 1;
  }
  if (answer != 1) return 0;
  return SaveProject() == 0 ? 1 : 0;
}
