#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Far above any real path or record, so a file that never ends a line (a link to /dev/zero, a
// corrupt file) fails its read instead of filling memory.
constexpr std::size_t kMaxLineLength = 64 * 1024;

// The lines of an open file or of text in memory, each read whole up to kMaxLineLength.
class LineReader {
 public:
  // Reads from `fd` and closes it at the end; -1 reads as an empty file.
  explicit LineReader(int fd);
  // Reads `text`, which must outlive the reader.
  explicit LineReader(std::string_view text);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its LF and a CR before it, valid until the next call. False at the
  // end of the text, and for a line longer than kMaxLineLength (then `TooLong()`).
  bool Next(std::string_view& line) {
    // The common case in line: a whole line already in the buffer.
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || end > kMaxLineLength) return NextAfterFill(line);
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  bool TooLong() const { return tooLong; }

  // The unread text already in the buffer, for a caller that reads whole lines from it itself;
  // Skip then marks `bytes` of it (whole lines, each with its LF) read, and Next goes on after.
  std::string_view Held() const { return text; }
  void Skip(std::size_t bytes) { text.remove_prefix(bytes); }

 private:
  bool Fill();
  bool NextAfterFill(std::string_view& line);

  int fd = -1;
  std::unique_ptr<char[]> buffer;
  std::size_t bufferSize = 0;
  std::size_t sizeLeft = 0;  // of a regular file, by its size when opened
  std::string_view text;     // the unread part
  bool atEnd = false;
  bool tooLong = false;
};
