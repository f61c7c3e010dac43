#include <filesystem>
#include <fstream>

#include "MohoSwitch.h"
#include "Pelkowaves.h"
#include "SheetState.h"
#include "WavCmdWindow.h"
#include "convertCopy.h"
#include "vDialogs.h"
#include "vJob.h"

namespace {

const std::vector<std::string> kSwitchPatterns = {"*.dat", "*.txt", "*"};
constexpr const char* kSwitchExtension = ".dat";
// A notice quotes at most this much of a line it refuses, and names at most this many names.
constexpr std::size_t kQuotedLineChars = 60;
constexpr std::size_t kListedNames = 20;

std::string FolderOf(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::absolute(path, ignored).parent_path().string();
}

// A file whose header the clip accepts was refused for another reason (too short at the rate,
// unreadable data): a copy would be refused the same way.
bool ClipAcceptsHeader(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::uint8_t bytes[44] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  Pelkowaves clip;
  clip.ParseHeader(bytes);
  return clip.CheckHeader() == 0;
}

std::string ConvertMessage(int result, const std::string& name) {
  switch (result) {
    case convertCannotWrite:
      return "No folder could take the copy of " + name + ": nothing was converted.";
    case convertTooLong:
      return name + " is too long for a 16-bit PCM WAVE copy.";
    case convertReadFailed:
      return name + " broke off while being read: nothing was converted.";
    default:
      return name + " could not be read: nothing was converted.";
  }
}

std::string Quoted(const std::string& line) {
  if (line.size() <= kQuotedLineChars) return "\"" + line + "\"";
  return "\"" + line.substr(0, kQuotedLineChars) + "...\"";
}

std::string SwitchReadMessage(int code, const std::string& path, const MohoSwitchImport& got) {
  const std::string name = FileNameOf(path);
  switch (code) {
    case mohoCannotOpen:
      return "Unable to open " + path;
    case mohoNoHeader:
      if (got.line == 0) return name + " is not a Moho switch file: it has no MohoSwitch1 line.";
      return name + " is not a Moho switch file: line " + std::to_string(got.line) + " is " +
             Quoted(got.lineText) + ", not MohoSwitch1.";
    default:
      return "Line " + std::to_string(got.line) + " of " + name +
             " is not FRAME NAME: " + Quoted(got.lineText) + ". Nothing was imported.";
  }
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kListedNames; ++i)
    text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > kListedNames)
    text += " and " + std::to_string(names.size() - kListedNames) + " more";
  return text;
}

std::string Keys(int n) {
  return std::to_string(n) + (n == 1 ? " key" : " keys");
}

}  // namespace

int WavCmdWindow::TryLoadWave(const std::string& path, float fps) {
  const std::string oldWaveFileName = sheetView->waveFileName;
  const float oldFps = SheetState.fps;
  sheetView->waveFileName = path;
  SheetState.fps = fps;
  if (sheetView->LoadWave(path) == 0) return 0;
  // The old clip is still loaded: keep the name and rate that belong to it.
  sheetView->waveFileName = oldWaveFileName;
  SheetState.fps = oldFps;
  return 1;
}

int WavCmdWindow::LoadProjectWave(const std::string& path, float fps) {
  if (TryLoadWave(path, fps) == 0) return 0;
  ShowNotice("Wave function Error!!");
  const std::string copy = ConvertRefusedWave(path);
  if (copy.empty()) return 1;
  if (TryLoadWave(copy, fps) != 0) {
    ShowNotice("Wave function Error!!");
    return 1;
  }
  // The next New without Load Wave takes the copy, not the source again.
  newProjectDialog->wavePath = copy;
  return 0;
}

std::string WavCmdWindow::ConvertRefusedWave(const std::string& path) {
  RecordingInfo info;
  if (ClipAcceptsHeader(path) || ProbeRecording(path, info) != convertDone) return {};
  const std::string name = FileNameOf(path);
  if (Ask("Convert " + name + " to a 16-bit PCM WAVE copy that Pelko can open?") != 1) return {};
  const std::string project =
      projectPath.empty() || projectPath == kNewProjectMarker ? directoryInfo : projectPath;
  // The chooser has made the source's folder the working directory: the folder Pelko started
  // in comes last.
  const std::vector<std::string> folders =
      CopyFolders(path, {FolderOf(project), WorkingDirectory(), startupFolder});
  std::string written;
  const int result =
      vRunJob(this, "Converting", "Converting " + name + " to a 16-bit PCM WAVE copy...",
              [&path, &folders, &written](vJobControl& job) {
                const ConvertProgress progress = [&job](double fraction) {
                  job.Report(fraction);
                  return !job.Cancelled();
                };
                return ConvertIntoFirstWritable(path, folders, progress, written);
              });
  if (result == vJobCancelled) {
    // A cancel that came as the work finished: the copy it left goes too.
    std::error_code ignored;
    if (!written.empty()) std::filesystem::remove(written, ignored);
    return {};
  }
  if (result == convertStopped) return {};
  if (result != convertDone) {
    ShowNotice(ConvertMessage(result, name));
    return {};
  }
  if (FolderOf(written) != FolderOf(path))
    ShowNotice("The folder of " + name + " cannot be written: the copy is " + written);
  return written;
}

void WavCmdWindow::ExportMohoCommand(ItemVal) {
  if (projectLoaded == 0 || SheetState.frameCount <= 0) {
    ShowNotice("No loaded Project !!");
    return;
  }
  // The file holds what the sheet shows.
  if (sheetView->CommitWindow(SheetState.firstFrame) != 0) {
    ShowNotice("Memory Error!!");
    return;
  }
  const bool saved = !projectPath.empty() && projectPath != kNewProjectMarker;
  std::string path = std::filesystem::path(saved ? projectPath : sheetView->waveFileName)
                         .replace_extension(kSwitchExtension)
                         .string();
  if (vFileSelect(this).FileSelectSave("Export Moho Switch", path, kSwitchPatterns, 0) == 0 ||
      path.empty()) {
    return;
  }
  if (FileNameOf(path).find('.') == std::string::npos) path += kSwitchExtension;
  if (WriteMohoSwitch(path, sheetView->track, sheetView->phonemeTable) != 0)
    ShowNotice("Unable to write " + path);
}

void WavCmdWindow::ImportMohoCommand(ItemVal) {
  if (projectLoaded == 0 || SheetState.frameCount <= 0) {
    ShowNotice("No loaded Project !!");
    return;
  }
  if (changed != 0 && Ask("Something Changed!. Want to lose it?") != 1) return;
  std::string path = std::filesystem::path(sheetView->waveFileName).parent_path().string();
  if (vFileSelect(this).FileSelect("Import Moho Switch", path, kSwitchPatterns, 0) == 0 ||
      path.empty()) {
    return;
  }
  MohoSwitchImport got;
  const int code = ReadMohoSwitchFile(path, sheetView->phonemeTable, SheetState.frameCount, got);
  if (code != mohoRead) {
    ShowNotice(SwitchReadMessage(code, path, got));
    return;
  }
  if (!got.unknownNames.empty()) {
    ShowNotice("Not in the phoneme table, skipped (" + Keys(got.unknownKeys) +
               "): " + Joined(got.unknownNames));
  }
  if (got.outsideKeys > 0) {
    ShowNotice(Keys(got.outsideKeys) + " outside the clip's " +
               std::to_string(SheetState.frameCount) + " frames, skipped.");
  }
  // A file that brings nothing usable would only wipe the track.
  if (got.keys.empty() && got.keyLines > 0) {
    ShowNotice("No key of " + FileNameOf(path) + " fits this project: the track is unchanged.");
    return;
  }
  if (sheetView->ReplaceKeysInRange(0, SheetState.frameCount, got.keys) != 0) {
    ShowNotice("Memory Error!!");
    return;
  }
  changed = 1;
  sheetView->RefreshSheet();
}
