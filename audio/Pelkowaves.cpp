#include "Pelkowaves.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void CopyId(char (&id)[5], const std::uint8_t* p) {
  std::memcpy(id, p, 4);
  id[4] = '\0';
}

// An id with a zero byte among its four characters compares as shorter and fails.
bool IdIs(const char (&id)[5], const char* expected) {
  return std::strcmp(id, expected) == 0;
}

}  // namespace

int Pelkowaves::Load(const std::string& name) {
  fileName = name;
  return ReadHeader() == 0 ? 0 : 1;
}

void Pelkowaves::ParseHeader(const std::uint8_t bytes[44]) {
  std::memcpy(header, bytes, 44);
  CopyId(riffId, header + 0);
  riffSize = Le32(header + 4);
  CopyId(waveId, header + 8);
  CopyId(fmtId, header + 12);
  fmtSize = Le32(header + 16);
  formatTag = Le16(header + 20);
  channels = static_cast<std::int16_t>(Le16(header + 22));
  sampleRate = Le32(header + 24);
  avgBytesPerSec = Le32(header + 28);
  blockAlign = static_cast<std::int16_t>(Le16(header + 32));
  bitsPerSample = Le16(header + 34);
  CopyId(dataId, header + 36);
  dataSize = Le32(header + 40);
}

int Pelkowaves::ReadHeader() {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return 1;
  // A short file reads as if padded with zero bytes.
  std::uint8_t bytes[44] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  in.close();
  ParseHeader(bytes);
  const int check = CheckHeader();
  if (check != 0) return check;
  return ReadSamples();
}

int Pelkowaves::CheckHeader() const {
  int code = 0;
  if (!IdIs(riffId, "RIFF")) code += 2;
  if (!IdIs(waveId, "WAVE")) code += 4;
  if (!IdIs(fmtId, "fmt ")) code += 8;
  if (!IdIs(dataId, "data")) code += 16;
  if (formatTag != 1) code += 32;
  if (riffSize - 36u != dataSize) code += 64;
  if (bitsPerSample != 8 && bitsPerSample != 16) code += 128;
  if (channels > 2) code += 256;
  return code;
}

int Pelkowaves::ReadSamples() {
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) return 32;
  const std::streamoff fileSize = in.tellg();
  const std::uint64_t present = fileSize > 44 ? static_cast<std::uint64_t>(fileSize - 44) : 0;
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(dataSize, present));
  std::vector<std::uint8_t> data;
  try {
    data.resize(length);
  } catch (const std::bad_alloc&) {
    return 32;
  }
  in.seekg(44);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(length));
  if (in.gcount() != static_cast<std::streamsize>(length)) return 32;
  samples = std::move(data);
  return 0;
}

int Pelkowaves::GetSample(std::int64_t index) const {
  if (bitsPerSample == 8) return GetSample8(index);
  if (bitsPerSample == 16) return GetSample16(index);
  return 0;
}

int Pelkowaves::GetSample8(std::int64_t index) const {
  const std::int64_t p = index * blockAlign;
  const std::int64_t needed = channels == 2 ? 2 : 1;
  if (index < 0 || p < 0 || p + needed > static_cast<std::int64_t>(samples.size())) return 0;
  const auto at = [this](std::int64_t q) {
    return static_cast<int>(samples[static_cast<std::size_t>(q)]) - 128;
  };
  int v = at(p);
  if (channels == 2) v = (v + at(p + 1)) / 2;
  return v * 340 / 128;
}

int Pelkowaves::GetSample16(std::int64_t index) const {
  const std::int64_t p = index * blockAlign;
  const std::int64_t needed = channels == 2 ? 4 : 2;
  if (index < 0 || p < 0 || p + needed > static_cast<std::int64_t>(samples.size())) return 0;
  const auto at = [this](std::int64_t q) {
    return static_cast<int>(static_cast<std::int16_t>(Le16(samples.data() + q)));
  };
  int v = at(p);
  if (channels == 2) v = (at(p) + at(p + 2)) / 2;
  return v * 340 / 32767;
}
