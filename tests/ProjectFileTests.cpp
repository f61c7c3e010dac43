#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LineReader.h"
#include "PhonemeFile.h"
#include "ProjectFile.h"
#include "SheetState.h"
#include "decimalCommaLocale.h"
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
      {"key line missing after one without its end", kHeader + "2,\"KeyFrames\",\r\n1,0,", 4},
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

TEST_F(ProjectFileTest, KeyFramesOutsideTheClipAreRefused) {
  struct Case {
    const char* key;
    int code;
  };
  const Case cases[] = {
      {"49,1,", ProjectRead},
      {"0,1,", ProjectRead},
      {"50,1,", ProjectKeyError},  // at the file's frame count
      {"0x7fffffff,1,\"Open_AI\",", ProjectKeyError},
      {"2147483647,1,", ProjectKeyError},
      {"21474836700,0,", ProjectKeyError},  // "%i" would wrap this to a frame inside the clip
      {"4294967346,0,", ProjectKeyError},   // ... and this to 50
      {"-1,1,", ProjectKeyError},
      {"-2147483648,1,", ProjectKeyError},
      {"5,4294967297,", ProjectKeyError},  // a phoneme past the int range
  };
  for (const Case& c : cases) {
    ProjectFileData staged;
    EXPECT_EQ(Read(kHeader + "1,\"KeyFrames\",\r\n" + c.key + "\r\n", staged), c.code) << c.key;
  }
  ProjectFileData staged;
  EXPECT_EQ(Read(kHeader + "2,\"KeyFrames\",\r\n-2147483648,1,\r\n2147483647,2,\r\n", staged),
            ProjectKeyError);
  EXPECT_EQ(Read("\"talk.wav\",\r\n25,\"Fps\",\r\n4294967346,\"Frames\",\r\n", staged),
            ProjectHeaderMismatch)
      << "a header number past the int range";
}

TEST_F(ProjectFileTest, LinesAreBoundedAndLineOneHoldsNoNul) {
  // A wave path as long as the bound still reads.
  const std::string longName = std::string(kMaxLineLength - 12, 'd') + "/talk.wav";
  ProjectFileData staged;
  Read("\"" + longName + "\",\r\n25,\"Fps\",\r\n", staged);
  EXPECT_EQ(loadedName, longName);
  loadedName.clear();

  const std::string endless(kMaxLineLength + 1, 'x');
  struct Case {
    const char* name;
    std::string text;
    int code;
  };
  const std::vector<Case> cases = {
      {"line 1", "\"" + endless + "\",\r\n25,\"Fps\",\r\n", ProjectHeaderMismatch},
      {"line 1 without an end", "\"" + endless, ProjectHeaderMismatch},
      {"fps line", "\"talk.wav\",\r\n25" + endless + "\r\n", ProjectHeaderMismatch},
      {"key count line", kHeader + "1" + endless + "\r\n", ProjectHeaderMismatch},
      {"key line", kHeader + "1,\"KeyFrames\",\r\n1,0," + endless + "\r\n", ProjectHeaderMismatch},
      {"NUL in line 1", std::string("\"talk.wav") + '\0' + ".mp3\",\r\n25,\"Fps\",\r\n",
       ProjectHeaderMismatch},
      {"NUL after the number", kHeader + "1,\"KeyFrames\",\r\n1,0," + '\0' + "\r\n", ProjectRead},
  };
  for (const Case& c : cases) {
    ProjectFileData one;
    EXPECT_EQ(Read(c.text, one), c.code) << c.name;
  }
  EXPECT_TRUE(loadedName.empty() || loadedName == "talk.wav") << "no cut name was loaded";
}

TEST_F(ProjectFileTest, OnlyRegularFilesAreRead) {
  ProjectFileData staged;
  EXPECT_EQ(ReadProjectFile("/dev/zero", 3, Loader(), staged), ProjectCannotOpen);
  EXPECT_EQ(ReadProjectFile(dir.path().string(), 3, Loader(), staged), ProjectCannotOpen);
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  EXPECT_EQ(ReadProjectFile(dir / "fifo.txt", 3, Loader(), staged), ProjectCannotOpen)
      << "a FIFO with no writer, without blocking";
  WriteFile(dir / "take.txt", kHeader + "0,\"KeyFrames\",\r\n");
  std::filesystem::create_symlink(dir / "take.txt", dir / "link.txt");
  EXPECT_EQ(ReadProjectFile(dir / "link.txt", 3, Loader(), staged), ProjectRead);
}

TEST_F(ProjectFileTest, NamesTheFileCannotHoldAreFound) {
  struct Case {
    const char* name;
    char found;
  };
  const Case cases[] = {
      {"/home/a/talk.wav", '\0'}, {"a\nb.wav", '\n'}, {"a\rb.wav", '\r'},
      {"say \"hi\".wav", '"'},    {"a\r\n\"", '\r'},  {"", '\0'},
  };
  for (const Case& c : cases) EXPECT_EQ(UnstorableWaveNameCharacter(c.name), c.found) << c.name;
}

TEST_F(ProjectFileTest, RandomTracksRoundTripByteForByte) {
  std::mt19937 random(17);
  for (int n = 0; n < 200; ++n) {
    Pdata track;
    const int frames = 1 + static_cast<int>(random() % 5000);
    for (int f = 0; f < frames; ++f) {
      if (random() % 4 == 0) track.Append(f, static_cast<int>(random() % 3));
    }
    const float fps = static_cast<float>(1 + random() % 60000) / 1000.0f;
    // The loader answers what the file claims at that rate.
    const WaveLoader loader = [frames](const std::string&, float, int& count) {
      count = frames;
      return 0;
    };
    const std::string name = "take " + std::to_string(n) + ".wav";
    ASSERT_EQ(WriteProjectFile(dir / "take.txt", name, fps, frames, track, table), 0);
    const std::string written = ReadFile(dir / "take.txt");
    ProjectFileData staged;
    ASSERT_EQ(ReadProjectFile(dir / "take.txt", 3, loader, staged), ProjectRead) << n;
    EXPECT_EQ(staged.waveFileName, name);
    EXPECT_EQ(staged.frameCount, frames);
    ASSERT_EQ(staged.track.KeyCount(), track.KeyCount());
    for (int i = 0; i < track.KeyCount(); ++i) {
      ASSERT_EQ(staged.track.KeyFrameAt(i), track.KeyFrameAt(i));
      ASSERT_EQ(staged.track.KeyPhonemeAt(i), track.KeyPhonemeAt(i));
    }
    EXPECT_EQ(ProjectFileText(staged.waveFileName, staged.fps, frames, staged.track, table),
              written)
        << "what was read writes the same bytes";
  }
}

TEST_F(ProjectFileTest, WriterMatchesPrintfByteForByte) {
  // The writer's bytes against the C library's formatting of the same fields (C locale here).
  std::mt19937 random(23);
  for (int n = 0; n < 100; ++n) {
    Pdata track;
    int frame = static_cast<int>(random() % 3) - 1;
    for (int k = 0; k < 50; ++k) {
      frame += 1 + static_cast<int>(random() % 1000000);
      track.Append(frame, static_cast<int>(random() % 5) - 1);  // names past the table are empty
    }
    const float fps = static_cast<float>(random()) / static_cast<float>(random() % 1000 + 1);
    const int frames = static_cast<int>(random());
    char line[128];
    std::string expected = "\"w.wav\",\r\n";
    std::snprintf(line, sizeof line,
                  "%f,\"Fps\",\r\n%i,\"Frames\",\r\n%i,\"Phonemes\",\r\n"
                  "%i,\"KeyFrames\",\r\n",
                  static_cast<double>(fps), frames, 3, 50);
    expected += line;
    for (int i = 0; i < track.KeyCount(); ++i) {
      const int p = track.KeyPhonemeAt(i);
      std::snprintf(line, sizeof line, "%i,%i,\"%s\",\r\n", track.KeyFrameAt(i), p,
                    p >= 0 && p < 3 ? table[static_cast<std::size_t>(p)].LongName().c_str() : "");
      expected += line;
    }
    ASSERT_EQ(ProjectFileText("w.wav", fps, frames, track, table), expected);
  }
}

TEST_F(ProjectFileTest, WriterMatchesPrintfAtTheEndsOfTheIntRange) {
  const std::vector<PhonemeKey> keys = {{std::numeric_limits<int>::min(), -1},
                                        {-10, 0},
                                        {-9, 9},
                                        {0, 10},
                                        {9, 99},
                                        {10, 100},
                                        {999999999, 1000000000},
                                        {std::numeric_limits<int>::max(), 2}};
  Pdata track;
  ASSERT_EQ(track.AppendKeys(keys.data(), keys.size()), 0);
  std::string expected;
  for (const PhonemeKey& key : keys) {
    char line[128];
    std::snprintf(line, sizeof line, "%i,%i,\"%s\",\r\n", key.frame, key.phoneme,
                  key.phoneme >= 0 && key.phoneme < 3
                      ? table[static_cast<std::size_t>(key.phoneme)].LongName().c_str()
                      : "");
    expected += line;
  }
  const std::string text = ProjectFileText("w.wav", 25.0f, 50, track, table);
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

TEST_F(ProjectFileTest, ReadsAndWritesTheDotUnderADecimalCommaLocale) {
  if (UseDecimalCommaLocale().empty())
    GTEST_SKIP() << "no decimal-comma locale on this machine and localedef could not build one";
  Pdata track;
  track.Append(0, 0);
  track.Append(12, 2);
  const int written = WriteProjectFile(dir / "take.txt", "talk.wav", 29.97f, 59, track, table);
  const std::string text = ReadFile(dir / "take.txt");
  std::vector<PhonemeShape> shapes;
  WriteFile(dir / "shapes.txt", "1\na AI Open <0.2,0>,<0,0.4>,<0,-1.6>,<0,0.4>,<-0.2,0>\n");
  const int shapesRead = ReadPhonemeFile(dir / "shapes.txt", shapes);
  ProjectFileData staged;
  const int read = ReadProjectFile(dir / "take.txt", 3, Loader(), staged);
  UseCLocale();
  EXPECT_EQ(written, 0);
  EXPECT_EQ(text,
            "\"talk.wav\",\r\n29.969999,\"Fps\",\r\n59,\"Frames\",\r\n3,\"Phonemes\",\r\n"
            "2,\"KeyFrames\",\r\n0,0,\"Rest\",\r\n12,2,\"Wide_E\",\r\n");
  EXPECT_EQ(read, ProjectRead);
  EXPECT_EQ(staged.fps, 29.97f);
  EXPECT_EQ(loadedFps, 29.97f);
  ASSERT_EQ(shapesRead, 0);
  PhonemeShape reference;
  ASSERT_TRUE(ParsePhonemeLine("a AI Open <0.2,0>,<0,0.4>,<0,-1.6>,<0,0.4>,<-0.2,0>", reference));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shapes[0].outline[i].x, reference.outline[i].x) << i;
    EXPECT_EQ(shapes[0].outline[i].y, reference.outline[i].y) << i;
  }
}

namespace {

// A key line of a random form: mostly the writer's own, the rest what "%i" also reads or a
// fault, so the plain reading and the general one meet at every kind of line.
std::string RandomKeyLine(std::mt19937& random, int& frame) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  frame += 1 + pick(3);
  std::string number = std::to_string(frame);
  std::string phoneme = std::to_string(pick(4));  // 3 is past the table
  const std::string name = pick(2) == 0 ? ",\"Rest\"," : "";
  std::string end = pick(3) == 0 ? "\n" : "\r\n";
  switch (pick(40)) {
    case 0:
      number = "0" + number;
      break;  // octal
    case 1:
      number = "0x" + number;
      break;  // hexadecimal
    case 2:
      number = (pick(2) ? "+" : " ") + number;
      break;  // a sign, a space
    case 3:
      number = "-" + number;
      break;
    case 4:
      phoneme = "0x" + phoneme;
      break;
    case 5:
      phoneme = pick(2) ? "0" : "00";
      break;
    case 6:
      phoneme = pick(2) ? "0X1" : " 1";
      break;
    case 7:
      number = std::to_string(pick(2) ? frame - 1 : frame - 3);
      break;  // not ascending
    case 8:
      number = pick(2) ? "123456789" : "1234567890";
      break;  // past the clip
    case 9:
      number = pick(2) ? "12345678901" : "000000000001";
      break;
    case 10:
      return number + "\r\n";  // one number
    case 11:
      return number + ";" + phoneme + end;
    case 12:
      return end;  // empty
    case 13:
      return number + "," + phoneme + "," + std::string(pick(70), 'x') + end;
    case 14:
      return number + "," + phoneme + "\r\r\n";
    case 15:
      return number + "," + phoneme;  // no line end
    default:
      break;
  }
  return number + "," + phoneme + name + end;
}

// The key lines read one by one by the line reader and the general reading alone.
int GeneralKeyLines(std::string_view text, int keyCount, const KeyLineLimits& limits,
                    std::vector<PhonemeKey>& keys) {
  LineReader lines(text);
  std::string_view line;
  int previous = -1;
  for (int i = 0; i < keyCount; ++i) {
    if (!lines.Next(line)) return lines.TooLong() ? ProjectHeaderMismatch : ProjectKeyError;
    PhonemeKey key{};
    if (ReadKeyLine(line, limits, previous, key) != ProjectRead) return ProjectKeyError;
    keys.push_back(key);
    previous = key.frame;
  }
  return ProjectRead;
}

// Random key texts read by the project reader, from the text and from a file, against the line
// reader and the general reading alone.
void ExpectReadsAsTheGeneralReading(const TempDir& dir) {
  std::mt19937 random(41);
  const int frames = 50'000'000;
  const WaveLoader loader = [&](const std::string&, float, int& count) {
    count = frames;
    return 0;
  };
  const KeyLineLimits limits{frames, 3};
  int faults = 0;
  for (int n = 0; n < 400; ++n) {
    // Mostly short texts with a fault or two; some long enough to cross the reader's chunks.
    const int lines = n % 10 == 0 ? 20000 : 1 + static_cast<int>(random() % 200);
    const int cleanOdds = n % 10 == 0 ? 1000000 : 1 + static_cast<int>(random() % 40);
    std::string keys;
    int frame = -1;
    for (int i = 0; i < lines; ++i) {
      if (n % 20 == 7 && i == lines / 2) {
        // About the length bound: one under, at, one over.
        frame += 1;
        const std::string numbers = std::to_string(frame) + ",1,";
        keys += numbers + std::string(kMaxLineLength - numbers.size() - 1 + random() % 3, 'y');
        keys += random() % 2 == 0 ? "\n" : "\r\n";
      } else if (random() % static_cast<unsigned>(cleanOdds) == 0) {
        keys += RandomKeyLine(random, frame);
      } else {
        frame += 1 + static_cast<int>(random() % 3);
        keys += std::to_string(frame) + "," + std::to_string(random() % 3) + ",\"Rest\",\r\n";
      }
    }
    const int keyCount = lines - static_cast<int>(random() % 3);
    std::vector<PhonemeKey> expected;
    const int code = GeneralKeyLines(keys, keyCount, limits, expected);
    faults += code != ProjectRead ? 1 : 0;
    const std::string text = "\"talk.wav\",\r\n25,\"Fps\",\r\n" + std::to_string(frames) +
                             ",\"Frames\",\r\n3,\"Phonemes\",\r\n" + std::to_string(keyCount) +
                             ",\"KeyFrames\",\r\n" + keys;
    WriteFile(dir / "take.txt", text);
    ProjectFileData fromText;
    ProjectFileData fromFile;
    ASSERT_EQ(ReadProjectText(text, 3, loader, fromText), code) << n;
    ASSERT_EQ(ReadProjectFile(dir / "take.txt", 3, loader, fromFile), code) << n;
    if (code != ProjectRead) continue;
    for (const Pdata* track : {&fromText.track, &fromFile.track}) {
      ASSERT_EQ(track->KeyCount(), static_cast<int>(expected.size())) << n;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const int at = static_cast<int>(i);
        ASSERT_EQ(track->KeyFrameAt(at), expected[i].frame) << n << " " << i;
        ASSERT_EQ(track->KeyPhonemeAt(at), expected[i].phoneme) << n << " " << i;
      }
    }
  }
  EXPECT_GT(faults, 100) << "the faults are met, not only clean files";
  EXPECT_LT(faults, 350) << "clean files read through as well";
}

}  // namespace

TEST_F(ProjectFileTest, PlainKeyLinesReadAsTheGeneralReadingReadsThem) {
  ExpectReadsAsTheGeneralReading(dir);
}

namespace {

// Selects a key line scan while it lives, then the one used before.
class ScanSelection {
 public:
  explicit ScanSelection(KeyLineScan scan) : before(SelectedKeyLineScan()) {
    selected = SelectKeyLineScan(scan);
  }
  ~ScanSelection() { SelectKeyLineScan(before); }
  ScanSelection(const ScanSelection&) = delete;
  ScanSelection& operator=(const ScanSelection&) = delete;
  bool selected = false;

 private:
  KeyLineScan before;
};

constexpr KeyLineScan kScans[] = {KeyLineScanPortable, KeyLineScanAvx2};

}  // namespace

TEST_F(ProjectFileTest, EveryScanReadsAsTheGeneralReading) {
  int scansRun = 0;
  for (const KeyLineScan scan : kScans) {
    const ScanSelection selection(scan);
    if (!selection.selected) continue;
    ASSERT_EQ(SelectedKeyLineScan(), scan);
    ++scansRun;
    SCOPED_TRACE(scan);
    ExpectReadsAsTheGeneralReading(dir);
  }
  EXPECT_GE(scansRun, 1);
  if (!KeyLineScanRuns(KeyLineScanAvx2))
    std::printf("this CPU has no AVX2 and BMI2: only the portable scan was compared\n");
}

namespace {

constexpr int kBig = std::numeric_limits<int>::max();

// Key lines at the bounds of what the scans take.
struct BoundCase {
  const char* line;  // without its line end
  KeyLineLimits limits;
  int taken;  // 1, 0, or -1 where the scans leave it to the general reading near the end
};
const BoundCase kBoundCases[] = {
    {"12345,7,\"Open_AI\",", {kBig, 10}, 1},
    {"0,0,", {kBig, 10}, 1},
    {"0,0", {kBig, 10}, 1},
    {"7,3", {kBig, 10}, 1},
    {"12345678,1,", {kBig, 10}, 1},          // eight frame digits
    {"123456789,1,", {kBig, 10}, -1},        // nine: the general reading
    {"1,12345678,", {kBig, kBig}, 1},        // eight phoneme digits
    {"1,123456789,", {kBig, kBig}, -1},      // nine
    {"1234567,1234567,", {kBig, kBig}, 1},   // both numbers end among the first 15 bytes
    {"12345678,1234567", {kBig, kBig}, -1},  // the phoneme's end not among them
    {"12345678,12345678,", {kBig, kBig}, -1},
    {"1234567,12345678,", {kBig, kBig}, -1},
    {"10,1,", {kBig, 10}, 1},
    {"01,1,", {kBig, 10}, 0},  // octal
    {"00,1,", {kBig, 10}, 0},
    {"0x1,1,", {kBig, 10}, 0},  // hexadecimal
    {"1,01,", {kBig, 10}, 0},
    {"1,10,", {kBig, 20}, 1},
    {"1,0x1,", {kBig, 10}, 0},
    {"1,0X1,", {kBig, 10}, 0},
    {"1,0x", {kBig, 10}, 0},
    {"1,1x,", {kBig, 10}, 1},  // the x is not the number's
    {"+1,1,", {kBig, 10}, 0},
    {" 1,1,", {kBig, 10}, 0},
    {"1, 1,", {kBig, 10}, 0},
    {"1;1,", {kBig, 10}, 0},
    {"1,", {kBig, 10}, 0},
    {"1", {kBig, 10}, 0},
    {",1,", {kBig, 10}, 0},
    {"", {kBig, 10}, 0},
    {"49,1,", {50, 10}, 1},  // the last frame of the clip
    {"50,1,", {50, 10}, 0},
    {"5,9,", {50, 10}, 1},  // the last phoneme of the table
    {"5,10,", {50, 10}, 0},
    {"5,1,", {50, 0}, 0},
    {"5,1,", {-1, 10}, 0},
    {"999999,1,", {kBig, 10}, 1},  // six digits each, seven
    {"1,999999,", {kBig, kBig}, 1},
    {"9999999,1,", {kBig, 10}, 1},
    {"1,9999999,", {kBig, kBig}, 1},
    {"1,1X,", {kBig, 10}, 1},
    {"1,1\x98"
     ",",
     {kBig, 10},
     1},
};

}  // namespace

TEST(KeyLineScan, TakesEachLineAtItsBoundsAsTheGeneralReadingReadsIt) {
  for (const KeyLineScan scan : kScans) {
    const ScanSelection selection(scan);
    if (!selection.selected) continue;
    for (const BoundCase& c : kBoundCases) {
      // The line with more text behind it, then as the text's last line.
      for (const std::string& after : {std::string(40, 'z'), std::string()}) {
        SCOPED_TRACE(::testing::Message() << scan << " " << c.line << " " << after.size());
        const std::string text = std::string(c.line) + "\r\n" + after;
        PhonemeKey keys[2] = {{-5, -5}, {-5, -5}};
        std::size_t taken = 9;
        const std::size_t bytes = TakePlainKeyLines(text, c.limits, -1, keys, 2, taken);
        PhonemeKey general{};
        const bool generalTakes = ReadKeyLine(c.line, c.limits, -1, general) == ProjectRead;
        if (c.taken >= 0) {
          ASSERT_EQ(taken, static_cast<std::size_t>(c.taken));
        }
        ASSERT_LE(taken, 1u);
        EXPECT_EQ(bytes, taken == 1 ? std::strlen(c.line) + 2 : 0u);
        if (taken == 0) continue;
        ASSERT_TRUE(generalTakes);
        EXPECT_EQ(keys[0].frame, general.frame);
        EXPECT_EQ(keys[0].phoneme, general.phoneme);
      }
    }
  }
}

TEST(KeyLineScan, TakesEachLineAtItsBoundsAfterAndBeforeOthers) {
  // Each line first, with plain keys after it, and second, after a plain key: the scans may read
  // lines together, and each line must be judged alone all the same.
  for (const KeyLineScan scan : kScans) {
    const ScanSelection selection(scan);
    if (!selection.selected) continue;
    for (const BoundCase& c : kBoundCases) {
      for (const int at : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << scan << " " << c.line << " " << at);
        std::vector<std::string> lines;
        if (at == 1) lines.push_back("0,0,");
        lines.push_back(c.line);
        // Later frames than the line's, where the clip has them.
        const int later = std::min(c.limits.frameCount - 1, 9'999'990);
        for (int i = 0; i < 3; ++i) lines.push_back(std::to_string(later + i) + ",0,\"E\",");
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        text += std::string(40, 'z');
        // The general reading's keys, up to the first line it refuses.
        std::vector<PhonemeKey> general;
        std::vector<std::size_t> ends;
        std::size_t end = 0;
        for (const std::string& line : lines) {
          PhonemeKey key{};
          const int previous = general.empty() ? -1 : general.back().frame;
          if (ReadKeyLine(line, c.limits, previous, key) != ProjectRead) break;
          general.push_back(key);
          end += line.size() + 2;
          ends.push_back(end);
        }
        PhonemeKey keys[8];
        std::size_t taken = 9;
        const std::size_t bytes = TakePlainKeyLines(text, c.limits, -1, keys, 8, taken);
        const auto line = static_cast<std::size_t>(at);
        if (general.size() <= line || c.taken == 1) {
          ASSERT_EQ(taken, general.size());
        } else if (c.taken == 0) {
          ASSERT_EQ(taken, line);
        } else {
          ASSERT_TRUE(taken == line || taken == general.size()) << taken;
        }
        EXPECT_EQ(bytes, taken == 0 ? 0u : ends[taken - 1]);
        for (std::size_t i = 0; i < taken; ++i) {
          EXPECT_EQ(keys[i].frame, general[i].frame) << i;
          EXPECT_EQ(keys[i].phoneme, general[i].phoneme) << i;
        }
      }
    }
  }
}

TEST(KeyLineScan, StopsAtAFrameNotAfterThePreviousAndAtTheCountAsked) {
  const std::string text = "3,1,\r\n5,2,\r\n5,2,\r\n8,1,\r\n" + std::string(40, 'z');
  const KeyLineLimits limits{100, 10};
  for (const KeyLineScan scan : kScans) {
    const ScanSelection selection(scan);
    if (!selection.selected) continue;
    SCOPED_TRACE(scan);
    PhonemeKey keys[4] = {};
    std::size_t taken = 0;
    EXPECT_EQ(TakePlainKeyLines(text, limits, -1, keys, 4, taken), 12u);
    EXPECT_EQ(taken, 2u);
    EXPECT_EQ(keys[1].frame, 5);
    EXPECT_EQ(TakePlainKeyLines(text, limits, 3, keys, 4, taken), 0u) << "3 after 3";
    EXPECT_EQ(taken, 0u);
    EXPECT_EQ(TakePlainKeyLines(text, limits, -1, keys, 1, taken), 6u);
    EXPECT_EQ(taken, 1u);
    EXPECT_EQ(TakePlainKeyLines(text.substr(0, 11), limits, -1, keys, 4, taken), 6u)
        << "a line without its LF";
  }
}
