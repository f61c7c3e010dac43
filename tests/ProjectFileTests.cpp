#include <gtest/gtest.h>
#include <unistd.h>

#include "PhonemeFile.h"
#include "ProjectFile.h"
#include "SheetState.h"
#include "testFiles.h"

namespace {

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SheetState = SheetStateRecord{};
    WriteFile(dir / "Phonem.txt", ThreePhonemes());
    ASSERT_EQ(ReadPhonemeFile(dir / "Phonem.txt", table), 0);
    SheetState.phonemeCount = 3;
  }
  void TearDown() override { SheetState = SheetStateRecord{}; }

  // A wave loader that knows one file: "talk.wav" of 50 frames at 25 fps (60 at 30).
  WaveLoader Loader() {
    return [this](const std::string& name, float fps, int& frames) {
      loadedName = name;
      loadedFps = fps;
      if (name != "talk.wav") return 1;
      frames = static_cast<int>(2.0f * fps);
      return 0;
    };
  }

  int Read(const std::string& text, ProjectFileData& staged) {
    WriteFile(dir / "take.txt", text);
    return ReadProjectFile(dir / "take.txt", 3, Loader(), staged);
  }

  TempDir dir;
  std::vector<PhonemeShape> table;
  std::string loadedName;
  float loadedFps = 0;
};

const std::string kHeader =
    "\"talk.wav\",\r\n25.000000,\"Fps\",\r\n50,\"Frames\",\r\n3,\"Phonemes\",\r\n";

}  // namespace

TEST_F(ProjectFileTest, WritesTheXsheetLineByLine) {
  Pdata track;
  track.Append(0, 0);
  track.Append(12, 2);
  ASSERT_EQ(WriteProjectFile(dir / "take.txt", "talk.wav", 25.0f, 50, track, table), 0);
  EXPECT_EQ(ReadFile(dir / "take.txt"),
            "\"talk.wav\",\r\n25.000000,\"Fps\",\r\n50,\"Frames\",\r\n3,\"Phonemes\",\r\n"
            "2,\"KeyFrames\",\r\n0,0,\"Rest\",\r\n12,2,\"Wide_E\",\r\n");
}

TEST_F(ProjectFileTest, WrittenProjectReadsBack) {
  Pdata track;
  track.Append(3, 1);
  track.Append(4, 0);
  track.Append(49, 2);
  ASSERT_EQ(WriteProjectFile(dir / "take.txt", "talk.wav", 25.0f, 50, track, table), 0);
  ProjectFileData staged;
  ASSERT_EQ(ReadProjectFile(dir / "take.txt", 3, Loader(), staged), 0);
  EXPECT_EQ(staged.waveFileName, "talk.wav");
  EXPECT_EQ(staged.fps, 25.0f);
  EXPECT_EQ(staged.frameCount, 50);
  ASSERT_EQ(staged.track.KeyCount(), 3);
  EXPECT_EQ(staged.track.KeyFrameAt(2), 49);
  EXPECT_EQ(staged.track.KeyPhonemeAt(0), 1);
}

TEST_F(ProjectFileTest, ResultCodes) {
  struct Case {
    const char* name;
    std::string text;
    int code;
  };
  const std::vector<Case> cases = {
      {"good", kHeader + "2,\"KeyFrames\",\r\n1,0,\"Rest\",\r\n5,1,\"Open_AI\",\r\n", 0},
      {"no key lines", kHeader + "0,\"KeyFrames\",\r\n", 0},
      {"negative key count", kHeader + "-4,\"KeyFrames\",\r\n", 0},
      {"lone LF",
       "\"talk.wav\",\n25,\"Fps\",\n50,\"Frames\",\n3,\"Phonemes\",\n1,\"KeyFrames\",\n7,2,\n", 0},
      {"two numbers, no name", kHeader + "1,\"KeyFrames\",\r\n7,2\r\n", 0},
      {"keys beyond the count ignored", kHeader + "1,\"KeyFrames\",\r\n7,2,\r\ngarbage\r\n", 0},
      {"fewer phonemes than loaded",
       "\"talk.wav\",\r\n25,\"Fps\",\r\n50,\"Frames\",\r\n2,\"Phonemes\",\r\n0,\"KeyFrames\",\r\n",
       0},
      {"empty file", "", 3},
      {"no quote on line 1", "talk.wav\r\n25,\"Fps\",\r\n", 3},
      {"fps not a number", "\"talk.wav\",\r\nfast,\"Fps\",\r\n", 3},
      {"missing fps line", "\"talk.wav\",\r\n", 3},
      {"wave not found", "\"gone.wav\",\r\n25,\"Fps\",\r\n50,\"Frames\",\r\n", 8},
      {"frames not a number", "\"talk.wav\",\r\n25,\"Fps\",\r\nmany\r\n", 3},
      {"frame count mismatch", "\"talk.wav\",\r\n25,\"Fps\",\r\n51,\"Frames\",\r\n", 6},
      {"phonemes not a number", "\"talk.wav\",\r\n25,\"Fps\",\r\n50,\"Frames\",\r\n?\r\n", 3},
      {"too many phonemes", "\"talk.wav\",\r\n25,\"Fps\",\r\n50,\"Frames\",\r\n4,\"Phonemes\",\r\n",
       7},
      {"key count not a number", kHeader + "\"KeyFrames\"\r\n", 3},
      {"key line missing", kHeader + "2,\"KeyFrames\",\r\n1,0,\r\n", 4},
      {"key line with one number", kHeader + "1,\"KeyFrames\",\r\n1\r\n", 4},
      {"phoneme index past the table", kHeader + "1,\"KeyFrames\",\r\n1,3,\r\n", 4},
      {"negative phoneme index", kHeader + "1,\"KeyFrames\",\r\n1,-1,\r\n", 4},
      {"frames not ascending", kHeader + "2,\"KeyFrames\",\r\n5,0,\r\n5,1,\r\n", 4},
  };
  for (const Case& c : cases) {
    ProjectFileData staged;
    EXPECT_EQ(Read(c.text, staged), c.code) << c.name;
  }
  ProjectFileData staged;
  EXPECT_EQ(ReadProjectFile(dir / "absent.txt", 3, Loader(), staged), 1);
}

TEST_F(ProjectFileTest, WaveNameRunsFromTheSecondCharacterToTheLastQuote) {
  struct Case {
    std::string line;
    std::string name;
  };
  for (const Case& c :
       {Case{"\"talk.wav\",", "talk.wav"}, Case{"\"a \"quoted\" name\",", "a \"quoted\" name"},
        Case{"\"talk.wav", "talk.wav"}, Case{"xtalk.wav\"", "talk.wav"}}) {
    ProjectFileData staged;
    Read(c.line + "\r\n25,\"Fps\",\r\n", staged);
    EXPECT_EQ(loadedName, c.name) << c.line;
  }
  const std::string longName = std::string(300, 'd') + "/talk.wav";
  ProjectFileData staged;
  Read("\"" + longName + "\",\r\n25,\"Fps\",\r\n", staged);
  EXPECT_EQ(loadedName, longName) << "lines are read whole";
}

TEST_F(ProjectFileTest, FrameCountIsComparedAtTheFilesRate) {
  ProjectFileData staged;
  SheetState.fps = 25.0f;
  EXPECT_EQ(Read("\"talk.wav\",\r\n30.000000,\"Fps\",\r\n60,\"Frames\",\r\n3,\"Phonemes\",\r\n0,"
                 "\"KeyFrames\",\r\n",
                 staged),
            0);
  EXPECT_EQ(loadedFps, 30.0f);
  EXPECT_EQ(staged.fps, 30.0f);
  EXPECT_EQ(SheetState.fps, 25.0f) << "the reader only stages";
}

TEST_F(ProjectFileTest, NumbersAreReadWithBasePrefixes) {
  ProjectFileData staged;
  ASSERT_EQ(Read("\"talk.wav\",\r\n25,\"Fps\",\r\n0x32,\"Frames\",\r\n3,\"Phonemes\",\r\n"
                 "2,\"KeyFrames\",\r\n010,1,\"x\",\r\n 0x10, 2\r\n",
                 staged),
            0);
  EXPECT_EQ(staged.track.KeyFrameAt(0), 8);
  EXPECT_EQ(staged.track.KeyFrameAt(1), 16);
}

TEST_F(ProjectFileTest, FailedWriteReturnsOneAndLeavesTheOldFile) {
  Pdata track;
  EXPECT_EQ(WriteProjectFile(dir / "no-such-folder/take.txt", "talk.wav", 25.0f, 50, track, table),
            1);

  std::filesystem::create_directory(dir / "occupied");
  WriteFile(dir / "occupied/keep", "x");
  EXPECT_EQ(WriteProjectFile(dir / "occupied", "talk.wav", 25.0f, 50, track, table), 1);
  EXPECT_EQ(ReadFile(dir / "occupied/keep"), "x");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2) << "Phonem.txt and occupied/, no temporary file left";

  if (geteuid() != 0) {
    std::filesystem::create_directory(dir / "locked");
    WriteFile(dir / "locked/take.txt", "old");
    std::filesystem::permissions(
        dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(WriteProjectFile(dir / "locked/take.txt", "talk.wav", 25.0f, 50, track, table), 1);
    EXPECT_EQ(ReadFile(dir / "locked/take.txt"), "old");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
  }
}
