#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SheetState.h"
#include "WavCanvasPane.h"
#include "testFiles.h"

namespace {

class SheetClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SheetState = SheetStateRecord{};
    WriteFile(dir / "Phonem.txt", ThreePhonemes());
    ASSERT_EQ(sheet.LoadPhonemeFile(dir / "Phonem.txt"), 0);
  }
  void TearDown() override { SheetState = SheetStateRecord{}; }

  std::string Wave(const std::string& name, std::uint32_t frames, std::uint32_t rate = 44100,
                   std::int16_t value = 0) {
    WavSpec wav;
    wav.sampleRate = rate;
    wav.samples = Pcm16(frames, value);
    WriteFile(dir / name, WavBytes(wav));
    return dir / name;
  }

  // Loads a wave of `frames` sample frames as the project's recording.
  std::string Recording(const std::string& name, std::uint32_t frames) {
    const std::string wave = Wave(name, frames);
    EXPECT_EQ(sheet.LoadWave(wave), 0);
    sheet.waveFileName = wave;
    return wave;
  }

  TempDir dir;
  WavCanvasPane sheet;
};

}  // namespace

TEST_F(SheetClipTest, PerFrameFigures) {
  struct Case {
    float fps;
    std::uint32_t sampleFrames;
    int frames;
    std::uint32_t samplesPerPixel;
    std::uint32_t bytesPerFrame;
  };
  for (const Case& c : {Case{24, 441000, 240, 34, 3675}, Case{25, 441000, 250, 32, 3528},
                        Case{29.97f, 441000, 299, 27, 2949}, Case{10, 145530, 32, 81, 9095}}) {
    SheetState.fps = c.fps;
    ASSERT_EQ(sheet.LoadWave(Wave("w.wav", c.sampleFrames)), 0) << c.fps;
    EXPECT_EQ(SheetState.frameCount, c.frames) << c.fps;
    EXPECT_EQ(sheet.samplesPerPixel, c.samplesPerPixel) << c.fps;
    EXPECT_EQ(sheet.bytesPerFrame, c.bytesPerFrame) << c.fps;
  }
}

TEST_F(SheetClipTest, PlayBufferStartsAndEndsOnSampleFrames) {
  SheetState.fps = 24;
  ASSERT_EQ(sheet.LoadWave(Wave("w.wav", 441000)), 0);
  const PlayBuffer b = sheet.GetPlayBuffer(1, 3);
  EXPECT_EQ(b.data - sheet.clip.Data(), 3674);
  EXPECT_EQ(b.length, 2u * 3675);
  EXPECT_EQ(sheet.GetFormatTag(), 1);
  EXPECT_EQ(sheet.GetChannels(), 1);
  EXPECT_EQ(sheet.GetSampleRate(), 44100u);
  EXPECT_EQ(sheet.GetAvgBytesPerSec(), 88200u);
  EXPECT_EQ(sheet.GetBlockAlign(), 2);
  EXPECT_EQ(sheet.GetBitsPerSample(), 16);
  // Past the end of the data the range stops at the data.
  const PlayBuffer tail = sheet.GetPlayBuffer(230, 250);
  EXPECT_EQ(static_cast<std::size_t>(tail.data - sheet.clip.Data()) + tail.length, 882000u);
  EXPECT_EQ(sheet.GetPlayBuffer(300, 320).length, 0u);
  EXPECT_EQ(sheet.GetPlayBuffer(5, 2).length, 0u);
}

TEST_F(SheetClipTest, UnusableFilesAndRatesAreRefused) {
  struct Case {
    const char* name;
    float fps;
    WavSpec wav;
  };
  WavSpec good;
  good.samples = Pcm16(44100);
  WavSpec noAlign = good;
  noAlign.blockAlign = 0;
  WavSpec noRate = good;
  noRate.sampleRate = 0;
  WavSpec tiny = good;
  tiny.samples = Pcm16(100);
  for (const Case& c : {Case{"block align 0", 25, noAlign}, Case{"sample rate 0", 25, noRate},
                        Case{"shorter than a frame", 25, tiny}, Case{"fps 0", 0, good},
                        Case{"negative fps", -25, good}, Case{"fps below 1/54", 0.01f, good}}) {
    SheetState.fps = c.fps;
    WriteFile(dir / "bad.wav", WavBytes(c.wav));
    EXPECT_EQ(sheet.LoadWave(dir / "bad.wav"), 1) << c.name;
  }
  SheetState.fps = 1.0f;
  EXPECT_EQ(sheet.LoadWave(dir / "bad.wav"), 0) << "one frame of one second";
  EXPECT_EQ(SheetState.frameCount, 1);
}

TEST_F(SheetClipTest, FramesDescribeTheDataTheFileHolds) {
  SheetState.fps = 25.0f;
  WavSpec wav;
  wav.samples = Pcm16(44100, 300);
  wav.dataSize = 4000000000u;
  WriteFile(dir / "claim.wav", WavBytes(wav));
  ASSERT_EQ(sheet.LoadWave(dir / "claim.wav"), 0);
  EXPECT_EQ(SheetState.frameCount, 25) << "one second held, not 4 GB claimed";
  EXPECT_EQ(sheet.bytesPerFrame, 3528u);
  EXPECT_EQ(sheet.GetPlayBuffer(0, 25).length, 88200u);
  EXPECT_EQ(sheet.GetPlayBuffer(20, 1000).length, 5u * 3528u);
  wav.samples.clear();
  WriteFile(dir / "empty.wav", WavBytes(wav));
  EXPECT_EQ(sheet.LoadWave(dir / "empty.wav"), 1) << "44 bytes claiming 4 GB";
  EXPECT_EQ(SheetState.frameCount, 25);
}

TEST_F(SheetClipTest, FailedLoadKeepsThePreviousClipWhole) {
  ASSERT_EQ(sheet.LoadWave(Wave("good.wav", 44100, 44100, 1000)), 0);
  const int frames = SheetState.frameCount;
  const std::uint32_t spp = sheet.samplesPerPixel;
  const std::uint32_t bpf = sheet.bytesPerFrame;
  WavSpec refused;
  refused.sampleRate = 8000;
  refused.bitsPerSample = 24;
  refused.samples = Pcm16(9000);
  WriteFile(dir / "refused.wav", WavBytes(refused));
  EXPECT_EQ(sheet.LoadWave(dir / "refused.wav"), 1);
  EXPECT_EQ(sheet.LoadWave(dir / "absent.wav"), 1);
  EXPECT_EQ(SheetState.frameCount, frames);
  EXPECT_EQ(sheet.samplesPerPixel, spp);
  EXPECT_EQ(sheet.bytesPerFrame, bpf);
  EXPECT_EQ(sheet.GetSampleRate(), 44100u);
  EXPECT_EQ(sheet.GetBitsPerSample(), 16);
  EXPECT_EQ(sheet.clip.DataLength(), 88200u);
  EXPECT_NE(sheet.clip.GetSample(100), 0);
}

TEST_F(SheetClipTest, FailedProjectReadLeavesTheOpenProjectAsItWas) {
  const std::string wave = Recording("talk.wav", 88200);
  SheetState.cursorCell = 3;
  ASSERT_EQ(sheet.EditCursorPhoneme(1, editSet), 0);
  ASSERT_EQ(sheet.WriteProjectFile(dir / "good.txt"), 0);
  const std::string header = "\"" + wave + "\",\r\n30.000000,\"Fps\",\r\n";
  // A FIFO as the wave would block the reader in open() without a writer.
  ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  const auto quoted = [](const std::string& name) { return '"' + name + "\",\r\n30,\"Fps\",\r\n"; };
  const std::vector<std::pair<std::string, int>> broken = {
      {quoted(dir / "gone.wav"), 8},
      {quoted(dir / "fifo.wav"), 8},
      {quoted(dir.path().string()), 8},
      {"\"" + wave + "\",\r\nfast\r\n", 3},
      {header + "61,\"Frames\",\r\n", 6},
      {header + "60,\"Frames\",\r\n9,\"Phonemes\",\r\n", 7},
      {header + "60,\"Frames\",\r\n3,\"Phonemes\",\r\n2,\"KeyFrames\",\r\n1,0,\r\n", 4},
  };
  for (const auto& [text, code] : broken) {
    WriteFile(dir / "broken.txt", text);
    EXPECT_EQ(sheet.ReadProjectFile(dir / "broken.txt"), code) << text;
    EXPECT_EQ(sheet.waveFileName, wave);
    EXPECT_EQ(SheetState.fps, 25.0f);
    EXPECT_EQ(SheetState.frameCount, 50);
    EXPECT_EQ(sheet.GetSampleRate(), 44100u);
    ASSERT_EQ(sheet.track.KeyCount(), 1);
    EXPECT_EQ(sheet.track.KeyFrameAt(0), 3);
  }
  // The same project at 30 fps reads while the program is at 25.
  WriteFile(dir / "thirty.txt",
            header + "60,\"Frames\",\r\n3,\"Phonemes\",\r\n1,\"KeyFrames\",\r\n7,2,\r\n");
  ASSERT_EQ(sheet.ReadProjectFile(dir / "thirty.txt"), 0);
  EXPECT_EQ(SheetState.fps, 30.0f);
  EXPECT_EQ(SheetState.frameCount, 60);
  EXPECT_EQ(sheet.track.KeyFrameAt(0), 7);
}

TEST_F(SheetClipTest, UnreadableWaveNameIsWrittenIntoTheSheet) {
  WriteFile(dir / "p.txt", "\"gone.wav\",\r\n25,\"Fps\",\r\n");
  const auto blackInStrip = [this] {
    int n = 0;
    for (int y = 30 - sheet.TextHeight(); y < 30; ++y) {
      for (int x = 10; x < 10 + sheet.TextWidth("gone.wav"); ++x) n += sheet.PixelAt(x, y) == 0;
    }
    return n;
  };
  EXPECT_EQ(blackInStrip(), 0);
  EXPECT_EQ(sheet.ReadProjectFile(dir / "p.txt"), 8);
  EXPECT_GT(blackInStrip(), 10);
}

TEST_F(SheetClipTest, SavedEditsWithoutScrollingAreInTheFile) {
  Recording("talk.wav", 88200);
  SheetState.cursorCell = 4;
  ASSERT_EQ(sheet.EditCursorPhoneme(2, editSet), 0);
  ASSERT_EQ(sheet.WriteProjectFile(dir / "p.txt"), 0);
  EXPECT_NE(ReadFile(dir / "p.txt").find("1,\"KeyFrames\",\r\n4,2,\"Wide_E\",\r\n"),
            std::string::npos);
}
