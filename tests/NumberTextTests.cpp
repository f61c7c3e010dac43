#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "decimalCommaLocale.h"
#include "formatInput.h"
#include "frameMath.h"
#include "numberText.h"

TEST(NumberText, IntegersReadAsPercentI) {
  struct Case {
    const char* text;
    std::size_t used;  // 0: no number
    int value;
  };
  const Case cases[] = {
      {"50,\"Frames\",", 2, 50},
      {"  \t-7", 5, -7},
      {"+12", 3, 12},
      {"0x1F", 4, 31},
      {"0X10,", 4, 16},
      {"010", 3, 8},
      {"08", 1, 0},  // octal stops at the 8
      {"0x", 2, 0},  // the x is used though no digit follows
      {"0xg", 2, 0},
      {"0", 1, 0},
      {"-0x10", 5, -16},
      {"2147483647", 10, 2147483647},
      {"-2147483648", 11, std::numeric_limits<int>::min()},
      {"0x7fffffff", 10, 2147483647},
      {"017777777777", 12, 2147483647},
      {"2147483648", 0, 0},  // past the int range: refused, not wrapped
      {"21474836700", 0, 0},
      {"-2147483649", 0, 0},
      {"0x80000000", 0, 0},
      {"99999999999999999999999", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {"+ 1", 0, 0},
      {"x1", 0, 0},
      {"\"Frames\"", 0, 0},
  };
  for (const Case& c : cases) {
    int value = -99;
    EXPECT_EQ(ReadIntText(c.text, value), c.used) << c.text;
    if (c.used != 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(NumberText, FloatsReadAsPercentF) {
  struct Case {
    const char* text;
    std::size_t used;
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"25.000000,\"Fps\",", 9, 25.0f},
      {"29.970000", 9, 29.97f},
      {" +1.5", 5, 1.5f},
      {"-.5", 3, -0.5f},
      {"1.", 2, 1.0f},
      {"1e3", 3, 1000.0f},
      {"1.5E-1x", 6, 0.15f},
      {"1e", 2, 1.0f},  // an exponent mark with no digits is used, and means nothing
      {"1e+", 3, 1.0f},
      {"0x1.8p1", 7, 3.0f},
      {"0X1P-3", 6, 0.125f},
      {"0x1p", 4, 1.0f},
      {"0x.", 3, 0.0f},
      {"inf", 3, inf},
      {"-Infinity", 9, -inf},
      {"infx", 3, inf},
      {"1e40", 4, inf},
      {"-1e999999999999", 15, -inf},
      {"1e-50", 5, 0.0f},
      {"0x1p-150", 8, 0.0f},
      {"1e-40", 5, 1e-40f},  // below the normal range but representable
      {"1,5", 1, 1.0f},      // the comma is never a decimal point
      {"", 0, 0},
      {".", 0, 0},
      {"-", 0, 0},
      {"e5", 0, 0},
      {"0x", 0, 0},
      {"0xp3", 0, 0},
      {"infin", 0, 0},  // "infinity" once begun must be whole
      {"fast", 0, 0},
  };
  for (const Case& c : cases) {
    float value = -99.0f;
    EXPECT_EQ(ReadFloatText(c.text, value), c.used) << c.text;
    if (c.used != 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  float value = 0.0f;
  EXPECT_EQ(ReadFloatText("-nan", value), 4u);
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(ReadFloatText("NaN(12)", value), 3u);
}

TEST(NumberText, RandomTextReadsAsTheCLibraryReadsIt) {
  // This process keeps the C locale, so sscanf is the reference for both readers.
  std::mt19937 random(11);
  const std::string alphabet = "0123456789.eEpPxX+-infatyINFATY( ,\t0011";
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];

    float f = 0.0f;
    int used = -1;
    const bool scanned = std::sscanf(text.c_str(), "%f%n", &f, &used) == 1;
    float g = 0.0f;
    const std::size_t read = ReadFloatText(text, g);
    ASSERT_EQ(read != 0, scanned) << text;
    if (scanned) {
      ASSERT_EQ(read, static_cast<std::size_t>(used)) << text;
      if (std::isnan(f)) {
        ASSERT_TRUE(std::isnan(g)) << text;
      } else {
        ASSERT_EQ(g, f) << text;
        ASSERT_EQ(std::signbit(g), std::signbit(f)) << text;
      }
    }

    int i = 0;
    used = -1;
    const bool scannedInt = std::sscanf(text.c_str(), "%i%n", &i, &used) == 1;
    int j = 0;
    const std::size_t readInt = ReadIntText(text, j);
    if (readInt != 0) {
      ASSERT_TRUE(scannedInt) << text;
      ASSERT_EQ(readInt, static_cast<std::size_t>(used)) << text;
      ASSERT_EQ(j, i) << text;
    } else if (scannedInt) {
      errno = 0;
      const long long wide = std::strtoll(text.c_str(), nullptr, 0);
      ASSERT_TRUE(errno == ERANGE || wide > std::numeric_limits<int>::max() ||
                  wide < std::numeric_limits<int>::min())
          << text << ": only a number past the int range is refused";
    }
  }
}

TEST(NumberText, FixedTextIsPercentDotStarF) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {25.0, 6, "25.000000"},
      {static_cast<double>(29.97f), 6, "29.969999"},
      {static_cast<double>(23.976f), 2, "23.98"},
      {0.125, 2, "0.12"},  // ties to even, as printf
      {0.375, 2, "0.38"},
      {-1.5, 1, "-1.5"},
      {1e20, 0, "100000000000000000000"},
      {static_cast<double>(1.0f / 24.0f), 6, "0.041667"},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedText(c.value, c.decimals), c.text) << c.text;
  // The same as printf in the C locale over many rates.
  std::mt19937 random(5);
  for (int n = 0; n < 20000; ++n) {
    const float fps = static_cast<float>(random() % 100000) / 997.0f;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%f", static_cast<double>(fps));
    ASSERT_EQ(FixedText(static_cast<double>(fps), 6), printed);
    std::snprintf(printed, sizeof printed, "%2.2f", static_cast<double>(fps));
    ASSERT_EQ(FixedText(static_cast<double>(fps), 2), printed);
  }
  std::string out = "x";
  AppendInt(out, -2147483647 - 1);
  AppendInt(out, 0);
  EXPECT_EQ(out, "x-21474836480");
}

class DecimalCommaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (UseDecimalCommaLocale().empty())
      GTEST_SKIP() << "no decimal-comma locale on this machine and localedef could not build one";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    ASSERT_STREQ(probe, "2,5") << "the locale is in force";
  }
  void TearDown() override { UseCLocale(); }
};

TEST_F(DecimalCommaTest, NumbersReadAndWriteWithTheDot) {
  float fps = 0.0f;
  EXPECT_TRUE(ScanFloat("29.970000,\"Fps\",", fps));
  EXPECT_EQ(fps, 29.97f);
  int value = 0;
  EXPECT_TRUE(ScanInt("0x10", value));
  EXPECT_EQ(value, 16);
  EXPECT_EQ(FixedText(25.0, 6), "25.000000");
  EXPECT_EQ(FixedText(static_cast<double>(29.97f), 2), "29.97");
  EXPECT_EQ(FrameTimeLabel(1, 25.0f), "0.0400");
  EXPECT_EQ(FrameTimeLabel(1, 24.0f), "0.0416");
}
