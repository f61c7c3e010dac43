#include "Pelkowaves.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "regularFile.h"

namespace {

constexpr std::uint32_t kLowestRate = 1000;
constexpr std::uint32_t kHighestRate = 768000;
constexpr std::size_t kHeaderBytes = 44;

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

// Reads up to `size` bytes at `offset`; the count read, or -1 on an error.
std::int64_t ReadAt(int fd, std::uint8_t* into, std::uint64_t size, std::uint64_t offset) {
  std::uint64_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd(fd) {}
  ~FileCloser() {
    if (fd >= 0) close(fd);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd;
};

}  // namespace

int Pelkowaves::Load(const std::string& name) {
  fileName = name;
  const int fd = OpenRegularFile(name);
  if (fd < 0) return WaveUnreadable;
  const FileCloser closer(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) return WaveUnreadable;
  return ReadFrom(fd, static_cast<std::uint64_t>(st.st_size)) == 0 ? WaveLoaded : WaveUnreadable;
}

int Pelkowaves::ReadFrom(int fd, std::uint64_t fileSize) {
  // A short file reads as if padded with zero bytes.
  std::uint8_t bytes[kHeaderBytes] = {};
  if (ReadAt(fd, bytes, kHeaderBytes, 0) < 0) return WaveUnreadable;
  ParseHeader(bytes);
  const int code = Accept();
  if (code != 0) return code;
  const std::uint64_t held = HeldLength(fileSize);
  // Left unfilled: every byte is read into it before it is used.
  std::unique_ptr<std::uint8_t[]> data;
  try {
    data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(held));
  } catch (const std::bad_alloc&) {
    return WaveReadFailed;
  }
  if (ReadAt(fd, data.get(), held, kHeaderBytes) != static_cast<std::int64_t>(held)) {
    return WaveReadFailed;
  }
  samples = std::move(data);
  length = static_cast<std::size_t>(held);
  return 0;
}

int Pelkowaves::LoadBytes(const std::uint8_t* bytes, std::size_t size) {
  std::uint8_t head[kHeaderBytes] = {};
  if (size > 0) std::memcpy(head, bytes, std::min(size, kHeaderBytes));
  ParseHeader(head);
  if (Accept() != 0) return WaveUnreadable;
  const std::uint64_t held = HeldLength(size);
  std::unique_ptr<std::uint8_t[]> data;
  try {
    data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(held));
  } catch (const std::bad_alloc&) {
    return WaveUnreadable;
  }
  if (held > 0) std::memcpy(data.get(), bytes + kHeaderBytes, static_cast<std::size_t>(held));
  samples = std::move(data);
  length = static_cast<std::size_t>(held);
  return WaveLoaded;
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

int Pelkowaves::Accept() const {
  const int check = CheckHeader();
  if (check != 0) return check;
  return CheckFormat();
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

int Pelkowaves::CheckFormat() const {
  if (sampleRate < kLowestRate || sampleRate > kHighestRate) return WaveImplausible;
  if (channels != 1 && channels != 2) return WaveImplausible;
  if (bitsPerSample != 8 && bitsPerSample != 16) return WaveImplausible;
  const std::uint32_t align = static_cast<std::uint32_t>(channels) * bitsPerSample / 8;
  if (blockAlign != static_cast<std::int16_t>(align)) return WaveImplausible;
  if (avgBytesPerSec != sampleRate * align) return WaveImplausible;
  return 0;
}

std::uint64_t Pelkowaves::HeldLength(std::uint64_t fileSize) const {
  const std::uint64_t present = fileSize > kHeaderBytes ? fileSize - kHeaderBytes : 0;
  const std::uint64_t held = std::min<std::uint64_t>(dataSize, present);
  if (blockAlign <= 0) return held;
  const auto align = static_cast<std::uint64_t>(blockAlign);
  return held / align * align;
}

int Pelkowaves::GetSample(std::int64_t index) const {
  if (bitsPerSample == 8) return GetSample8(index);
  if (bitsPerSample == 16) return GetSample16(index);
  return 0;
}

int Pelkowaves::GetSample8(std::int64_t index) const {
  const std::int64_t p = index * blockAlign;
  const std::int64_t needed = channels == 2 ? 2 : 1;
  if (index < 0 || p < 0 || p + needed > static_cast<std::int64_t>(length)) return 0;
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
  if (index < 0 || p < 0 || p + needed > static_cast<std::int64_t>(length)) return 0;
  const auto at = [this](std::int64_t q) {
    return static_cast<int>(static_cast<std::int16_t>(Le16(samples.get() + q)));
  };
  int v = at(p);
  if (channels == 2) v = (at(p) + at(p + 2)) / 2;
  return v * 340 / 32767;
}
