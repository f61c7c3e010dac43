#include <gtest/gtest.h>

#include <cstring>

#include "commandIds.h"
#include "windowFixture.h"

namespace {

const std::filesystem::path kSample = std::filesystem::path(PELKO_SHARE_DIR) / "sample";

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

}  // namespace

TEST(Sample, RecordingIsAShortCanonicalSixteenBitMonoWave) {
  const std::string wav = ReadFile((kSample / "hello.wav").string());
  ASSERT_GT(wav.size(), 44u);
  EXPECT_LT(wav.size(), 300u * 1024);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(wav, 16), 16u);
  EXPECT_EQ(Le16(wav, 20), 1u);  // PCM
  EXPECT_EQ(Le16(wav, 22), 1u);  // mono
  const std::uint32_t rate = Le32(wav, 24);
  EXPECT_EQ(Le32(wav, 28), rate * 2);
  EXPECT_EQ(Le16(wav, 32), 2u);
  EXPECT_EQ(Le16(wav, 34), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
  const double seconds = (wav.size() - 44) / 2.0 / rate;
  EXPECT_GT(seconds, 2.0);
  EXPECT_LT(seconds, 6.0);
  int loudest = 0;
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2)
    loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(Le16(wav, at))));
  EXPECT_GT(loudest, 8000) << "speech, not silence";
}

using SampleTest = WindowTest;

TEST_F(SampleTest, OpensFromTheWorkingFolderAndSavesAsTheSameFile) {
  // Laid out as the launcher lays out the user's folder.
  UseShippedPhonemes();
  std::filesystem::copy(kSample, folder / "sample");
  Start();
  seam.Clear();
  seam.files.push_back("sample/hello.txt");
  window->HandleCommand(cmdOpen, 0, C_Button);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{" Loading the wav file\n make take a while!"});
  EXPECT_EQ(window->GetTitle(), "hello.txt");
  EXPECT_EQ(SheetState.frameCount, 91);
  EXPECT_EQ(SheetState.fps, 24.0f);
  EXPECT_EQ(sheet().track.KeyCount(), 26);
  EXPECT_EQ(window->GetString(cmdStatusLabel), "   Wave: hello.wav      Frames:91  FPS: 24.00");
  seam.files.push_back(folder / "copy.txt");
  window->HandleCommand(cmdSaveAs, 0, C_Button);
  EXPECT_EQ(ReadFile(folder / "copy.txt"), ReadFile((kSample / "hello.txt").string()));
}
