#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "HiResClock.h"
#include "SdlWaveOut.h"
#include "testFiles.h"

namespace {

WaveFormat Mono16() {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = 1;
  f.samplesPerSec = 44100;
  f.avgBytesPerSec = 88200;
  f.blockAlign = 2;
  f.bitsPerSample = 16;
  return f;
}

}  // namespace

TEST(SdlWaveOut, StepsOnAClosedDeviceFail) {
  SdlWaveOut out;
  WaveHeader header;
  EXPECT_EQ(out.Prepare(header), waveErrorNotOpen);
  EXPECT_EQ(out.Write(header), waveErrorNotOpen);
  EXPECT_EQ(out.Pause(), waveErrorNotOpen);
  EXPECT_EQ(out.Reset(), waveErrorNotOpen);
  EXPECT_EQ(out.Unprepare(header), waveErrorNotOpen);
  EXPECT_EQ(out.Close(), waveErrorNotOpen);
  EXPECT_FALSE(out.ErrorText(waveErrorNotOpen).empty());
}

TEST(SdlWaveOut, RefusesFormatsItCannotPlay) {
  SdlWaveOut out;
  for (auto change :
       {+[](WaveFormat& f) { f.formatTag = 3; }, +[](WaveFormat& f) { f.bitsPerSample = 24; },
        +[](WaveFormat& f) { f.channels = 0; }, +[](WaveFormat& f) { f.samplesPerSec = 0; },
        +[](WaveFormat& f) { f.blockAlign = 3; }}) {
    WaveFormat f = Mono16();
    change(f);
    EXPECT_EQ(out.Query(f), waveErrorBadFormat);
    EXPECT_EQ(out.Open(f), waveErrorBadFormat);
  }
}

TEST(SdlWaveOut, TheDiskDriverReceivesExactlyTheBufferThenSilence) {
  TempDir dir;
  const std::string file = dir / "played.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  std::vector<std::uint8_t> sound(6000);
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::uint8_t>(i * 7 + 1);
  {
    SdlWaveOut out;
    ASSERT_EQ(out.Query(Mono16()), waveOk) << out.ErrorText(waveErrorFailed);
    ASSERT_EQ(out.Open(Mono16()), waveOk) << out.ErrorText(waveErrorFailed);
    WaveHeader header{sound.data(), sound.size(), false};
    ASSERT_EQ(out.Prepare(header), waveOk);
    ASSERT_EQ(out.Write(header), waveOk);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.Played() < sound.size() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(out.Played(), sound.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(out.Pause(), waveOk);
    EXPECT_EQ(out.Reset(), waveOk);
    EXPECT_EQ(out.Unprepare(header), waveOk);
    EXPECT_EQ(out.Close(), waveOk);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A paused device still writes silence to the disk driver's file, so a loaded machine may put
  // some before the buffer; the buffer's first byte is not silence.
  const std::string played = ReadFile(file);
  const std::size_t lead = std::min(played.find_first_not_of('\0'), played.size());
  ASSERT_GE(played.size(), lead + sound.size() + 2);
  EXPECT_EQ(played.substr(lead, sound.size()), std::string(sound.begin(), sound.end()));
  EXPECT_EQ(played.substr(lead + sound.size()),
            std::string(played.size() - lead - sound.size(), '\0'));
}

TEST(SdlWaveOut, ThePositionFollowsEachCallOfTheDeviceToTheLastByte) {
  TempDir dir;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir / "played.raw").c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  WaveFormat f = Mono16();
  f.samplesPerSec = 8000;
  f.avgBytesPerSec = 16000;
  std::vector<std::uint8_t> sound(1000, 9);
  std::vector<SdlWaveOut::CallbackRecord> calls(4000);
  {
    SdlWaveOut out;
    out.RecordCallbacks(calls.data(), calls.size());
    WavePosition p;
    EXPECT_EQ(out.GetPosition(p), waveErrorNotOpen);
    ASSERT_EQ(out.Open(f), waveOk) << out.ErrorText(waveErrorFailed);
    EXPECT_EQ(out.BufferBytes(), 128u) << "64 samples at 8 kHz";
    ASSERT_EQ(out.GetPosition(p), waveOk);
    EXPECT_EQ(p.at, 0) << "nothing written yet: nothing to tell";
    WaveHeader header{sound.data(), sound.size(), false};
    ASSERT_EQ(out.Prepare(header), waveOk);
    const std::int64_t written = HiResClock::Now();
    ASSERT_EQ(out.Write(header), waveOk);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_EQ(out.GetPosition(p), waveOk);
    } while (p.heard < sound.size() && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(p.heard, sound.size());
    EXPECT_EQ(p.taken, 0u);
    EXPECT_GE(p.at, written);
    out.Reset();
    out.Unprepare(header);
    out.Close();
    // Each call hands over the bytes after the last call's, a buffer at most.
    const std::size_t n = out.RecordedCallbacks();
    ASSERT_GE(n, 8u);
    std::size_t next = 0;
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(calls[k].offset, next) << k;
      EXPECT_LE(calls[k].bytes, 128u) << k;
      EXPECT_GE(calls[k].at, written) << k;
      if (k > 0) {
        EXPECT_GE(calls[k].at, calls[k - 1].at) << k;
      }
      next += calls[k].bytes;
    }
    EXPECT_EQ(next, sound.size());
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}
