// Edit > Auto Key with the real lip-sync library on speech made by espeak-ng; built only when
// the tree has the library.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AutoKeyDialog.h"
#include "commandIds.h"
#include "windowFixture.h"

namespace {

class AutoKeyLibraryTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseShippedPhonemes();
    std::filesystem::copy_file(std::filesystem::path(PELKO_SHARE_DIR) / "Phonemap.txt",
                               folder.path() / "Phonemap.txt");
    Start();
    cwd = std::filesystem::canonical(folder.path()).string();
    seam.Clear();
  }
  void Command(ItemVal id) { window->HandleCommand(id, 0, C_Button); }
  std::vector<std::pair<int, int>> Keys() {
    std::vector<std::pair<int, int>> keys;
    for (const PhonemeKey& k : sheet().KeysInRange(0, SheetState.frameCount + 1))
      keys.emplace_back(k.frame, k.phoneme);
    return keys;
  }
  void SaveAs(const std::string& name) {
    seam.files.push_back(cwd + "/" + name);
    ASSERT_EQ(window->SaveProjectAs(), 0);
  }
  std::string cwd;
};

}  // namespace

TEST_F(AutoKeyLibraryTest, SpeechIsKeyedInItsLanguageAndUndoesToTheSavedFile) {
  struct Case {
    const char* voice;
    const char* text;
  };
  const Case cases[] = {
      {"en-us", "Hello there, my name is Bob, and I like maps."},
      {"fr", "Bonjour, je m'appelle Marie et j'aime beaucoup la musique."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice);
    const std::string wave = cwd + "/" + c.voice + ".wav";
    const std::string say =
        std::string("espeak-ng -v ") + c.voice + " -w '" + wave + "' \"" + c.text + "\"";
    if (std::system(say.c_str()) != 0) GTEST_SKIP() << "espeak-ng is not installed";
    seam.files.push_back(wave);
    seam.dialogScripts.push_back([](vModalDialog& d) {
      d.TypeText(idFpsField, "24");
      d.PressButton(idLoadWave);
      d.PressButton(idOk);
    });
    Command(cmdNew);
    SaveAs("before.txt");
    const std::string before = ReadFile(cwd + "/before.txt");
    int language = -1;
    seam.dialogScripts.push_back([&](vModalDialog& d) {
      const std::vector<std::string> names = d.GetChoices(idLanguageList);
      // espeak-ng names French voices by region: "fr" is offered as "fr-fr".
      for (const std::string& voice : {std::string(c.voice), std::string(c.voice) + "-fr"}) {
        const std::string suffix = "(" + voice + ")";
        for (std::size_t i = 0; i < names.size(); ++i) {
          const std::string& n = names[i];
          if (language < 0 && n.size() >= suffix.size() &&
              n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            language = static_cast<int>(i);
        }
      }
      d.TypeText(idDialogueText, c.text);
      d.ChooseItem(idLanguageList, language);
      d.PressButton(M_OK);
    });
    seam.Clear();
    Command(cmdAutoKey);
    ASSERT_GE(language, 0);
    EXPECT_EQ(seam.Notices(), std::vector<std::string>{});
    const auto keyed = Keys();
    EXPECT_GE(keyed.size(), 8u);
    EXPECT_EQ(window->changed, 1);
    Command(cmdUndo);
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(window->changed, 0);
    SaveAs("undone.txt");
    EXPECT_EQ(ReadFile(cwd + "/undone.txt"), before);
    Command(cmdRedo);
    EXPECT_EQ(Keys(), keyed);
    SaveAs("keyed.txt");
    seam.answers.push_back(1);
    seam.files.push_back(cwd + "/keyed.txt");
    Command(cmdOpen);
    SheetState.firstFrame = 0;
    EXPECT_EQ(Keys(), keyed) << "the saved Xsheet opens with the same keys";
  }
}
