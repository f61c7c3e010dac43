#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "AutoKey.h"
#include "Resampler.h"

using namespace lipsync;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNone = -std::numeric_limits<double>::infinity();

// `seconds` of 16-bit sound at `rate` in `channels` channels, each frame `wave(time)` in every
// channel.
template <typename Wave>
std::vector<unsigned char> Pcm(int rate, int channels, double seconds, Wave wave) {
  std::vector<unsigned char> pcm;
  const auto frames = static_cast<int>(seconds * rate);
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(wave(static_cast<double>(i) / rate)));
    for (int c = 0; c < channels; ++c) {
      pcm.push_back(static_cast<unsigned char>(v & 0xff));
      pcm.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    }
  }
  return pcm;
}

// The amplitude of `hz` in a second of 16 kHz sound from `start` on.
double AmplitudeAt(const std::vector<short>& s, std::size_t start, double hz) {
  double c = 0, q = 0;
  for (std::size_t i = 0; i < 16000; ++i) {
    const double t = static_cast<double>(i + start) / 16000.0;
    c += s[i + start] * std::cos(2 * kPi * hz * t);
    q += s[i + start] * std::sin(2 * kPi * hz * t);
  }
  return 2.0 * std::hypot(c, q) / 16000.0;
}

}  // namespace

TEST(Resampler, LowPassFallsAsTheLibrarysFromFiveToEightKilohertz) {
  struct Case {
    int rate;
    int channels;
    double hz;
    double lowDb;
    double highDb;
  };
  // Flat to 5 kHz, the library's fall from there to 8 kHz, and no image of what lies above.
  const Case cases[] = {
      {22050, 1, 100, -0.02, 0.02},  {22050, 1, 1000, -0.02, 0.02}, {22050, 1, 5000, -0.02, 0.02},
      {22050, 1, 6000, -1, 0},       {22050, 1, 6500, -4.5, -3.3},  {22050, 1, 7000, -15, -12.5},
      {22050, 1, 8000, kNone, -75},  {22050, 1, 9000, kNone, -75},  {22050, 1, 11000, kNone, -75},
      {44100, 2, 3000, -0.02, 0.02}, {44100, 2, 6500, -4.5, -3.3},  {44100, 2, 8000, kNone, -75},
      {44100, 2, 13000, kNone, -75}, {44100, 2, 21000, kNone, -75}, {48000, 2, 250, -0.02, 0.02},
      {48000, 2, 5000, -0.02, 0.02}, {48000, 2, 6500, -4.5, -3.3},  {48000, 2, 8500, kNone, -75},
      {48000, 2, 15000, kNone, -75}, {48000, 2, 23500, kNone, -75},
  };
  for (const Case& c : cases) {
    const double amplitude = 16000;
    const std::vector<unsigned char> pcm = Pcm(c.rate, c.channels, 2.0, [&](double t) {
      return amplitude * std::sin(2 * kPi * c.hz * t);
    });
    const ClipAudio audio{pcm.data(), pcm.size(), c.rate, c.channels, 16};
    std::vector<short> out;
    ASSERT_TRUE(ResampleTo16kMono(audio, 0, pcm.size() / (2 * c.channels), out));
    ASSERT_GE(out.size(), 32000u - 2);
    // Above 8 kHz the sound folds back: its image lies as far under 16 kHz's multiples.
    double heard = std::fmod(c.hz, 16000.0);
    if (heard > 8000) heard = 16000 - heard;
    // 32767 / 32768: the converter's own scale.
    const double db = 20 * std::log10(AmplitudeAt(out, 8000, heard) / (amplitude * 32767 / 32768));
    EXPECT_GE(db, c.lowDb) << c.rate << " Hz, " << c.hz;
    EXPECT_LE(db, c.highDb) << c.rate << " Hz, " << c.hz;
  }
}

TEST(Resampler, OwnFilterKeepsTheLibrarysTimingAndLength) {
  // Speech-band sound at the common rates: the length of the library's, and the two
  // conversions within -45 dB of each other (a sample off would be -10 dB).
  for (const int rate : {22050, 44100, 48000, 32000}) {
    for (const std::size_t frames : {std::size_t{1}, std::size_t{441}, std::size_t{50000}}) {
      const std::vector<unsigned char> pcm = Pcm(rate, 2, 1.5, [](double t) {
        double v = 0;
        for (int k = 1; k <= 20; ++k) v += std::sin(2 * kPi * (k * 331.0 + 7) * t + k) * 1200;
        return v;
      });
      const ClipAudio audio{pcm.data(), pcm.size(), rate, 2, 16};
      std::vector<short> own, library;
      ASSERT_TRUE(ResampleTo16kMono(audio, 3, 3 + frames, own));
      ASSERT_TRUE(ResampleTo16kMonoByLibrary(audio, 3, 3 + frames, library));
      // The library's double ratio falls a hair short at an exact multiple.
      EXPECT_NEAR(static_cast<double>(own.size()), static_cast<double>(library.size()), 1)
          << rate << " Hz, " << frames;
      EXPECT_EQ(own.size(), frames * 16000 / static_cast<std::size_t>(rate))
          << rate << " Hz, " << frames;
      if (frames < 50000) continue;
      double signal = 0, error = 0;
      // Away from the ends, where each fades in its own way.
      for (std::size_t i = 200; i + 200 < own.size(); ++i) {
        signal += static_cast<double>(library[i]) * library[i];
        error += static_cast<double>(own[i] - library[i]) * (own[i] - library[i]);
      }
      EXPECT_LT(10 * std::log10(error / signal), -45) << rate << " Hz";
    }
  }
}

TEST(Resampler, LowPassDesignedForTheCommonRatesOnly) {
  struct Case {
    int rate;
    int up;
    int down;
  };
  const Case cases[] = {{22050, 320, 441}, {44100, 160, 441}, {48000, 1, 3},   {32000, 1, 2},
                        {96000, 1, 6},     {11025, 0, 0},     {16000, 0, 0},   {8000, 0, 0},
                        {44101, 0, 0},     {24000, 2, 3},     {88200, 80, 441}};
  for (const Case& c : cases) {
    const PolyphaseLowPass f = DesignLowPass(c.rate);
    if (c.up == 0) {
      EXPECT_TRUE(f.taps.empty()) << c.rate;
      continue;
    }
    EXPECT_EQ(f.up, c.up) << c.rate;
    EXPECT_EQ(f.down, c.down) << c.rate;
    ASSERT_EQ(f.taps.size(), static_cast<std::size_t>(f.up * f.width));
    EXPECT_EQ(f.width % 8, 0);
    EXPECT_GE(f.width, 2 * f.halfTaps);
    for (int p = 0; p < f.up; ++p) {
      const float* row = f.taps.data() + p * f.width;
      EXPECT_NEAR(std::accumulate(row, row + f.width, 0.0), 1.0, 1e-5) << c.rate << " row " << p;
      for (int j = 2 * f.halfTaps; j < f.width; ++j) EXPECT_EQ(row[j], 0.0f);
    }
  }
}
