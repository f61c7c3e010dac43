#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LineReader.h"
#include "formatInput.h"
#include "regularFile.h"
#include "testFiles.h"

namespace {

// The lines std::getline gives, a CR before each LF dropped.
std::vector<std::string> GetlineLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (ReadTextLine(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> ReaderLines(LineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

}  // namespace

TEST(LineReader, GivesTheLinesGetlineGivesAcrossEveryBufferBoundary) {
  // Several megabytes of lines from empty to the bound, so lines cross the reader's chunks.
  std::mt19937 random(29);
  std::string text;
  while (text.size() < 3 * 1024 * 1024) {
    const std::size_t length = random() % 8 == 0 ? random() % kMaxLineLength : random() % 40;
    text += std::string(length, static_cast<char>('a' + random() % 26));
    text += random() % 3 == 0 ? "\r\n" : "\n";
  }
  text += "last line without an end";
  TempDir dir;
  WriteFile(dir / "lines.txt", text);
  LineReader fromFile(OpenRegularFile(dir / "lines.txt"));
  const std::vector<std::string> expected = GetlineLines(text);
  EXPECT_EQ(ReaderLines(fromFile), expected);
  EXPECT_FALSE(fromFile.TooLong());
  LineReader fromText(text);
  EXPECT_EQ(ReaderLines(fromText), expected);
  // A regular file is read at once; a pipe in chunks, so lines cross the chunks' boundaries.
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t put = 0; put < text.size();) {
      const ssize_t n = write(ends[1], text.data() + put, text.size() - put);
      if (n <= 0) break;
      put += static_cast<std::size_t>(n);
    }
    close(ends[1]);
  });
  LineReader fromPipe(ends[0]);
  EXPECT_EQ(ReaderLines(fromPipe), expected);
  writer.join();
}

TEST(LineReader, StopsAtALineLongerThanTheBound) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t linesBefore;
    bool tooLong;
  };
  const std::string bound(kMaxLineLength, 'x');
  const std::vector<Case> cases = {
      {"at the bound", "a\n" + bound + "\nb\n", 3, false},
      {"at the bound with CR", "a\n" + bound + "\r\nb\n", 3, false},
      {"one past", "a\n" + bound + "y\nb\n", 1, true},
      {"one past at the end", "a\n" + bound + "y", 1, true},
      {"empty", "", 0, false},
      {"one empty line", "\n", 1, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "lines.txt", c.text);
    LineReader reader(OpenRegularFile(dir / "lines.txt"));
    EXPECT_EQ(ReaderLines(reader).size(), c.linesBefore) << c.name;
    EXPECT_EQ(reader.TooLong(), c.tooLong) << c.name;
    std::string_view line;
    EXPECT_FALSE(reader.Next(line)) << c.name << ": nothing after the end";
  }
  LineReader endless(OpenRegularFile("/dev/zero"));
  EXPECT_EQ(ReaderLines(endless).size(), 0u) << "not a regular file: read as empty";
}
