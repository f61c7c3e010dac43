#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SheetState.h"
#include "WavApp.h"
#include "WavCmdWindow.h"
#include "commandIds.h"
#include "scriptedSeam.h"
#include "testFiles.h"

// Starts the program's window through AppStart, in a fresh working folder that holds a
// phoneme file, with every modal interaction scripted.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    cwd = std::filesystem::canonical(folder.path()).string();
    SheetState = SheetStateRecord{};
  }

  void TearDown() override {
    theApp.DestroyAllWindows();
    std::filesystem::current_path(home);
    SheetState = SheetStateRecord{};
  }

  // The phoneme file shipped with the program.
  void UseShippedPhonemes() {
    std::filesystem::copy_file(std::filesystem::path(PELKO_SHARE_DIR) / "Phonem.txt",
                               folder.path() / "Phonem.txt",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void UsePhonemes(const std::string& text) { WriteFile(folder / "Phonem.txt", text); }

  // The program's own start-up.
  WavCmdWindow& Start() {
    AppStart();
    window = static_cast<WavCmdWindow*>(theApp.commandWindow);
    return *window;
  }

  WavCanvasPane& sheet() { return *window->sheetView; }

  void Command(ItemVal id) { window->HandleCommand(id, 0, C_Button); }

  // File > New with the wave chosen through Load Wave (none: keep the dialog's) and an fps text.
  void NewProject(const std::string& wave, const std::string& fps = "25") {
    if (!wave.empty()) seam.files.push_back(wave);
    seam.dialogScripts.push_back([wave, fps](vModalDialog& d) {
      d.TypeText(idFpsField, fps);
      if (!wave.empty()) d.PressButton(idLoadWave);
      d.PressButton(idOk);
    });
    Command(cmdNew);
  }

  // File > Save As to `name` in the working folder.
  void SaveAs(const std::string& name) {
    seam.files.push_back(cwd + "/" + name);
    ASSERT_EQ(window->SaveProjectAs(), 0);
  }

  // The whole track as the sheet shows it, unstored window edits included.
  std::vector<std::pair<int, int>> ShownKeys() {
    std::vector<std::pair<int, int>> keys;
    for (const PhonemeKey& k : sheet().KeysInRange(0, SheetState.frameCount + 1))
      keys.emplace_back(k.frame, k.phoneme);
    return keys;
  }

  // A 16-bit mono recording of `seconds` at 44100 Hz, written into the folder.
  std::string MakeWave(const std::string& name, double seconds, std::int16_t value = 0) {
    WavSpec wav;
    wav.samples = Pcm16(static_cast<std::uint32_t>(seconds * 44100), value);
    const std::string path = folder / name;
    WriteFile(path, WavBytes(wav));
    return path;
  }

  std::filesystem::path home;
  TempDir folder;
  std::string cwd;  // the folder as the program names it: symbolic links resolved
  ScriptedSeam seam;
  WavCmdWindow* window = nullptr;
};

// The window started with the three-phoneme file, nothing shown yet recorded.
class StartedWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UsePhonemes(ThreePhonemes());
    Start();
    seam.Clear();
  }
};
