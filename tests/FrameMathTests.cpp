#include <gtest/gtest.h>

#include "frameMath.h"

TEST(FrameMath, FrameCountUsesTheSinglePrecisionDuration) {
  struct Case {
    std::uint32_t sampleFrames;
    std::uint32_t rate;
    float fps;
    std::int64_t frames;
  };
  const Case cases[] = {
      {441000, 44100, 24.0f, 240}, {441000, 44100, 25.0f, 250},   {441000, 44100, 29.97f, 299},
      {145530, 44100, 10.0f, 32},  // 3.3 s: the float just below 3.3
      {33, 10, 10.0f, 32},         // 3.3 s at any rate
      {44100, 44100, 0.5f, 0},     {100, 0, 25.0f, -1},           {44100, 44100, 0.0f, -1},
      {44100, 44100, -25.0f, -1},  {44100, 44100, 1.0f / 60, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameCountOf(c.sampleFrames, c.rate, c.fps), c.frames)
        << c.sampleFrames << " " << c.fps;
  }
}

TEST(FrameMath, SamplesPerPixel) {
  EXPECT_EQ(SamplesPerPixelOf(44100, 24.0f), 34u);
  EXPECT_EQ(SamplesPerPixelOf(44100, 25.0f), 32u);
  EXPECT_EQ(SamplesPerPixelOf(44100, 29.97f), 27u);
  EXPECT_EQ(SamplesPerPixelOf(44100, 0.0f), 0u);
}

TEST(FrameMath, EachFrameOfTheWaveStripShowsItsOwnSamples) {
  // Frame k's 270 sub-columns start exactly at its first sample frame.
  for (std::int64_t k : {0, 1, 10, 1000, 12345}) {
    EXPECT_EQ(WaveSampleFrame(k, 0, 44100, 25.0f), k * 1764) << k;
    EXPECT_LT(WaveSampleFrame(k, 269, 44100, 25.0f), (k + 1) * 1764) << k;
  }
  EXPECT_EQ(WaveSampleFrame(3, 135, 48000, 24.0f), 3 * 2000 + 1000);
}

TEST(FrameMath, TimeLabels) {
  struct Case {
    int frame;
    float fps;
    const char* label;
  };
  for (const Case& c : {Case{0, 25, "0.0000"}, Case{1, 25, "0.0400"}, Case{25, 25, "1.0000"},
                        Case{250, 25, "10.000"}, Case{2500, 25, "100.00"},
                        Case{12345, 25, "493.79"}, Case{9, 25, "0.3600"}, Case{12, 24, "0.5000"},
                        Case{30, 30, "1.0000"}, Case{1, 10, "0.1000"}}) {
    EXPECT_EQ(FrameTimeLabel(c.frame, c.fps), c.label) << c.frame << " at " << c.fps;
  }
}

TEST(FrameMath, PlayFrame) {
  EXPECT_EQ(PlayFrameAt(0.5, 24.0f, 100), 112);
  EXPECT_EQ(PlayFrameAt(0.0, 24.0f, 7), 7);
  EXPECT_EQ(PlayFrameAt(11.0 / 24 - 1e-9, 24.0f, 10), 20);
}
