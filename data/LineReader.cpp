#include "LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kChunk = 256 * 1024;

}  // namespace

LineReader::LineReader(int fd) : fd(fd) {
  if (fd < 0) atEnd = true;
}

LineReader::LineReader(std::string_view text) : text(text), atEnd(true) {}

LineReader::~LineReader() {
  if (fd >= 0) close(fd);
}

bool LineReader::Fill() {
  if (atEnd) return false;
  // Keep the unread part at the front, then read behind it.
  const std::size_t kept = text.size();
  if (buffer.size() < kept + kChunk) {
    std::vector<char> larger(kept + kChunk);
    if (kept > 0) std::memcpy(larger.data(), text.data(), kept);
    buffer.swap(larger);
  } else {
    if (kept > 0) std::memmove(buffer.data(), text.data(), kept);
  }
  ssize_t got = 0;
  do {
    got = read(fd, buffer.data() + kept, kChunk);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // A read error ends the text like the end of the file: the caller sees a missing line.
    atEnd = true;
    text = std::string_view(buffer.data(), kept);
    return false;
  }
  text = std::string_view(buffer.data(), kept + static_cast<std::size_t>(got));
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
