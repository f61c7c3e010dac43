#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "LineReader.h"
#include "PhonemeFile.h"
#include "SheetState.h"
#include "testFiles.h"

namespace {

const char kRestLine[] = "r rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>";

}  // namespace

TEST(PhonemeLine, MatchesTheThirteenFieldPattern) {
  struct Case {
    const char* line;
    bool ok;
  };
  const Case cases[] = {
      {kRestLine, true},
      {"r rest Rest\t<0,0>,<0,0>,<0,0>,<0,0>,<0,0>", true},
      {"r  rest   Rest   <0,0>,<0,0>,<0,0>,<0,0>,<0,0>", true},
      {"r rest Rest < 1, -2>,<0, 0>,< 0,0>,<0,0>,<0,0>", true},  // blanks before numbers
      {"r rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0> trailing text", true},
      {"r rest Rest <1e0,0.5>,<.5,0>,<0,0>,<0,0>,<+1,-0>", true},
      {"r rest Rest <0 ,0>,<0,0>,<0,0>,<0,0>,<0,0>", false},  // blank before a comma
      {"r rest Rest <0,0 >,<0,0>,<0,0>,<0,0>,<0,0>", false},  // blank before >
      {"r rest Rest <0,0>, <0,0>,<0,0>,<0,0>,<0,0>", false},  // blank between points
      {"r rest Rest <0,0>,<0,0>,<0,0>,<0,0>", false},         // four points
      {"r rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>", false},        // two tokens
      {"r rest Rest<0,0>,<0,0>,<0,0>,<0,0>,<0,0>", false},    // token runs into the point
      {"r rest Rest <0;0>,<0,0>,<0,0>,<0,0>,<0,0>", false},
      {"", false},
  };
  for (const Case& c : cases) {
    PhonemeShape shape;
    EXPECT_EQ(ParsePhonemeLine(c.line, shape), c.ok) << c.line;
  }
}

TEST(PhonemeLine, TakesKeyAndNamesFromTheTokens) {
  PhonemeShape shape;
  ASSERT_TRUE(ParsePhonemeLine(
      "xyz LONGER AVeryLongNameOfThirtyChars <0,0>,<0,0>,<0,0>,<0,0>,<0,0>", shape));
  EXPECT_EQ(shape.keyChar, 'x');
  EXPECT_EQ(std::string(shape.shortName, 4), "LONG");
  EXPECT_EQ(shape.CellLabel(), "LON");
  EXPECT_EQ(shape.LongName(), "AVeryLongNameOfThirt");
  ASSERT_TRUE(ParsePhonemeLine("a U Un <0,0>,<0,0>,<0,0>,<0,0>,<0,0>", shape));
  EXPECT_EQ(shape.CellLabel(), "U");
  EXPECT_EQ(std::string(shape.shortName, 4), std::string("U\0\0\0", 4));
  EXPECT_EQ(shape.LongName(), "Un");
  ASSERT_TRUE(ParsePhonemeLine("\xE9 e e <0,0>,<0,0>,<0,0>,<0,0>,<0,0>", shape));
  EXPECT_EQ(shape.keyChar, 0xE9) << "a key byte above 127 keeps its value";
}

TEST(PhonemeLine, RestPointsGiveTheRestOutline) {
  PhonemeShape shape;
  ASSERT_TRUE(ParsePhonemeLine(kRestLine, shape));
  const float expected[6][2] = {{15, 75}, {57, 75}, {93, 75}, {135, 75}, {97.5f, 78}, {52.5f, 78}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(shape.outline[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(shape.outline[i].y, expected[i][1]) << i;
  }
  EXPECT_EQ(static_cast<int>(shape.outline[4].x), 97);
  EXPECT_EQ(static_cast<int>(shape.outline[5].x), 52);
}

TEST(PhonemeLine, FilePointsMoveTheirOutlinePointsWithYUp) {
  PhonemeShape shape;
  // F1 left, F2 upper left, F3 lower lip, F4 upper right, F5 right corner.
  ASSERT_TRUE(ParsePhonemeLine("k k k <1,0>,<0,1>,<0,-1>,<0,2>,<-1,0>", shape));
  EXPECT_FLOAT_EQ(shape.outline[0].x, 45);   // (-2 + 1) * 30 + 75
  EXPECT_FLOAT_EQ(shape.outline[1].y, 45);   // upper left up one unit
  EXPECT_FLOAT_EQ(shape.outline[2].y, 15);   // from F4
  EXPECT_FLOAT_EQ(shape.outline[3].x, 105);  // from F5
  EXPECT_FLOAT_EQ(shape.outline[4].y, 108);  // F3 moves both lower points
  EXPECT_FLOAT_EQ(shape.outline[5].y, 108);
}

class PhonemeFileTest : public ::testing::Test {
 protected:
  int Load(const std::string& text) {
    WriteFile(dir / "Phonem.txt", text);
    return ReadPhonemeFile(dir / "Phonem.txt", table);
  }
  TempDir dir;
  std::vector<PhonemeShape> table;
};

TEST_F(PhonemeFileTest, CountLineIsReadAsPercentI) {
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += std::string(kRestLine) + "\n";
  EXPECT_EQ(Load("0x10\n" + sixteen), 0);
  EXPECT_EQ(table.size(), 16u);
  EXPECT_EQ(Load("010 phonemes\n" + sixteen), 0);
  EXPECT_EQ(table.size(), 8u);
  EXPECT_EQ(Load("  3\n" + sixteen), 0);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(Load("0\n"), 0);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(Load("none\n" + sixteen), 1);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(Load("-1\n"), 1);
  EXPECT_EQ(Load(""), 1);
}

TEST_F(PhonemeFileTest, MissingOrBadLinesFailAndLeaveNoTable) {
  EXPECT_EQ(Load("3\n" + std::string(kRestLine) + "\n" + kRestLine + "\n"), 1);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(Load("2\n" + std::string(kRestLine) + "\nbad line\n"), 1);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(ReadPhonemeFile(dir / "absent.txt", table), 1);
  EXPECT_EQ(Load("2147483647\n" + std::string(kRestLine) + "\n"), 1);
}

TEST_F(PhonemeFileTest, CrLfLinesAndLinesAfterTheCountAreFine) {
  EXPECT_EQ(Load("2\r\n" + std::string(kRestLine) +
                 "\r\na AI Open <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\r\ngarbage\r\n"),
            0);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].LongName(), "Open");
}

TEST_F(PhonemeFileTest, LongLinesAreReadWhole) {
  const std::string pad(400, 'n');
  EXPECT_EQ(Load("2\nr rest " + pad + " <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\n" + kRestLine + "\n"), 0);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].LongName(), pad.substr(0, 20));
}

TEST_F(PhonemeFileTest, KeysFindTheFirstPhonemeInFileOrder) {
  ASSERT_EQ(Load("4\nr rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\n"
                 "abc AI Open <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\n"
                 "r again Again <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\n"
                 "\xFF high High <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\n"),
            0);
  EXPECT_EQ(FindPhonemeByKey(table, 'r'), 0);
  EXPECT_EQ(FindPhonemeByKey(table, 'a'), 1);
  EXPECT_EQ(FindPhonemeByKey(table, 'b'), -1);
  EXPECT_EQ(FindPhonemeByKey(table, 0xFF), 3);  // a key above 127 is its byte value
  EXPECT_EQ(FindPhonemeByKey(table, -1), -1);
  EXPECT_EQ(FindPhonemeByKey(table, 0xFF51), -1);
}

TEST(ShippedPhonemes, LoadAndStayInsideThePreviewBox) {
  std::vector<PhonemeShape> table;
  ASSERT_EQ(ReadPhonemeFile(PELKO_SHARE_DIR "/Phonem.txt", table), 0);
  ASSERT_GE(table.size(), 10u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(FindPhonemeByKey(table, table[i].keyChar), static_cast<int>(i)) << "keys are unique";
    for (const ShapePoint& p : table[i].outline) {
      EXPECT_GT(p.x, 4);
      EXPECT_LT(p.x, 149);
      EXPECT_GT(p.y, 4);
      EXPECT_LT(p.y, 149);
    }
    for (std::size_t j = 0; j < i; ++j) {
      bool same = true;
      for (int k = 0; k < 6; ++k) {
        same = same && table[i].outline[k].x == table[j].outline[k].x &&
               table[i].outline[k].y == table[j].outline[k].y;
      }
      EXPECT_FALSE(same) << i << " and " << j << " look alike";
    }
  }
}

TEST_F(PhonemeFileTest, LatinOneKeyMatchesItsKeyCode) {
  ASSERT_EQ(Load("2\n" + std::string(kRestLine) + "\n\xE4 AE Ae <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\n"),
            0);
  EXPECT_EQ(FindPhonemeByKey(table, 228), 1) << "the key code of \u00e4";
  EXPECT_EQ(FindPhonemeByKey(table, 228 - 256), -1);
}

TEST_F(PhonemeFileTest, OverlongLinesAndOtherFileKindsFailTheRead) {
  const std::string two = "2\n" + std::string(kRestLine) + "\n";
  // A key line of exactly the bound reads; one more character fails.
  const std::string head = "r rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>";
  const std::string atBound = head + std::string(kMaxLineLength - head.size(), ' ');
  EXPECT_EQ(Load(two + atBound + "\r\n"), 0);
  EXPECT_EQ(Load(two + atBound + " \n"), 1);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(Load(std::string(kMaxLineLength + 1, '2')), 1) << "a count line that never ends";
  EXPECT_EQ(ReadPhonemeFile("/dev/zero", table), 1);
  EXPECT_EQ(ReadPhonemeFile(dir.path().string(), table), 1) << "a folder";
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadPhonemeFile(dir / "fifo", table), 1) << "a FIFO with no writer, without blocking";
  std::filesystem::create_symlink(dir / "Phonem.txt", dir / "link.txt");
  EXPECT_EQ(Load("1\n" + std::string(kRestLine) + "\n"), 0);
  EXPECT_EQ(ReadPhonemeFile(dir / "link.txt", table), 0) << "a link to a regular file";
}

TEST(PhonemeLine, ReadsAsTheCLibraryReadsInTheCLocale) {
  // Random lines of the pattern's characters against sscanf: this process keeps the C locale.
  std::mt19937 random(3);
  const std::string numbers[] = {"0",      "1.5", "-2",  ".5",  "1e",    "1e+3",
                                 "0x1p-2", "inf", "nan", "+0",  " 3",    "1,",
                                 "0x",     "e",   "",    "0x.", "infin", "\t-1E-2"};
  const std::string marks[] = {"<", ">", ",", " ", "", "<<", ">,"};
  int agreed = 0;
  for (int n = 0; n < 20000; ++n) {
    // The pattern's marks, each now and then replaced by another, around number-like texts.
    const auto mark = [&](const char* right) {
      return random() % 12 == 0 ? marks[random() % std::size(marks)] : std::string(right);
    };
    std::string line = "r rest Rest" + mark(" ");
    for (int p = 0; p < 5; ++p) {
      if (p > 0) line += mark(",");
      line += mark("<") + numbers[random() % std::size(numbers)] + mark(",") +
              numbers[random() % std::size(numbers)] + mark(">");
    }
    std::vector<char> w(line.size() + 1);
    float v[10] = {};
    const int fields = std::sscanf(line.c_str(), "%s %s %s <%f,%f>,<%f,%f>,<%f,%f>,<%f,%f>,<%f,%f>",
                                   w.data(), w.data(), w.data(), &v[0], &v[1], &v[2], &v[3], &v[4],
                                   &v[5], &v[6], &v[7], &v[8], &v[9]);
    PhonemeShape shape;
    ASSERT_EQ(ParsePhonemeLine(line, shape), fields == 13) << line;
    agreed += fields == 13;
  }
  EXPECT_GT(agreed, 0);
}
