#include "Pcm16WaveFile.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "pcm16Conversion.h"

Pcm16WaveFile::~Pcm16WaveFile() {
  Abandon();
}

int Pcm16WaveFile::Begin(const std::string& target, int copyChannels, std::uint32_t rate) {
  Abandon();
  std::random_device random;
  path = target;
  temporary = target + ".tmp" + std::to_string(random()) + "~";
  channels = copyChannels;
  sampleRate = rate;
  dataBytes = 0;
  out.open(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    temporary.clear();
    return 1;
  }
  // The header's sizes are known only at the end.
  const auto header = CanonicalWaveHeader(channels, sampleRate, 0);
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  return out ? 0 : 1;
}

int Pcm16WaveFile::Append(const std::int16_t* samples, std::size_t count) {
  if (temporary.empty()) return 1;
  if (dataBytes + 2 * count > kMaxCanonicalDataBytes) return 1;
  bytes.resize(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<char>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(v >> 8);
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  dataBytes += 2 * count;
  return out ? 0 : 1;
}

int Pcm16WaveFile::Commit() {
  if (temporary.empty()) return 1;
  const auto header =
      CanonicalWaveHeader(channels, sampleRate, static_cast<std::uint32_t>(dataBytes));
  out.seekp(0);
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  out.flush();
  const bool written = static_cast<bool>(out);
  out.close();
  std::error_code error;
  if (written) std::filesystem::rename(temporary, path, error);
  if (!written || error) {
    Abandon();
    return 1;
  }
  temporary.clear();
  return 0;
}

void Pcm16WaveFile::Abandon() {
  if (out.is_open()) out.close();
  if (temporary.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  temporary.clear();
}
