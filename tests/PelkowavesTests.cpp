#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>

#include "Pelkowaves.h"
#include "testFiles.h"

namespace {

class ClipTest : public ::testing::Test {
 protected:
  // Loads `bytes` and gives Load's result; `check` receives the summed header code.
  int LoadBytes(const std::string& bytes, int* check = nullptr) {
    const std::string path = dir / "clip.wav";
    WriteFile(path, bytes);
    const int result = clip.Load(path);
    if (check != nullptr) *check = clip.CheckHeader();
    return result;
  }
  TempDir dir;
  Pelkowaves clip;
};

// A canonical header whose fmt chunk is followed by `extra` before the data chunk.
std::string WithChunkBeforeData(const std::string& extra, std::uint32_t fmtSize) {
  WavSpec wav;
  wav.samples = Pcm16(10);
  std::string bytes = WavBytes(wav);
  bytes.insert(36, extra);
  const std::uint32_t riff = static_cast<std::uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<char>((fmtSize >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

TEST_F(ClipTest, HeaderLayouts) {
  struct Case {
    const char* name;
    std::string bytes;
    int load;
    int check;
  };
  WavSpec canonical;
  canonical.samples = Pcm16(100);
  auto with = [&](auto change) {
    WavSpec s = canonical;
    change(s);
    return WavBytes(s);
  };
  const std::vector<Case> cases = {
      {"canonical", WavBytes(canonical), 0, 0},
      {"44 zero bytes", std::string(44, '\0'), 1, 254},
      {"short file", std::string("RIFF"), 1, 252},
      {"18-byte fmt chunk", WithChunkBeforeData(std::string(2, '\0'), 18), 1, 16 + 64},
      {"list chunk before data", WithChunkBeforeData(std::string("LIST\4\0\0\0abcd", 12), 16), 1,
       16 + 64},
      {"chunk after data, counted", with([](WavSpec& s) {
         s.trailing = std::string("junk\4\0\0\0abcd", 12);
         s.riffSize = static_cast<std::uint32_t>(s.samples.size() + 36 + 12);
       }),
       1, 64},
      {"odd data size, pad byte counted", with([](WavSpec& s) {
         s.samples.resize(201);
         s.trailing = std::string(1, '\0');
         s.riffSize = 201 + 36 + 1;
       }),
       1, 64},
      {"odd data size, pad byte not counted", with([](WavSpec& s) {
         s.samples.resize(201);
         s.trailing = std::string(1, '\0');
       }),
       0, 0},
      {"trailing bytes not counted", with([](WavSpec& s) { s.trailing = "trailing"; }), 0, 0},
      {"format 3", with([](WavSpec& s) { s.formatTag = 3; }), 1, 32},
      {"24-bit", with([](WavSpec& s) { s.bitsPerSample = 24; }), 1, 128},
      {"4 channels", with([](WavSpec& s) { s.channels = 4; }), 1, 256},
      {"0 channels", with([](WavSpec& s) {
         s.channels = 0;
         s.blockAlign = 2;
       }),
       1, 0},
      {"rifx", with([](WavSpec& s) { s.riff = "RIFX"; }), 1, 2},
      {"zero byte in an id", with([](WavSpec& s) { s.wave = std::string("WAV\0", 4); }), 1, 4},
      {"every check but the size", with([](WavSpec& s) {
         s.riff = "riff";
         s.wave = "wave";
         s.fmt = "FMT ";
         s.data = "DATA";
         s.formatTag = 2;
         s.bitsPerSample = 12;
         s.channels = 3;
       }),
       1, 2 + 4 + 8 + 16 + 32 + 128 + 256},
  };
  for (const Case& c : cases) {
    int check = -1;
    EXPECT_EQ(LoadBytes(c.bytes, &check), c.load) << c.name;
    EXPECT_EQ(check, c.check) << c.name;
  }
}

TEST_F(ClipTest, FileThatCannotBeOpenedFails) {
  EXPECT_EQ(clip.Load(dir / "absent.wav"), 1);
}

TEST_F(ClipTest, HeaderFieldsAreLittleEndian) {
  WavSpec wav;
  wav.channels = 2;
  wav.sampleRate = 0x00012345;
  wav.samples = Pcm16(8);
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  EXPECT_EQ(clip.sampleRate, 0x12345u);
  EXPECT_EQ(clip.channels, 2);
  EXPECT_EQ(clip.blockAlign, 4);
  EXPECT_EQ(clip.avgBytesPerSec, 0x12345u * 4);
  EXPECT_EQ(clip.dataSize, 16u);
  EXPECT_EQ(clip.fmtSize, 16u);
  EXPECT_STREQ(clip.riffId, "RIFF");
  EXPECT_STREQ(clip.dataId, "data");
  EXPECT_EQ(clip.DataLength(), 16u);
}

TEST_F(ClipTest, EightBitSampleValues) {
  WavSpec wav;
  wav.bitsPerSample = 8;
  wav.samples = {0, 128, 255, 129};
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  EXPECT_EQ(clip.GetSample(0), -340);
  EXPECT_EQ(clip.GetSample(1), 0);
  EXPECT_EQ(clip.GetSample(2), 337);
  EXPECT_EQ(clip.GetSample(3), 2);
  EXPECT_EQ(clip.GetSample(4), 0) << "past the data";
  EXPECT_EQ(clip.GetSample(-1), 0);

  wav.channels = 2;
  wav.samples = {0, 255, 255, 255};
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  EXPECT_EQ(clip.GetSample(0), 0);
  EXPECT_EQ(clip.GetSample(1), 337);
}

TEST_F(ClipTest, SixteenBitSampleValues) {
  WavSpec wav;
  wav.samples = Pcm16(4);
  PutSample16(wav.samples, 0, 32767);
  PutSample16(wav.samples, 1, -32768);
  PutSample16(wav.samples, 2, -1);
  PutSample16(wav.samples, 3, 16384);
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  EXPECT_EQ(clip.GetSample(0), 340);
  EXPECT_EQ(clip.GetSample(1), -340);
  EXPECT_EQ(clip.GetSample(2), 0);
  EXPECT_EQ(clip.GetSample(3), 170);
  EXPECT_EQ(clip.GetSample(4), 0);

  wav.channels = 2;
  wav.samples = Pcm16(2);
  PutSample16(wav.samples, 0, 1000);
  PutSample16(wav.samples, 1, 3000);
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  EXPECT_EQ(clip.GetSample(0), 2000 * 340 / 32767);
}

TEST_F(ClipTest, DataClaimedBeyondTheFileIsNeverAllocatedOrRead) {
  WavSpec wav;
  wav.dataSize = 4000000000u;
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  EXPECT_EQ(clip.dataSize, 4000000000u);
  EXPECT_EQ(clip.DataLength(), 0u);
  EXPECT_EQ(clip.GetSample(0), 0);
  EXPECT_EQ(clip.GetSample(1999999999), 0);

  wav.samples = Pcm16(10, 500);
  wav.dataSize = 100;
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  EXPECT_EQ(clip.DataLength(), 20u);
  EXPECT_NE(clip.GetSample(9), 0);
  EXPECT_EQ(clip.GetSample(10), 0);
}

TEST_F(ClipTest, RefusedHeaderKeepsTheSamples) {
  WavSpec wav;
  wav.samples = Pcm16(10, 1000);
  ASSERT_EQ(LoadBytes(WavBytes(wav)), 0);
  ASSERT_EQ(LoadBytes(std::string(44, '\0')), 1);
  EXPECT_EQ(clip.DataLength(), 20u);
}

TEST_F(ClipTest, ImplausibleFormatsAreRefused) {
  struct Case {
    const char* name;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    int alignChange;  // added to channels x bits / 8
    int load;
  };
  const Case cases[] = {
      {"1 Hz", 1, 1, 16, 0, 1},
      {"2 Hz", 2, 2, 16, 0, 1},
      {"999 Hz", 1, 999, 8, 0, 1},
      {"1000 Hz", 1, 1000, 8, 0, 0},
      {"768000 Hz", 2, 768000, 16, 0, 0},
      {"768001 Hz", 2, 768001, 16, 0, 1},
      {"4294967295 Hz", 1, 4294967295u, 16, 0, 1},
      {"0 channels", 0, 44100, 16, 2, 1},
      {"minus one channel", 0xFFFF, 44100, 16, 0, 1},
      {"8-bit stereo", 2, 22050, 8, 0, 0},
      {"align one short", 2, 44100, 16, -1, 1},
      {"align one over", 1, 44100, 8, 1, 1},
  };
  for (const Case& c : cases) {
    WavSpec wav;
    wav.channels = c.channels;
    wav.sampleRate = c.rate;
    wav.bitsPerSample = c.bits;
    wav.blockAlign = static_cast<std::uint16_t>(c.channels * c.bits / 8 + c.alignChange);
    wav.samples = Pcm16(64);
    EXPECT_EQ(LoadBytes(WavBytes(wav)), c.load) << c.name;
  }
  // The byte rate is the only field WavBytes derives: set it wrong by hand.
  WavSpec wav;
  wav.samples = Pcm16(64);
  std::string bytes = WavBytes(wav);
  ASSERT_EQ(LoadBytes(bytes), 0);
  bytes[28] = static_cast<char>(bytes[28] + 1);
  EXPECT_EQ(LoadBytes(bytes), 1) << "byte rate not rate x block align";
  EXPECT_EQ(clip.CheckFormat(), WaveImplausible);
}

TEST_F(ClipTest, OnlyRegularFilesAreRead) {
  const std::string fifo = dir / "fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Without a writer, an ordinary open() of the FIFO would never return.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(clip.Load(fifo), 1) << "FIFO";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(clip.Load("/dev/zero"), 1) << "device";
  EXPECT_EQ(clip.Load(dir.path().string()), 1) << "folder";
}

TEST_F(ClipTest, DataHeldIsWhatTheFileHoldsInWholeSampleFrames) {
  struct Case {
    const char* name;
    std::uint16_t channels;
    std::size_t samples;
    std::uint32_t claim;
    std::size_t held;
  };
  const Case cases[] = {
      {"as claimed", 1, 200, 200, 200},
      {"claim of 4 GB, 200 bytes present", 1, 200, 4000000000u, 200},
      {"claim of 4 GB, nothing present", 1, 0, 4000000000u, 0},
      {"half a sample frame present", 2, 202, 4000000000u, 200},
      {"odd claim", 1, 201, 201, 200},
      {"claim below the bytes present", 2, 400, 100, 100},
  };
  for (const Case& c : cases) {
    WavSpec wav;
    wav.channels = c.channels;
    wav.samples.assign(c.samples, 7);
    wav.dataSize = c.claim;
    EXPECT_EQ(LoadBytes(WavBytes(wav)), 0) << c.name;
    EXPECT_EQ(clip.DataLength(), c.held) << c.name;
    EXPECT_EQ(clip.dataSize, c.claim) << c.name;
    Pelkowaves fromMemory;
    const std::string bytes = WavBytes(wav);
    EXPECT_EQ(
        fromMemory.LoadBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
        << c.name;
    EXPECT_EQ(fromMemory.DataLength(), c.held) << c.name;
  }
}

TEST_F(ClipTest, BytesInMemoryLoadAsTheFileDoes) {
  WavSpec wav;
  wav.channels = 2;
  wav.samples = Pcm16(50, 1234);
  PutSample16(wav.samples, 7, -20000);
  const std::string bytes = WavBytes(wav);
  ASSERT_EQ(LoadBytes(bytes), 0);
  Pelkowaves fromMemory;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ASSERT_EQ(fromMemory.LoadBytes(data, bytes.size()), 0);
  ASSERT_EQ(fromMemory.DataLength(), clip.DataLength());
  EXPECT_EQ(std::memcmp(fromMemory.Data(), clip.Data(), clip.DataLength()), 0);
  EXPECT_EQ(fromMemory.GetSample(3), clip.GetSample(3));
  EXPECT_EQ(fromMemory.LoadBytes(data, 10), 1) << "a header cut short";
  EXPECT_EQ(fromMemory.LoadBytes(nullptr, 0), 1);
  EXPECT_EQ(fromMemory.DataLength(), clip.DataLength()) << "a refusal keeps the samples";
}
