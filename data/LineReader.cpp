#include "LineReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Small enough to stay in the cache; a longer line grows the buffer past it.
constexpr std::size_t kChunk = 64 * 1024;

// A regular file up to this size is read at once into a buffer of its size.
constexpr std::size_t kMostReadAtOnce = 64 * 1024 * 1024;

}  // namespace

LineReader::LineReader(int fd) : fd(fd) {
  if (fd < 0) {
    atEnd = true;
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::size_t>(info.st_size) <= kMostReadAtOnce)
    sizeLeft = static_cast<std::size_t>(info.st_size);
}

LineReader::LineReader(std::string_view text) : text(text), atEnd(true) {}

LineReader::~LineReader() {
  if (fd >= 0) close(fd);
}

bool LineReader::Fill() {
  if (atEnd) return false;
  // Keep the unread part at the front, then read behind it.
  const std::size_t kept = text.size();
  // The rest of a regular file at once, and one byte more to meet its end.
  const std::size_t chunk = std::max(kChunk, sizeLeft + 1);
  if (bufferSize < kept + chunk) {
    // Left uninitialised: every byte used is read into it first.
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(kept + chunk);
    if (kept > 0) std::memcpy(larger.get(), text.data(), kept);
    buffer = std::move(larger);
    bufferSize = kept + chunk;
  } else if (kept > 0) {
    std::memmove(buffer.get(), text.data(), kept);
  }
  ssize_t got = 0;
  do {
    got = read(fd, buffer.get() + kept, chunk);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // A read error ends the text like the end of the file: the caller sees a missing line.
    atEnd = true;
    text = std::string_view(buffer.get(), kept);
    return false;
  }
  text = std::string_view(buffer.get(), kept + static_cast<std::size_t>(got));
  sizeLeft -= std::min(sizeLeft, static_cast<std::size_t>(got));
  return true;
}

bool LineReader::NextAfterFill(std::string_view& line) {
  if (tooLong) return false;
  std::size_t searched = 0;
  for (;;) {
    const std::size_t end = text.find('\n', searched);
    if (end != std::string_view::npos) {
      if (end > kMaxLineLength + 1) break;
      line = text.substr(0, end);
      text.remove_prefix(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > kMaxLineLength) break;
      return true;
    }
    searched = text.size();
    if (searched > kMaxLineLength + 1) break;
    if (!Fill()) {
      if (text.empty()) return false;
      line = text;
      text = {};
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > kMaxLineLength) break;
      return true;
    }
  }
  // Nothing more is read once a line was too long.
  tooLong = true;
  atEnd = true;
  text = {};
  return false;
}
