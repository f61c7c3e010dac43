#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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
  const std::string played = ReadFile(file);
  ASSERT_GE(played.size(), sound.size() + 2);
  EXPECT_EQ(played.substr(0, sound.size()), std::string(sound.begin(), sound.end()));
  EXPECT_EQ(played.substr(sound.size()), std::string(played.size() - sound.size(), '\0'));
}
