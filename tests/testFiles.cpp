#include "testFiles.h"

#include <fstream>
#include <random>
#include <sstream>

TempDir::TempDir() {
  std::random_device random;
  dir = std::filesystem::temp_directory_path() / ("pelko-test-" + std::to_string(random()));
  std::filesystem::create_directories(dir);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void AppendLe32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void AppendLe16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

namespace {

void PutId(std::string& s, const std::string& id) {
  s += (id + std::string(4, '\0')).substr(0, 4);
}

}  // namespace

std::string WavBytes(const WavSpec& wav) {
  const std::uint32_t dataSize =
      wav.dataSize.value_or(static_cast<std::uint32_t>(wav.samples.size()));
  const std::uint16_t align =
      wav.blockAlign.value_or(static_cast<std::uint16_t>(wav.channels * wav.bitsPerSample / 8));
  std::string s;
  PutId(s, wav.riff);
  AppendLe32(s, wav.riffSize.value_or(dataSize + 36));
  PutId(s, wav.wave);
  PutId(s, wav.fmt);
  AppendLe32(s, wav.fmtSize);
  AppendLe16(s, wav.formatTag);
  AppendLe16(s, wav.channels);
  AppendLe32(s, wav.sampleRate);
  AppendLe32(s, wav.sampleRate * align);
  AppendLe16(s, align);
  AppendLe16(s, wav.bitsPerSample);
  PutId(s, wav.data);
  AppendLe32(s, dataSize);
  s.append(wav.samples.begin(), wav.samples.end());
  s += wav.trailing;
  return s;
}

std::vector<std::uint8_t> Pcm16(std::uint32_t frames, std::int16_t value) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(frames) * 2);
  for (std::uint32_t i = 0; i < frames; ++i) PutSample16(data, i, value);
  return data;
}

void PutSample16(std::vector<std::uint8_t>& data, std::uint32_t frame, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  data[2 * static_cast<std::size_t>(frame)] = static_cast<std::uint8_t>(v & 0xFF);
  data[2 * static_cast<std::size_t>(frame) + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::string ThreePhonemes() {
  return "3\r\n"
         "r rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\r\n"
         "a AI Open_AI <0.2,0>,<0,0.4>,<0,-1.6>,<0,0.4>,<-0.2,0>\r\n"
         "e E Wide_E <-0.3,0>,<0,0.3>,<0,-0.8>,<0,0.3>,<0.3,0>\r\n";
}
