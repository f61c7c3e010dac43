#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "atomicFile.h"
#include "testFiles.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

const TemporaryFile kBothWays[] = {TemporaryFile::Unnamed, TemporaryFile::Named};

}  // namespace

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneLeavingNothingElse) {
  for (TemporaryFile way : kBothWays) {
    TempDir dir;
    EXPECT_EQ(WriteFileAtomically(dir / "take.txt", "first", way), 0);
    EXPECT_EQ(ReadFile(dir / "take.txt"), "first");
    EXPECT_EQ(WriteFileAtomically(dir / "take.txt", "second, longer", way), 0);
    EXPECT_EQ(ReadFile(dir / "take.txt"), "second, longer");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"take.txt"});
  }
}

TEST(AtomicFile, TheTargetKeepsItsMode) {
  for (TemporaryFile way : kBothWays) {
    for (mode_t mode : {0600, 0640, 0664, 0200}) {
      TempDir dir;
      WriteFile(dir / "take.txt", "old");
      ASSERT_EQ(chmod((dir / "take.txt").c_str(), mode), 0);
      EXPECT_EQ(WriteFileAtomically(dir / "take.txt", "new", way), 0) << mode;
      EXPECT_EQ(ModeOf(dir / "take.txt"), mode) << mode;
      ASSERT_EQ(chmod((dir / "take.txt").c_str(), 0600), 0);
      EXPECT_EQ(ReadFile(dir / "take.txt"), "new") << mode;
    }
  }
}

TEST(AtomicFile, ALinkIsFollowedAndStaysALink) {
  for (TemporaryFile way : kBothWays) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    WriteFile(dir / "real/take.txt", "old");
    fs::create_symlink("real/take.txt", dir.path() / "relative.txt");
    fs::create_symlink(dir / "relative.txt", dir.path() / "chain.txt");
    EXPECT_EQ(WriteFileAtomically(dir / "relative.txt", "through the link", way), 0);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "relative.txt"));
    EXPECT_EQ(ReadFile(dir / "real/take.txt"), "through the link");
    EXPECT_EQ(WriteFileAtomically(dir / "chain.txt", "through two links", way), 0);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "chain.txt"));
    EXPECT_EQ(ReadFile(dir / "real/take.txt"), "through two links");
    EXPECT_EQ(Names(dir.path() / "real"), std::vector<std::string>{"take.txt"});
    // A link to a file not yet there creates that file.
    fs::create_symlink("real/new.txt", dir.path() / "dangling.txt");
    EXPECT_EQ(WriteFileAtomically(dir / "dangling.txt", "made", way), 0);
    EXPECT_EQ(ReadFile(dir / "real/new.txt"), "made");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.txt"));
  }
}

TEST(AtomicFile, TargetsThatMayNotBeWrittenAreRefusedUntouched) {
  TempDir dir;
  WriteFile(dir / "readonly.txt", "kept");
  ASSERT_EQ(chmod((dir / "readonly.txt").c_str(), 0444), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder.txt");
  fs::create_symlink("loop.txt", dir.path() / "loop.txt");
  for (TemporaryFile way : kBothWays) {
    for (const char* name : {"readonly.txt", "fifo.txt", "folder.txt", "loop.txt"}) {
      EXPECT_EQ(WriteFileAtomically(dir / name, "Saved", way), 1) << name;
    }
    EXPECT_EQ(WriteFileAtomically(dir / "missing/take.txt", "Saved", way), 1);
  }
  EXPECT_EQ(ReadFile(dir / "readonly.txt"), "kept");
  EXPECT_EQ(ModeOf(dir / "readonly.txt"), 0444u);
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"fifo.txt", "folder.txt", "loop.txt", "readonly.txt"}));
}
