#include <gtest/gtest.h>

#include "AutoKeyDialog.h"
#include "autoKeyPlan.h"
#include "commandIds.h"
#include "vJob.h"
#include "windowFixture.h"

namespace {

using Keys = std::vector<std::pair<int, int>>;

// Answers with fixed keys after reporting a few times, and keeps every request.
class ScriptedEngine : public AutoKeyEngine {
 public:
  AutoKeyAnswer Run(const AutoKeyRequest& request, vJobControl& control) override {
    requests.push_back(request);
    for (int i = 1; i <= 4; ++i) {
      if (control.Cancelled()) return {AutoKeyOutcome::Cancelled, {}, {}, {}, ""};
      control.Report(i / 4.0);
    }
    return answer;
  }
  std::vector<std::pair<std::string, std::string>> Languages() override { return languages; }

  AutoKeyAnswer answer;
  std::vector<AutoKeyRequest> requests;
  std::vector<std::pair<std::string, std::string>> languages = {
      {"de", "German"}, {"en-us", "English (America)"}, {"fr", "French"}};
};

struct Choices {
  std::string text = "Hello there";
  int range = rangeWhole;
  int exposure = 1;
  std::string lead = "0";
  int mode = keysReplace;
  int language = -1;  // -1: as preselected
};

class AutoKeyTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UsePhonemes(ThreePhonemes());
    Start();
    auto scripted = std::make_unique<ScriptedEngine>();
    engine = scripted.get();
    window->autoKeyEngine = std::move(scripted);
    engine->answer.keys = {{5, 1}, {9, 2}, {30, 0}, {95, 1}};
    seam.Clear();
  }
  void Command(ItemVal id) { window->HandleCommand(id, 0, C_Button); }
  void NewProject() {
    seam.files.push_back(MakeWave("talk.wav", 4.0));  // 100 frames
    seam.dialogScripts.push_back([](vModalDialog& d) {
      d.TypeText(idFpsField, "25");
      d.PressButton(idLoadWave);
      d.PressButton(idOk);
    });
    Command(cmdNew);
    seam.Clear();
  }
  void AutoKey(const Choices& c) {
    seam.dialogScripts.push_back([c](vModalDialog& d) {
      d.TypeText(idDialogueText, c.text);
      d.ChooseItem(idRangeList, c.range);
      d.ChooseItem(idExposureList, c.exposure - 1);
      d.TypeText(idLeadField, c.lead);
      d.ChooseItem(idKeysList, c.mode);
      if (c.language >= 0) d.ChooseItem(idLanguageList, c.language);
      d.PressButton(M_OK);
    });
    Command(cmdAutoKey);
  }
  Keys Shown() {
    Keys keys;
    // Without a recording the ten cells can still be keyed.
    for (const PhonemeKey& k : sheet().KeysInRange(0, std::max(SheetState.frameCount + 1, 10)))
      keys.emplace_back(k.frame, k.phoneme);
    return keys;
  }
  void KeyAt(int firstFrame, int cell, vKey key) {
    SheetState.firstFrame = firstFrame;
    SheetState.cursorCell = cell;
    sheet().RefreshSheet();
    window->HandleKey(key, 0);
  }
  ScriptedEngine* engine = nullptr;
};

}  // namespace

TEST_F(AutoKeyTest, TheResultLandsAsOneEditThatUndoes) {
  NewProject();
  KeyAt(0, 7, 'e');
  seam.files.push_back(std::filesystem::canonical(folder.path()).string() + "/take.txt");
  ASSERT_EQ(window->SaveProjectAs(), 0);
  SheetState.cursorCell = 5;
  seam.Clear();
  AutoKey(Choices{});
  ASSERT_EQ(engine->requests.size(), 1u);
  const AutoKeyRequest& r = engine->requests[0];
  EXPECT_EQ(r.text, "Hello there");
  EXPECT_EQ(r.firstFrame, 0);
  EXPECT_EQ(r.endFrame, 100);
  EXPECT_EQ(r.fps, 25.0f);
  EXPECT_EQ(r.sampleRate, 44100);
  EXPECT_EQ(r.channels, 1);
  EXPECT_EQ(r.bitsPerSample, 16);
  EXPECT_EQ(r.bytes, sheet().clip.DataLength());
  EXPECT_EQ(r.data, sheet().clip.Data());
  EXPECT_EQ(r.language, "en-us");
  EXPECT_EQ(r.shapeNames, (std::vector<std::string>{"rest", "AI", "E"}));
  EXPECT_EQ(r.phonemapPath,
            (std::filesystem::path(window->startupFolder) / "Phonemap.txt").string());
  EXPECT_EQ(seam.Kinds(), (std::vector<std::string>{"dialog", "job"}));
  EXPECT_EQ(seam.shown[1].title, "Auto Key");
  EXPECT_EQ(seam.jobReports.size(), 4u);
  EXPECT_EQ(Shown(), (Keys{{5, 1}, {9, 2}, {30, 0}, {95, 1}}));
  EXPECT_EQ(window->changed, 1);
  EXPECT_EQ(sheet().currentPhoneme, 1) << "the preview shows the new key under the cursor";
  Command(cmdUndo);
  EXPECT_EQ(Shown(), (Keys{{7, 2}}));
  EXPECT_EQ(window->changed, 0);
  Command(cmdRedo);
  EXPECT_EQ(Shown(), (Keys{{5, 1}, {9, 2}, {30, 0}, {95, 1}}));
  EXPECT_EQ(window->changed, 1);
}

TEST_F(AutoKeyTest, ReplaceOrOnlyFill) {
  struct Case {
    int mode;
    Keys want;
  };
  const Case cases[] = {
      {keysReplace, {{5, 1}, {9, 2}, {30, 0}, {95, 1}}},
      {keysFill, {{5, 0}, {9, 2}, {20, 2}, {30, 0}, {95, 1}}},
  };
  for (const Case& c : cases) {
    NewProject();
    KeyAt(0, 5, 'r');
    KeyAt(15, 5, 'e');
    Choices choices;
    choices.mode = c.mode;
    AutoKey(choices);
    EXPECT_EQ(Shown(), c.want) << c.mode;
    Command(cmdUndo);
    EXPECT_EQ(Shown(), (Keys{{5, 0}, {20, 2}})) << c.mode;
  }
}

TEST_F(AutoKeyTest, TheRangeChoiceBoundsTheRequestAndTheKeys) {
  struct Case {
    int range;
    int wantFirst, wantEnd;
    Keys want;
  };
  const Case cases[] = {
      {rangeWhole, 0, 100, {{5, 1}, {9, 2}, {30, 0}, {95, 1}}},
      {rangeLocations, 8, 31, {{2, 0}, {9, 2}, {30, 0}, {95, 0}, {97, 0}}},
      {rangeVisible, 91, 100, {{2, 0}, {95, 1}}},
  };
  for (const Case& c : cases) {
    NewProject();
    KeyAt(0, 2, 'r');
    KeyAt(91, 6, 'r');
    KeyAt(91, 4, 'r');  // frame 95, replaced only by the ranges that hold it
    window->gotoDialog->loc1 = 8;
    window->gotoDialog->loc2 = 31;
    engine->requests.clear();
    Choices choices;
    choices.range = c.range;
    AutoKey(choices);
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].firstFrame, c.wantFirst) << c.range;
    EXPECT_EQ(engine->requests[0].endFrame, c.wantEnd) << c.range;
    EXPECT_EQ(Shown(), c.want) << c.range;
  }
}

TEST_F(AutoKeyTest, EachFailureHasItsNoticeAndLeavesTheTrack) {
  struct Case {
    const char* name;
    bool project;
    Choices choices;
    AutoKeyAnswer answer;
    std::string notice;
    bool engineRuns;
  };
  Choices noText;
  noText.text = " \n ";
  Choices badLead;
  badLead.lead = "two";
  Choices noFrames;
  noFrames.range = rangeLocations;
  const Case cases[] = {
      {"no project", false, {}, {}, "No loaded Project !!", false},
      {"empty text", true, noText, {}, "Auto Key: type the dialogue first.", false},
      {"bad lead",
       true,
       badLead,
       {},
       "Auto Key: the lead must be a whole number of frames.",
       false},
      {"no frames", true, noFrames, {}, "Auto Key: the range holds no frames.", false},
      {"unknown words",
       true,
       {},
       {AutoKeyOutcome::UnknownWords, {}, {"zorp", "qxv"}, {}, ""},
       "Auto Key: these words could not be phonemised:\n  zorp\n  qxv",
       true},
      {"no alignment",
       true,
       {},
       {AutoKeyOutcome::NoAlignment, {}, {}, {}, "no path through the grammar"},
       "Auto Key: the dialogue could not be recognised in the recording.\n"
       "no path through the grammar",
       true},
      {"model missing",
       true,
       {},
       {AutoKeyOutcome::ModelMissing, {}, {}, {}, ""},
       "Auto Key: the speech model could not be loaded.",
       true},
      {"unknown language",
       true,
       {},
       {AutoKeyOutcome::UnknownLanguage, {}, {}, {}, ""},
       "Auto Key: unknown language en-us.",
       true},
      {"engine finds no frames",
       true,
       {},
       {AutoKeyOutcome::NoFrames, {}, {}, {}, ""},
       "Auto Key: the range holds no frames.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.project) NewProject();
    KeyAt(0, 3, 'a');
    window->changed = 0;
    window->gotoDialog->loc1 = 20;
    window->gotoDialog->loc2 = 20;
    engine->requests.clear();
    engine->answer = c.answer;
    seam.Clear();
    if (c.project) {
      AutoKey(c.choices);
    } else {
      Command(cmdAutoKey);
    }
    EXPECT_EQ(seam.Notices(), std::vector<std::string>{c.notice});
    EXPECT_EQ(engine->requests.empty(), !c.engineRuns);
    EXPECT_EQ(Shown(), (Keys{{3, 1}}));
    EXPECT_EQ(window->changed, 0);
  }
}

TEST_F(AutoKeyTest, CancelLeavesTheTrackUnchanged) {
  NewProject();
  KeyAt(0, 3, 'a');
  window->changed = 0;
  const std::uint64_t revision = sheet().history.Revision();
  seam.cancelJobAfterReports = 2;
  AutoKey(Choices{});
  EXPECT_EQ(engine->requests.size(), 1u);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{});
  EXPECT_EQ(Shown(), (Keys{{3, 1}}));
  EXPECT_EQ(sheet().history.Revision(), revision);
  EXPECT_EQ(window->changed, 0);
}

TEST_F(AutoKeyTest, TheDialogRemembersLanguageExposureAndLead) {
  NewProject();
  int preselected = -2;
  std::vector<std::string> offered;
  seam.dialogScripts.push_back([&](vModalDialog& d) {
    preselected = d.GetChoice(idLanguageList);
    offered = d.GetChoices(idLanguageList);
    d.PressButton(M_Cancel);
  });
  Command(cmdAutoKey);
  EXPECT_EQ(preselected, 1) << "English is the default";
  EXPECT_EQ(offered,
            (std::vector<std::string>{"German (de)", "English (America) (en-us)", "French (fr)"}));
  Choices choices;
  choices.text = "Bonjour";
  choices.language = 2;
  choices.exposure = 2;
  choices.lead = "3";
  AutoKey(choices);
  ASSERT_EQ(engine->requests.size(), 1u);
  EXPECT_EQ(engine->requests[0].language, "fr");
  EXPECT_EQ(engine->requests[0].exposure, 2);
  EXPECT_EQ(engine->requests[0].lead, 3);
  EXPECT_EQ(window->viewSettings.Get("autokey.language", ""), "fr");
  EXPECT_EQ(window->viewSettings.GetInt("autokey.exposure", 0), 2);
  EXPECT_EQ(window->viewSettings.GetInt("autokey.lead", 0), 3);
  std::string text;
  int exposure = -1;
  std::string lead;
  seam.dialogScripts.push_back([&](vModalDialog& d) {
    preselected = d.GetChoice(idLanguageList);
    exposure = d.GetChoice(idExposureList);
    lead = d.GetString(idLeadField);
    text = d.GetString(idDialogueText);
    d.PressButton(M_Cancel);
  });
  Command(cmdAutoKey);
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(exposure, 1);
  EXPECT_EQ(lead, "3");
  EXPECT_EQ(text, "Bonjour");
  // A remembered language the engine no longer offers falls back to English; a language name
  // alone picks its regional voice.
  struct Remembered {
    const char* voice;
    int want;
  };
  engine->languages.emplace_back("pt-br", "Portuguese (Brazil)");
  const Remembered remembered[] = {{"xx", 1}, {"", 1}, {"pt", 3}, {"de", 0}, {"p", 1}};
  for (const Remembered& r : remembered) {
    window->autoKeyDialog->SetLanguages(engine->languages, r.voice);
    window->viewSettings.Set("autokey.language", r.voice);
    seam.dialogScripts.push_back([&](vModalDialog& d) {
      preselected = d.GetChoice(idLanguageList);
      d.PressButton(M_Cancel);
    });
    Command(cmdAutoKey);
    EXPECT_EQ(preselected, r.want) << r.voice;
  }
}

TEST_F(AutoKeyTest, SkippedShapesAreReportedAfterTheKeysLand) {
  NewProject();
  engine->answer.skippedShapes = {"MBP", "FV"};
  AutoKey(Choices{});
  EXPECT_EQ(seam.Notices(),
            std::vector<std::string>{"Auto Key: the phoneme table has no shape for these, so they "
                                     "were skipped:\n  MBP\n  FV"});
  EXPECT_EQ(Shown(), (Keys{{5, 1}, {9, 2}, {30, 0}, {95, 1}}));
}
