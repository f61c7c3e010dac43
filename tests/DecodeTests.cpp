#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "Pelkowaves.h"
#include "convertCopy.h"
#include "decodeRecording.h"
#include "pcm16Conversion.h"
#include "recordingFixtures.h"
#include "testFiles.h"

namespace {

bool ClipLoads(const std::string& path) {
  Pelkowaves clip;
  return clip.Load(path) == 0;
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sixteen-bit values that reach both ends of the range.
const std::vector<std::int16_t> kPcm16 = {0, 1, -1, 32767, -32768, 1234, -4321, 16384, -16385, 7};

}  // namespace

TEST(Pcm16Conversion, roundsToTheNearestValueWithoutDither) {
  constexpr double lsb = 1.0 / 32768.0;
  const struct {
    double in;
    std::int16_t out;
  } cases[] = {
      {0.0, 0},
      {lsb, 1},
      {-lsb, -1},
      {0.49 * lsb, 0},
      {0.5 * lsb, 1},
      {-0.5 * lsb, -1},
      {1.5 * lsb, 2},
      {1.0, 32767},
      {-1.0, -32768},
      {2.0, 32767},
      {-3.0, -32768},
      {32766.7 * lsb, 32767},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToPcm16(c.in), c.out) << c.in;
}

TEST(Pcm16Conversion, moreThanTwoChannelsMixDownToStereo) {
  const struct {
    std::vector<double> frame;
    std::vector<double> out;
  } cases[] = {
      {{0.5}, {0.5}},
      {{0.5, -0.25}, {0.5, -0.25}},
      {{0.2, 0.4, 0.6}, {0.4, 0.5}},             // centre into both sides
      {{0.1, 0.2, 0.3, 0.5}, {0.3, 1.0 / 3.0}},  // (0.1+0.8)/3, (0.2+0.8)/3
  };
  for (const auto& c : cases) {
    const int channels = static_cast<int>(c.frame.size());
    ASSERT_EQ(CopyChannelCount(channels), static_cast<int>(c.out.size()));
    double out[2] = {};
    MixFrame(c.frame.data(), channels, out);
    for (std::size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-12) << i;
  }
}

TEST(Pcm16Conversion, headerIsTheCanonicalOneTheClipReads) {
  for (const auto& [channels, rate, bytes] :
       {std::tuple{1, 44100u, 200u}, std::tuple{2, 48000u, 8u}, std::tuple{2, 8000u, 0u}}) {
    WavSpec layout;
    layout.channels = static_cast<std::uint16_t>(channels);
    layout.sampleRate = rate;
    layout.dataSize = bytes;
    const auto header = CanonicalWaveHeader(channels, rate, bytes);
    EXPECT_EQ(std::string(header.begin(), header.end()), WavBytes(layout).substr(0, 44));
  }
}

TEST(Pcm16Conversion, copyNameKeepsTheWholeSourceName) {
  EXPECT_EQ(ConvertedCopyName("take.flac"), "take.flac.pelko.wav");
  EXPECT_EQ(ConvertedCopyName("scene.take2.wav"), "scene.take2.wav.pelko.wav");
  EXPECT_EQ(ConvertedCopyName("voice"), "voice.pelko.wav");
}

TEST(DecodeRecording, eachLayoutConvertsIntoACopyTheClipLoads) {
  // 24-bit values around the rounding points of a 16-bit step, and both ends.
  const std::vector<std::int32_t> pcm24 = {0,        0x80,      -0x80,    0x7F,      0x181,
                                           0x7FFFFF, -0x800000, 0x123456, -0x123456, 0x17F};
  const std::vector<float> floats = {
      0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, 0.25f / 32768.0f, 0.75f / 32768.0f, -0.3f, 0.123456f};
  std::vector<std::uint8_t> pcm8 = {128, 0, 255, 129, 127, 1, 200, 50};
  const auto ideal16 = [](const std::vector<std::int16_t>& v) {
    return std::vector<double>(v.begin(), v.end());
  };
  std::vector<double> ideal24;
  for (std::int32_t v : pcm24) ideal24.push_back(std::clamp(v / 256.0, -32768.0, 32767.0));
  const std::vector<std::int32_t> pcm32 = {0,       0x8000,     -0x8000,         0x7FFF,
                                           0x18000, 0x7FFFFFFF, -0x7FFFFFFF - 1, 0x12345678};
  std::vector<double> ideal32;
  for (std::int32_t v : pcm32) ideal32.push_back(std::clamp(v / 65536.0, -32768.0, 32767.0));
  std::vector<double> idealFloat;
  for (float v : floats) idealFloat.push_back(std::clamp(v * 32768.0, -32768.0, 32767.0));
  std::vector<double> ideal8;
  for (std::uint8_t v : pcm8) ideal8.push_back((v - 128) * 256.0);
  const std::string list = InfoListBody();

  struct Case {
    const char* name;
    std::function<bool(const std::string& path)> write;
    int channels;
    std::uint32_t rate;
    std::vector<double> ideal;
    double tolerance;  // 0: sample-exact; 0.5: rounded to the nearest step
  };
  const auto bytesFile = [](std::string bytes) {
    return [bytes](const std::string& path) {
      WriteFile(path, bytes);
      return true;
    };
  };
  const auto factBody = [](std::uint32_t frames) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((frames >> (8 * i)) & 0xFF));
    return s;
  };
  const Case cases[] = {
      {"list-before-data.wav",
       bytesFile(RiffWave(
           {{"fmt ", FmtBody(1, 1, 44100, 16)}, {"LIST", list}, {"data", Int16Bytes(kPcm16)}})),
       1, 44100, ideal16(kPcm16), 0.0},
      {"list-after-data.wav",
       bytesFile(RiffWave(
           {{"fmt ", FmtBody(1, 2, 22050, 16)}, {"data", Int16Bytes(kPcm16)}, {"LIST", list}})),
       2, 22050, ideal16(kPcm16), 0.0},
      {"pcm8-fact.wav",
       bytesFile(RiffWave({{"fmt ", FmtBody(1, 1, 8000, 8)},
                           {"fact", factBody(8)},
                           {"LIST", list},
                           {"data", Uint8Bytes(pcm8)}})),
       1, 8000, ideal8, 0.0},
      {"pcm24.wav",
       bytesFile(RiffWave({{"fmt ", FmtBody(1, 2, 48000, 24)}, {"data", Int24Bytes(pcm24)}})), 2,
       48000, ideal24, 0.5},
      {"float-fact.wav",
       bytesFile(RiffWave({{"fmt ", FmtBody(3, 1, 44100, 32)},
                           {"fact", factBody(10)},
                           {"data", Float32Bytes(floats)}})),
       1, 44100, idealFloat, 0.5},
      {"pcm32-junk-bext.wav",
       bytesFile(RiffWave({{"JUNK", std::string(28, '\0')},
                           {"fmt ", FmtBody(1, 1, 44100, 32)},
                           {"bext", std::string(602, ' ')},
                           {"data", Int32Bytes(pcm32)}})),
       1, 44100, ideal32, 0.5},
      {"wavex16.wav",
       bytesFile(
           RiffWave({{"fmt ", FmtBody(1, 2, 44100, 16, true)}, {"data", Int16Bytes(kPcm16)}})),
       2, 44100, ideal16(kPcm16), 0.0},
      {"wavex24.wav",
       bytesFile(RiffWave({{"fmt ", FmtBody(1, 1, 96000, 24, true)}, {"data", Int24Bytes(pcm24)}})),
       1, 96000, ideal24, 0.5},
      {"take.flac",
       [](const std::string& path) { return WriteEncoded(path, "flac", 2, 44100, kPcm16); }, 2,
       44100, ideal16(kPcm16), 0.0},
      {"take.aiff",
       [](const std::string& path) { return WriteEncoded(path, "aiff", 1, 32000, kPcm16); }, 1,
       32000, ideal16(kPcm16), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const std::string source = folder / c.name;
    ASSERT_TRUE(c.write(source));
    EXPECT_FALSE(ClipLoads(source)) << "the clip itself refuses this layout";
    RecordingInfo info;
    ASSERT_EQ(ProbeRecording(source, info), convertDone);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, static_cast<int>(c.rate));

    const std::string copy = folder / ConvertedCopyName(c.name);
    ASSERT_EQ(ConvertToPcm16Wave(source, copy, nullptr), convertDone);
    Pelkowaves clip;
    ASSERT_EQ(clip.Load(copy), 0);
    EXPECT_EQ(clip.formatTag, 1);
    EXPECT_EQ(clip.bitsPerSample, 16);
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_EQ(clip.sampleRate, c.rate);
    const std::vector<std::int16_t> got = CanonicalSamples(ReadFile(copy));
    ASSERT_EQ(got.size(), c.ideal.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_LE(std::abs(got[i] - c.ideal[i]), c.tolerance) << "sample " << i << " " << got[i];
    EXPECT_EQ(FilesIn(folder.path()),
              (std::vector<std::string>{c.name, ConvertedCopyName(c.name)}));
  }
}

TEST(DecodeRecording, moreThanTwoChannelsBecomeStereo) {
  TempDir folder;
  const std::string source = folder / "three.wav";
  // Left, right, centre: 3000, -1000, 2000 -> (3000+2000)/2, (-1000+2000)/2.
  WriteFile(source, RiffWave({{"fmt ", FmtBody(1, 3, 44100, 16, true)},
                              {"data", Int16Bytes({3000, -1000, 2000, 1, 2, 4})}}));
  const std::string copy = folder / "three.wav.pelko.wav";
  ASSERT_EQ(ConvertToPcm16Wave(source, copy, nullptr), convertDone);
  Pelkowaves clip;
  ASSERT_EQ(clip.Load(copy), 0);
  EXPECT_EQ(clip.channels, 2);
  EXPECT_EQ(CanonicalSamples(ReadFile(copy)), (std::vector<std::int16_t>{2500, 500, 3, 3}));
}

TEST(DecodeRecording, lossyRecordingsKeepTheirRateAndChannels) {
  // Lossy coders may pad or trim a few milliseconds: the length is checked within 5%.
  const struct {
    const char* name;
    const char* format;
    int channels;
    int rate;
  } cases[] = {
      {"take.ogg", "ogg", 2, 22050},
      {"take.opus", "opus", 1, 48000},
      {"take.mp3", "mp3", 2, 44100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const std::string source = folder / c.name;
    std::vector<std::int16_t> tone(static_cast<std::size_t>(c.channels * c.rate));
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<std::int16_t>(
          8000 * std::sin(static_cast<double>(i / static_cast<std::size_t>(c.channels)) * 0.05));
    ASSERT_TRUE(WriteEncoded(source, c.format, c.channels, c.rate, tone));
    const std::string copy = source + ".pelko.wav";
    ASSERT_EQ(ConvertToPcm16Wave(source, copy, nullptr), convertDone);
    Pelkowaves clip;
    ASSERT_EQ(clip.Load(copy), 0);
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_EQ(clip.sampleRate, static_cast<std::uint32_t>(c.rate));
    EXPECT_NEAR(static_cast<double>(clip.dataSize), tone.size() * 2.0, tone.size() * 2.0 * 0.05);
  }
}

TEST(DecodeRecording, filesTheDecoderCannotReadAreRefused) {
  TempDir folder;
  const std::pair<const char*, std::string> cases[] = {
      {"notes.wav", "these are not samples, only words\n"},
      {"empty.wav", ""},
      {"no-frames.wav", RiffWave({{"fmt ", FmtBody(1, 1, 44100, 24)}, {"data", ""}})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string source = folder / name;
    WriteFile(source, bytes);
    RecordingInfo info;
    EXPECT_EQ(ProbeRecording(source, info), convertUnreadable);
    EXPECT_EQ(ConvertToPcm16Wave(source, source + ".pelko.wav", nullptr), convertUnreadable);
    EXPECT_FALSE(std::filesystem::exists(source + ".pelko.wav"));
  }
  // Not there, or no regular file: a FIFO would block the open.
  ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
  for (const char* name : {"missing.flac", "pipe.wav"}) {
    RecordingInfo info;
    EXPECT_EQ(ProbeRecording(folder / name, info), convertUnreadable) << name;
    EXPECT_EQ(ConvertToPcm16Wave(folder / name, folder / "copy.wav", nullptr), convertUnreadable);
  }
}

namespace {

// Three seconds of 24-bit mono with a LIST chunk: many decoder chunks.
std::string LongSource(const TempDir& folder) {
  const std::string source = folder / "long.wav";
  std::vector<std::int32_t> samples(3 * 44100);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int32_t>((i * 2654435761u) % 0x1000000) - 0x800000;
  WriteFile(source, RiffWave({{"fmt ", FmtBody(1, 1, 44100, 24)},
                              {"LIST", InfoListBody()},
                              {"data", Int24Bytes(samples)}}));
  return source;
}

}  // namespace

TEST(DecodeRecording, progressRisesToTheEnd) {
  TempDir folder;
  const std::string source = LongSource(folder);
  std::vector<double> reports;
  ASSERT_EQ(ConvertToPcm16Wave(source, folder / "copy.wav",
                               [&reports](double f) {
                                 reports.push_back(f);
                                 return true;
                               }),
            convertDone);
  ASSERT_GT(reports.size(), 5u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_GT(reports.front(), 0.0);
  EXPECT_DOUBLE_EQ(reports.back(), 1.0);
}

TEST(DecodeRecording, aStoppedConversionLeavesNothingBehind) {
  for (int stopAt : {1, 3}) {
    TempDir folder;
    const std::string source = LongSource(folder);
    int calls = 0;
    EXPECT_EQ(ConvertToPcm16Wave(source, folder / "long.wav.pelko.wav",
                                 [&calls, stopAt](double) { return ++calls < stopAt; }),
              convertStopped);
    EXPECT_EQ(calls, stopAt);
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"long.wav"});
  }
}

TEST(DecodeRecording, aNewCopyReplacesAnOlderOneWhole) {
  TempDir folder;
  const std::string source = folder / "take.wav";
  WriteFile(source, RiffWave({{"fmt ", FmtBody(1, 1, 44100, 16)},
                              {"LIST", InfoListBody()},
                              {"data", Int16Bytes(kPcm16)}}));
  const std::string copy = folder / "take.wav.pelko.wav";
  WriteFile(copy, std::string(5000, 'x'));
  ASSERT_EQ(ConvertToPcm16Wave(source, copy, nullptr), convertDone);
  EXPECT_EQ(CanonicalSamples(ReadFile(copy)), kPcm16);
  EXPECT_EQ(ReadFile(copy).size(), 44 + 2 * kPcm16.size());
}

TEST(DecodeRecording, moreThanACanonicalHeaderCanHoldIsRefused) {
  TempDir folder;
  const std::string source = folder / "endless.flac";
  ASSERT_TRUE(WriteEncoded(source, "flac", 2, 44100, kPcm16));
  // STREAMINFO's 36-bit sample count (the low bits of bytes 21 to 25) claims 2^36 - 1 frames.
  std::string bytes = ReadFile(source);
  ASSERT_EQ(bytes.substr(0, 4), "fLaC");
  bytes[21] = static_cast<char>(bytes[21] | 0x0F);
  for (int i = 22; i < 26; ++i) bytes[static_cast<std::size_t>(i)] = '\xFF';
  WriteFile(source, bytes);
  RecordingInfo info;
  ASSERT_EQ(ProbeRecording(source, info), convertDone);
  ASSERT_GT(info.sampleFrames, std::int64_t{1} << 32);
  EXPECT_EQ(ConvertToPcm16Wave(source, folder / "copy.wav", nullptr), convertTooLong);
  EXPECT_FALSE(std::filesystem::exists(folder / "copy.wav"));
}

TEST(ConvertCopy, foldersInOrderWithoutRepeats) {
  EXPECT_EQ(CopyFolders("/snd/a.flac", {"/proj", "/work", "/start"}),
            (std::vector<std::string>{"/snd", "/proj", "/work", "/start"}));
  EXPECT_EQ(CopyFolders("/snd/a.flac", {"", "/snd"}), std::vector<std::string>{"/snd"});
  EXPECT_EQ(CopyFolders("a.flac", {"/proj", "/proj"}), std::vector<std::string>{"/proj"});
}

TEST(ConvertCopy, aFolderThatCannotTakeTheCopyPassesToTheNext) {
  TempDir folder;
  const std::string source = folder / "take.wav";
  WriteFile(source, RiffWave({{"fmt ", FmtBody(1, 1, 44100, 16)},
                              {"LIST", InfoListBody()},
                              {"data", Int16Bytes(kPcm16)}}));
  // A folder that is not there, and one where the copy's name is taken by a folder.
  std::filesystem::create_directories(folder / "taken/take.wav.pelko.wav");
  std::filesystem::create_directory(folder / "free");
  std::string written;
  EXPECT_EQ(ConvertIntoFirstWritable(
                source, {folder / "missing", folder / "taken", folder / "free"}, nullptr, written),
            convertDone);
  EXPECT_EQ(written, folder / "free/take.wav.pelko.wav");
  EXPECT_EQ(CanonicalSamples(ReadFile(written)), kPcm16);
  EXPECT_EQ(FilesIn(folder / "taken"), std::vector<std::string>{"take.wav.pelko.wav"});

  written.clear();
  EXPECT_EQ(
      ConvertIntoFirstWritable(source, {folder / "missing", folder / "taken"}, nullptr, written),
      convertCannotWrite);
  EXPECT_EQ(written, "");
}
