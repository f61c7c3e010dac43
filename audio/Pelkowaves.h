#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Results of the steps of a load; the header check adds its own codes (2 to 256).
enum WaveResult {
  WaveLoaded = 0,
  WaveUnreadable = 1,    // absent, not a regular file, or refused
  WaveReadFailed = 32,   // the data could not be held or read
  WaveImplausible = 512  // a format no recording has: rate, channels, bits or sizes
};

// A canonical 44-byte-header PCM WAVE recording held whole in memory.
class Pelkowaves {
 public:
  // 0 when the file was read and accepted, 1 otherwise. Only a regular file is read.
  int Load(const std::string& fileName);
  // The same for the bytes of a whole file held in memory.
  int LoadBytes(const std::uint8_t* bytes, std::size_t size);
  // The summed header code: 0 when the ids, tag, sizes, bits and channels are as expected.
  int CheckHeader() const;
  // 0, or WaveImplausible for a rate outside 1,000 to 768,000 Hz, channels other than 1 and 2,
  // bits other than 8 and 16, or a block align or byte rate that does not follow from them.
  int CheckFormat() const;
  // Fills the format fields from 44 raw header bytes.
  void ParseHeader(const std::uint8_t bytes[44]);
  // The data bytes a file of `fileSize` bytes holds for this header: the smaller of the claim
  // and the bytes present, in whole sample frames.
  std::uint64_t HeldLength(std::uint64_t fileSize) const;

  // Waveform value of a sample frame, about -340 to +340; 0 past the data.
  int GetSample(std::int64_t index) const;
  int GetSample8(std::int64_t index) const;
  int GetSample16(std::int64_t index) const;

  // The data held, whole sample frames: never more than the file has, however large dataSize
  // claims to be.
  std::size_t DataLength() const { return length; }
  const std::uint8_t* Data() const { return samples.get(); }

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
  // 0 when the parsed header may be loaded, else its code.
  int Accept() const;
  int ReadFrom(int fd, std::uint64_t fileSize);

  std::unique_ptr<std::uint8_t[]> samples = std::make_unique<std::uint8_t[]>(1);
  std::size_t length = 1;
  std::string fileName;
};
