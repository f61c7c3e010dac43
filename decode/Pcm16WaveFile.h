#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A canonical 16-bit PCM WAVE file written through a temporary file beside its path: it appears
// whole at Commit, or not at all.
class Pcm16WaveFile {
 public:
  Pcm16WaveFile() = default;
  ~Pcm16WaveFile();
  Pcm16WaveFile(const Pcm16WaveFile&) = delete;
  Pcm16WaveFile& operator=(const Pcm16WaveFile&) = delete;

  // 0, or 1 when the temporary file cannot be created.
  int Begin(const std::string& path, int channels, std::uint32_t sampleRate);
  // 0, or 1 when the bytes cannot be written or the data outgrows a canonical header.
  int Append(const std::int16_t* samples, std::size_t count);
  // Writes the header and renames the file into place: 0, or 1 (nothing is then left).
  int Commit();
  // Removes the temporary file.
  void Abandon();

 private:
  std::string path;
  std::string temporary;
  std::ofstream out;
  int channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint64_t dataBytes = 0;
  std::vector<char> bytes;
};
