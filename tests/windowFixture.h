#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "SheetState.h"
#include "WavApp.h"
#include "WavCmdWindow.h"
#include "scriptedSeam.h"
#include "testFiles.h"

// Starts the program's window through AppStart, in a fresh working folder that holds a
// phoneme file, with every modal interaction scripted.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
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
