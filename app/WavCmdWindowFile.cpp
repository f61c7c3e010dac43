#include <filesystem>
#include <string_view>
#include <system_error>

#include "LineReader.h"
#include "ProjectFile.h"
#include "SheetState.h"
#include "WavCmdWindow.h"
#include "atomicFile.h"
#include "formatInput.h"
#include "numberText.h"
#include "regularFile.h"
#include "sheetLayout.h"
#include "vApp.h"
#include "vDialogs.h"

namespace {

const std::vector<std::string> kProjectPatterns = {"*.wav", "*.txt", "*"};
constexpr int kTxtPattern = 1;
constexpr const char* kNewProjectMarker = "New_Project";
constexpr char kSeparator = std::filesystem::path::preferred_separator;

}  // namespace

std::string ProjectReadMessage(int code, const std::string& path) {
  switch (code) {
    case ProjectCannotOpen:
      return path;
    case ProjectReadError:
      return "File Read Error!!";
    case ProjectHeaderMismatch:
      return "Data header mismatch ERROR in File Data!!";
    case ProjectKeyError:
      return "Data read ERROR in File Data!!";
    case ProjectOutOfMemory:
      return "Memory ERROR!!";
    case ProjectFrameCountMismatch:
      return "Ends match ERROR!!";
    case ProjectTooManyPhonemes:
      return "Phoneme count to large ERROR!!";
    case ProjectWaveUnreadable:
      return "WaveFile Read Error!!";
    default:
      return "Special error!!!";
  }
}

namespace {

// The new notice names the character so the user knows what to rename.
std::string UnstorableWaveNameNotice(char c) {
  const char* what = c == '\n'   ? "a line break"
                     : c == '\r' ? "a carriage return"
                                 : "a double quote (\")";
  return std::string("The wave file path holds ") + what +
         ", which a project file cannot store.\n\nRename the file or its folder.";
}

}  // namespace

void WavCmdWindow::ShowProjectStatus() {
  // Built by hand so the rate shows a dot in every locale; 511 characters as the old buffer.
  const std::string text = "   Wave: " + FileNameOf(sheetView->waveFileName) +
                           "      Frames:" + std::to_string(SheetState.frameCount) +
                           "  FPS: " + FixedText(static_cast<double>(SheetState.fps), 2);
  SetStatus(text.substr(0, 511));
}

void WavCmdWindow::AdoptProjectFile(const std::string& path) {
  projectPath = path;
  SetTitle(FileNameOf(path));
  ShowProjectStatus();
  changed = 0;
  sheetView->history.MarkSaved();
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
  if (const char c = UnstorableWaveNameCharacter(path); c != '\0') {
    ShowNotice(UnstorableWaveNameNotice(c));
    return;
  }
  if (LoadProjectWave(path, fps) != 0) return;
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
  if (code == ProjectRead) sheetView->ReloadWindow();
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
    ApplySavedZoom();
    SetValue(cmdSoundWhileStepping, SoundWhileStepping() ? 1 : 0);
    if (sheetView->LoadPhonemeFile() != 0) {
      ShowNotice("Phonem.txt Not found!! or Has Errors!!!");
      return;
    }
    const std::string cwd = WorkingDirectory();
    settingsPath = cwd + kSeparator + "Pelko.ini";
    const int fd = OpenRegularFile(settingsPath);
    if (fd >= 0) {
      LineReader lines(fd);
      std::string_view first;
      if (lines.Next(first) || !lines.TooLong()) {
        const std::string line(first);
        directoryInfo = line;
        projectPath = directoryInfo;
        const std::size_t last = line.rfind(kSeparator);
        if (last != std::string::npos) {
          std::error_code ignored;
          std::filesystem::current_path(line.substr(0, last == 0 ? 1 : last), ignored);
        }
        return;
      }
    }
    // A folder, FIFO, device, unreadable or endless file is no settings file: read as missing,
    // and left where it is.
    settingsPathTaken = PathExists(settingsPath);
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
  if (settingsPathTaken || WriteFileAtomically(settingsPath, text) != 0)
    ShowNotice("Unable to Save INI");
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
  if (code != ProjectRead) {
    // The open project stays as it was, its path included.
    ShowNotice(ProjectReadMessage(code, path));
    return code;
  }
  AdoptProjectFile(path);
  return 0;
}

bool WavCmdWindow::RefuseUnstorableWaveName() {
  const char c = UnstorableWaveNameCharacter(sheetView->waveFileName);
  if (c == '\0') return false;
  ShowNotice(UnstorableWaveNameNotice(c));
  return true;
}

int WavCmdWindow::SaveProjectAs() {
  if (RefuseUnstorableWaveName()) return 1;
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
  if (RefuseUnstorableWaveName()) return 1;
  if (sheetView->WriteProjectFile(projectPath) != 0) {
    ShowNotice("Unable to Save Project !!");
    return 1;
  }
  changed = 0;
  sheetView->history.MarkSaved();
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
