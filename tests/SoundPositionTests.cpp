#include <gtest/gtest.h>

#include "soundPosition.h"

TEST(SoundPosition, DeviceBufferHoldsAtLeastFiveMillisecondsInAPowerOfTwo) {
  const std::pair<std::uint32_t, std::uint16_t> cases[] = {
      {8000, 64},   {11025, 64},  {16000, 128}, {22050, 128},     {32000, 256},
      {44100, 256}, {48000, 256}, {96000, 512}, {192000, 1024},   {4000, 32},
      {0, 32},      {6400, 32},   {6401, 64},   {4000000, 32768},
  };
  for (const auto& [rate, samples] : cases) EXPECT_EQ(DeviceBufferSamples(rate), samples) << rate;
}

TEST(SoundPosition, HeardTimeRunsOnFromTheReportUpToWhatTheDeviceTook) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  const double bytesPerSecond = 88200;  // 44.1 kHz, 16-bit mono
  struct Case {
    const char* name;
    WavePosition position;
    std::int64_t now;
    double seconds;
  };
  const Case cases[] = {
      {"no report", {44100, 512, 0}, 5 * kSecond, 0.0},
      {"at the report", {44100, 882, kSecond}, kSecond, 0.5},
      {"between reports", {44100, 882, kSecond}, kSecond + kSecond / 200, 0.505},
      {"past what was taken", {44100, 882, kSecond}, 2 * kSecond, 0.51},
      {"a clock read before the report", {44100, 882, kSecond}, kSecond - 1000, 0.5},
      {"nothing taken yet", {0, 0, kSecond}, 3 * kSecond, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(HeardSeconds(c.position, c.now, kSecond, bytesPerSecond), c.seconds, 1e-9)
        << c.name;
  }
}

TEST(SoundPosition, AllIsHeardOnceTheLastByteHasPlayed) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  const double bytesPerSecond = 8000;  // 8 kHz, 8-bit mono: a byte an 1/8000 s
  struct Case {
    const char* name;
    WavePosition position;
    std::int64_t now;
    bool all;
  };
  const Case cases[] = {
      {"no report", {100, 0, 0}, 9 * kSecond, false},
      {"every byte reported heard", {100, 0, kSecond}, kSecond, true},
      {"the last buffer still playing", {36, 64, kSecond}, kSecond + kSecond / 8000 * 63, false},
      {"the last buffer played out", {36, 64, kSecond}, kSecond + kSecond / 8000 * 64, true},
      {"more to come", {0, 64, kSecond}, 9 * kSecond, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeardAll(c.position, c.now, kSecond, bytesPerSecond, 100), c.all) << c.name;
  }
}
