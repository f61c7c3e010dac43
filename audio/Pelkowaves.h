#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A canonical 44-byte-header PCM WAVE recording held whole in memory.
class Pelkowaves {
 public:
  // 0 when the file was read and accepted, 1 otherwise.
  int Load(const std::string& fileName);
  // The steps of Load; non-zero results are the codes of CheckHeader or 1 / 32.
  int ReadHeader();
  int CheckHeader() const;
  int ReadSamples();
  // Fills the format fields from 44 raw header bytes.
  void ParseHeader(const std::uint8_t bytes[44]);

  // Waveform value of a sample frame, about -340 to +340; 0 past the data.
  int GetSample(std::int64_t index) const;
  int GetSample8(std::int64_t index) const;
  int GetSample16(std::int64_t index) const;

  std::size_t DataLength() const { return samples.size(); }
  const std::uint8_t* Data() const { return samples.data(); }

  char riffId[5] = {};
  std::uint32_t riffSize = 0;
  char waveId[5] = {};
  char fmtId[5] = {};
  std::uint32_t fmtSize = 0;
  std::uint16_t formatTag = 0;
  std::int16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::int16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  char dataId[5] = {};
  std::uint32_t dataSize = 0;
  std::uint8_t header[44] = {};

 private:
  // The data held: never more than the file has, however large dataSize claims to be.
  std::vector<std::uint8_t> samples = std::vector<std::uint8_t>(1, 0);
  std::string fileName;
};
