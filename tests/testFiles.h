#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return dir; }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }

 private:
  std::filesystem::path dir;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Appends `v` little-endian, as RIFF files hold their numbers.
void AppendLe32(std::string& s, std::uint32_t v);
void AppendLe16(std::string& s, std::uint16_t v);

// A canonical 44-byte-header WAVE file; every header field can be set wrong on purpose.
struct WavSpec {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  std::string fmt = "fmt ";
  std::string data = "data";
  std::uint32_t fmtSize = 16;
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 44100;
  std::uint16_t bitsPerSample = 16;
  std::optional<std::uint16_t> blockAlign;  // default channels * bits / 8
  std::optional<std::uint32_t> riffSize;    // default dataSize + 36
  std::optional<std::uint32_t> dataSize;    // default samples.size()
  std::vector<std::uint8_t> samples;
  std::string trailing;  // bytes after the data chunk
};

std::string WavBytes(const WavSpec& wav);

// 16-bit mono samples: `frames` sample frames, all `value`, with optional clicks.
std::vector<std::uint8_t> Pcm16(std::uint32_t frames, std::int16_t value = 0);
void PutSample16(std::vector<std::uint8_t>& data, std::uint32_t frame, std::int16_t value);

// A short phoneme file with keys r, a, e (indices 0, 1, 2).
std::string ThreePhonemes();
