#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <sstream>

#include "MohoSwitch.h"
#include "PhonemeFile.h"
#include "SheetState.h"
#include "testFiles.h"

namespace {

// The shipped table: rest AI E O U FV L MBP WQ etc (indices 0 to 9).
std::vector<PhonemeShape> ShippedTable() {
  std::vector<PhonemeShape> table;
  EXPECT_EQ(ReadPhonemeFile(std::string(PELKO_SHARE_DIR) + "/Phonem.txt", table), 0);
  return table;
}

constexpr int kRest = 0, kAI = 1, kE = 2, kO = 3, kMBP = 7, kEtc = 9;

Pdata TrackOf(const std::vector<PhonemeKey>& keys) {
  Pdata track;
  for (const PhonemeKey& key : keys) track.Append(key.frame, key.phoneme);
  return track;
}

int Read(const std::string& text, int frameCount, MohoSwitchImport& out) {
  std::istringstream in(text);
  return ReadMohoSwitch(in, ShippedTable(), frameCount, out);
}

}  // namespace

// Found by argument-dependent lookup: the key lives in the global namespace.
static bool operator==(const PhonemeKey& a, const PhonemeKey& b) {
  return a.frame == b.frame && a.phoneme == b.phoneme;
}

static void PrintTo(const PhonemeKey& key, std::ostream* out) {
  *out << "{" << key.frame << ", " << key.phoneme << "}";
}

TEST(MohoSwitch, exportIsTheHeaderThenOneLinePerKeyFromFrameOne) {
  const std::vector<PhonemeShape> table = ShippedTable();
  ASSERT_EQ(table.size(), 10u);
  // Out of order as a read project may hold them; a no-phoneme mark and a frame before the
  // sheet have no line; the first key of a frame is the one the sheet shows.
  const Pdata track = TrackOf({{9, kRest},
                               {0, kAI},
                               {1, kE},
                               {24, kEtc},
                               {30, static_cast<int>(table.size())},
                               {-1, kO},
                               {1, kO},
                               {100, kMBP}});
  EXPECT_EQ(MohoSwitchText(track, table), "MohoSwitch1\n1 AI\n2 E\n10 rest\n25 etc\n101 MBP\n");
  EXPECT_EQ(MohoSwitchText(Pdata{}, table), "MohoSwitch1\n");
}

TEST(MohoSwitch, namesAreAsciiWithUnderscoresForSpaces) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"x a\xA0 Open <0,0>,<0,0>,<0,0>,<0,0>,<0,0>", "a_"},
      {"x rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>", "rest"},
  };
  for (const auto& c : cases) {
    PhonemeShape shape;
    ASSERT_TRUE(ParsePhonemeLine(c.line, shape)) << c.line;
    EXPECT_EQ(MohoSwitchName(shape), c.name);
  }
  PhonemeShape spaced;
  std::memcpy(spaced.shortName, "A I", 3);
  EXPECT_EQ(MohoSwitchName(spaced), "A_I");
}

TEST(MohoSwitch, writesWholeOrNotAtAll) {
  TempDir folder;
  const std::vector<PhonemeShape> table = ShippedTable();
  const Pdata track = TrackOf({{0, kMBP}, {3, kRest}});
  const std::string path = folder / "take.dat";
  WriteFile(path, "old");
  ASSERT_EQ(WriteMohoSwitch(path, track, table), 0);
  EXPECT_EQ(ReadFile(path), "MohoSwitch1\n1 MBP\n4 rest\n");
  EXPECT_EQ(WriteMohoSwitch(folder / "missing/take.dat", track, table), 1);
}

TEST(MohoSwitch, importIsTolerantOfLineEndsBlanksAndCase) {
  MohoSwitchImport got;
  ASSERT_EQ(Read("\xEF\xBB\xBF\r\n  MohoSwitch1 \r\n\r\n9\tRest\r\n1 ai\r\n\n3   MBP  \r\n"
                 "1 E\r\n+5 etc",
                 20, got),
            mohoRead);
  // Sorted by frame; the later line for frame 1 wins.
  EXPECT_EQ(got.keys, (std::vector<PhonemeKey>{{0, kE}, {2, kMBP}, {4, kEtc}, {8, kRest}}));
  EXPECT_EQ(got.keyLines, 5);
  EXPECT_TRUE(got.unknownNames.empty());
  EXPECT_EQ(got.outsideKeys, 0);
}

TEST(MohoSwitch, aFileWithoutTheHeaderIsRefusedNamingTheLine) {
  const struct {
    const char* text;
    int line;
    const char* lineText;
  } cases[] = {
      {"1 AI\n2 E\n", 1, "1 AI"},
      {"\n\r\nMohoSwitch2\n1 AI\n", 3, "MohoSwitch2"},
      {"mohoswitch1\n1 AI\n", 1, "mohoswitch1"},
      {"", 0, ""},
      {"\r\n\r\n", 0, ""},
  };
  for (const auto& c : cases) {
    MohoSwitchImport got;
    EXPECT_EQ(Read(c.text, 20, got), mohoNoHeader) << c.text;
    EXPECT_EQ(got.line, c.line) << c.text;
    EXPECT_EQ(got.lineText, c.lineText);
  }
}

TEST(MohoSwitch, aLineThatIsNotFrameAndNameIsRefusedNamingIt) {
  const struct {
    const char* text;
    int line;
    const char* lineText;
  } cases[] = {
      {"MohoSwitch1\n1 AI\nfive E\n", 3, "five E"},
      {"MohoSwitch1\n1 A I\n", 2, "1 A I"},
      {"MohoSwitch1\n\n7\n", 3, "7"},
      {"MohoSwitch1\n1.5 AI\n", 2, "1.5 AI"},
      {"MohoSwitch1\n99999999999999999999 AI\n", 2, "99999999999999999999 AI"},
  };
  for (const auto& c : cases) {
    MohoSwitchImport got;
    EXPECT_EQ(Read(c.text, 20, got), mohoBadLine) << c.text;
    EXPECT_EQ(got.line, c.line) << c.text;
    EXPECT_EQ(got.lineText, c.lineText);
  }
}

TEST(MohoSwitch, unknownNamesAreListedOnceAndSkipped) {
  MohoSwitchImport got;
  ASSERT_EQ(Read("MohoSwitch1\n1 A\n2 AI\n3 X\n4 A\n5 Ai\n", 20, got), mohoRead);
  EXPECT_EQ(got.keys, (std::vector<PhonemeKey>{{1, kAI}, {4, kAI}}));
  EXPECT_EQ(got.unknownNames, (std::vector<std::string>{"A", "X"}));
  EXPECT_EQ(got.unknownKeys, 3);
}

TEST(MohoSwitch, framesOutsideTheClipAreCountedAndSkipped) {
  MohoSwitchImport got;
  // A 10-frame clip holds Moho frames 1 to 10.
  ASSERT_EQ(Read("MohoSwitch1\n0 rest\n1 AI\n10 E\n11 rest\n250 O\n-3 E\n", 10, got), mohoRead);
  EXPECT_EQ(got.keys, (std::vector<PhonemeKey>{{0, kAI}, {9, kE}}));
  EXPECT_EQ(got.outsideKeys, 4);
}

TEST(MohoSwitch, exportThenImportGivesTheSameTrack) {
  const std::vector<PhonemeShape> table = ShippedTable();
  std::vector<PhonemeKey> keys;
  for (int f = 0; f < 48; f += 3) keys.push_back({f, (f / 3) % 10});
  MohoSwitchImport got;
  ASSERT_EQ(Read(MohoSwitchText(TrackOf(keys), table), 48, got), mohoRead);
  EXPECT_EQ(got.keys, keys);
}

TEST(MohoSwitch, readsTheExportsOfPapagayoNgAndRhubarbLipSync) {
  // Papagayo-NG: a rest on frame 1 before the first phrase, a rest where a pause ends, the
  // next phoneme one frame later, and a closing rest two frames past the last phrase.
  const char* papagayo =
      "MohoSwitch1\n1 rest\n5 MBP\n7 AI\n9 E\n11 rest\n12 rest\n13 O\n16 etc\n18 rest\n";
  MohoSwitchImport got;
  ASSERT_EQ(Read(papagayo, 17, got), mohoRead);
  EXPECT_EQ(got.keys, (std::vector<PhonemeKey>{{0, kRest},
                                               {4, kMBP},
                                               {6, kAI},
                                               {8, kE},
                                               {10, kRest},
                                               {11, kRest},
                                               {12, kO},
                                               {15, kEtc}}));
  EXPECT_EQ(got.outsideKeys, 1) << "the closing rest falls past a 17-frame clip";

  // Rhubarb Lip Sync with --datUsePrestonBlair: frames from 1, CR-free, a closing rest.
  const char* rhubarb = "MohoSwitch1\n1 rest\n3 etc\n6 AI\n8 MBP\n10 rest\n";
  ASSERT_EQ(Read(rhubarb, 24, got), mohoRead);
  EXPECT_EQ(got.keys,
            (std::vector<PhonemeKey>{{0, kRest}, {2, kEtc}, {5, kAI}, {7, kMBP}, {9, kRest}}));
  // Without it Rhubarb writes its own letters, which the shipped table does not have.
  ASSERT_EQ(Read("MohoSwitch1\n1 X\n3 B\n6 D\n8 A\n10 X\n", 24, got), mohoRead);
  EXPECT_TRUE(got.keys.empty());
  EXPECT_EQ(got.unknownNames, (std::vector<std::string>{"X", "B", "D", "A"}));
}

TEST(MohoSwitch, onlyARegularFileIsRead) {
  TempDir folder;
  ASSERT_EQ(mkfifo((folder / "pipe.dat").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder.dat");
  for (const char* name : {"none.dat", "pipe.dat", "folder.dat"}) {
    MohoSwitchImport got;
    EXPECT_EQ(ReadMohoSwitchFile(folder / name, ShippedTable(), 10, got), mohoCannotOpen) << name;
  }
}
