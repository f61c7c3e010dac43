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

TEST(FrameMath, ClipFigures) {
  struct Case {
    std::uint64_t held;
    int align;
    std::uint32_t rate;
    float fps;
    bool usable;
    std::int32_t frames;
    std::uint32_t samplesPerPixel;
    std::uint32_t bytesPerFrame;
  };
  const Case cases[] = {
      {882000, 2, 44100, 25.0f, true, 250, 32, 3528},
      {1764000, 4, 44100, 24.0f, true, 240, 34, 7350},
      {88200, 2, 44100, 25.0f, true, 25, 32, 3528},  // a 4 GB claim holding one second
      {0, 2, 44100, 25.0f, false, 0, 0, 0},          // a 4 GB claim holding nothing
      {3000, 2, 44100, 25.0f, false, 0, 0, 0},       // less than a frame
      {882000, 0, 44100, 25.0f, false, 0, 0, 0},
      {882000, 2, 0, 25.0f, false, 0, 0, 0},
      {882000, 2, 44100, 0.0f, false, 0, 0, 0},
      {std::uint64_t{1} << 33, 2, 44100, 25.0f, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ClipFigures f;
    EXPECT_EQ(ClipFiguresOf(c.held, c.align, c.rate, c.fps, f), c.usable) << c.held;
    EXPECT_EQ(f.frameCount, c.frames) << c.held;
    EXPECT_EQ(f.samplesPerPixel, c.samplesPerPixel) << c.held;
    EXPECT_EQ(f.bytesPerFrame, c.bytesPerFrame) << c.held;
  }
}

TEST(FrameMath, PlayByteRange) {
  struct Case {
    std::int32_t start;
    std::int32_t end;
    std::uint32_t bytesPerFrame;
    int align;
    std::uint64_t held;
    std::uint64_t offset;
    std::uint64_t length;
  };
  const Case cases[] = {
      {1, 3, 3528, 2, 882000, 3528, 7056},
      {0, 250, 3529, 4, 882000, 0, 882000},        // whole sample frames, clamped to the data
      {1, 2, 3, 4, 100, 0, 4},                     // the offset rounds down to a sample frame
      {240, 260, 3528, 2, 882000, 846720, 35280},  // past the end: cut at the data
      {300, 320, 3528, 2, 882000, 882000, 0},
      {5, 2, 3528, 2, 882000, 17640, 0},
      {-5, 2, 3528, 2, 882000, 0, 7056},
      {2147483647, -2147483647 - 1, 4294967295u, 0, 101, 101, 0},
      {-2147483647 - 1, 2147483647, 4294967295u, 3, 101, 0, 99},
  };
  for (const Case& c : cases) {
    const ByteRange r = PlayByteRange(c.start, c.end, c.bytesPerFrame, c.align, c.held);
    EXPECT_EQ(r.offset, c.offset) << c.start << " " << c.end;
    EXPECT_EQ(r.length, c.length) << c.start << " " << c.end;
  }
}
