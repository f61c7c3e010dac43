#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ViewSettings.h"

namespace {

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(ViewSettings, SavedValuesReadBackAndUnknownKeysSurvive) {
  const std::string path = TempPath("pelko-view-roundtrip.ini");
  {
    std::ofstream out(path, std::ios::binary);
    out << "someday.option=kept\r\nnot a setting\nzoom=3\n";
  }
  ViewSettings settings;
  ASSERT_EQ(settings.Load(path), 0);
  EXPECT_EQ(settings.GetInt("zoom", 1), 3);
  settings.SetInt("zoom", 3);
  EXPECT_FALSE(settings.Changed());
  settings.SetInt("zoom", 2);
  EXPECT_TRUE(settings.Changed());
  settings.Set("language", "fr\nzoom=9");
  ASSERT_EQ(settings.Save(path), 0);
  EXPECT_FALSE(settings.Changed());
  EXPECT_EQ(ReadAll(path), "language=frzoom=9\nsomeday.option=kept\nzoom=2\n");

  ViewSettings again;
  ASSERT_EQ(again.Load(path), 0);
  EXPECT_EQ(again.GetInt("zoom", 1), 2);
  EXPECT_EQ(again.Get("someday.option", ""), "kept");
  std::filesystem::remove(path);
}

TEST(ViewSettings, AFifoIsNoSettingsFileAndDoesNotBlock) {
  const std::string path = TempPath("pelko-view-fifo.ini");
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  ViewSettings settings;
  EXPECT_EQ(settings.Load(path), 1);
  std::filesystem::remove(path);
}

TEST(ViewSettings, MissingFileOrBadNumberGivesTheFallback) {
  ViewSettings settings;
  EXPECT_EQ(settings.Load(TempPath("pelko-view-none.ini")), 1);
  EXPECT_EQ(settings.Get("language", "en-us"), "en-us");
  settings.Set("zoom", "2x");
  EXPECT_EQ(settings.GetInt("zoom", 1), 1);
  settings.Set("zoom", "");
  EXPECT_EQ(settings.GetInt("zoom", 1), 1);
}
