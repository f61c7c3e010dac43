#include <gtest/gtest.h>

#include "NfilDialog.h"
#include "commandIds.h"
#include "recordingFixtures.h"
#include "windowFixture.h"

namespace {

namespace fs = std::filesystem;

// Two seconds of 16-bit mono at 44100 Hz with a ramp, so copies can be compared.
std::vector<std::int16_t> Speech() {
  std::vector<std::int16_t> samples(2 * 44100);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>((i * 37) % 60000 - 30000);
  return samples;
}

// As ffmpeg writes a WAVE file: a LIST chunk before the data.
std::string FfmpegStyleWave(const std::vector<std::int16_t>& samples) {
  return RiffWave({{"fmt ", FmtBody(1, 1, 44100, 16)},
                   {"LIST", InfoListBody()},
                   {"data", Int16Bytes(samples)}});
}

class ExchangeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseShippedPhonemes();
    cwd = fs::canonical(folder.path()).string();
    Start();
    seam.Clear();
  }
  void Command(ItemVal id) { window->HandleCommand(id, 0, C_Button); }
  void Key(char c) { window->HandleKey(static_cast<vKey>(c), 0); }
  // File > New with the wave chosen through Load Wave at `fps`.
  void NewProject(const std::string& wave, const std::string& fps = "24") {
    seam.files.push_back(wave);
    seam.dialogScripts.push_back([fps](vModalDialog& d) {
      d.TypeText(idFpsField, fps);
      d.PressButton(idLoadWave);
      d.PressButton(idOk);
    });
    Command(cmdNew);
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& s : seam.shown)
      if (s.kind == "question") texts.push_back(s.text);
    return texts;
  }
  std::string Question(const std::string& name) const {
    return "Convert " + name + " to a 16-bit PCM WAVE copy that Pelko can open?";
  }
  std::string cwd;
};

}  // namespace

TEST_F(ExchangeTest, aRefusedRecordingConvertsAndLoadsAsTheProjectsWave) {
  const std::vector<std::int16_t> speech = Speech();
  const struct {
    const char* name;
    bool flac;
  } cases[] = {{"talk.wav", false}, {"talk.take2.flac", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = cwd + "/" + c.name;
    if (c.flac) {
      ASSERT_TRUE(WriteEncoded(source, "flac", 1, 44100, speech));
    } else {
      WriteFile(source, FfmpegStyleWave(speech));
    }
    seam.Clear();
    seam.answers.push_back(1);
    NewProject(source);
    const std::string copy = source + ".pelko.wav";
    EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Wave function Error!!"});
    EXPECT_EQ(Questions(), std::vector<std::string>{Question(c.name)});
    EXPECT_EQ(seam.Kinds(),
              (std::vector<std::string>{"dialog", "open", "notice", "question", "job"}));
    EXPECT_EQ(seam.shown[4].title, "Converting");
    EXPECT_EQ(seam.shown[4].text,
              "Converting " + std::string(c.name) + " to a 16-bit PCM WAVE copy...");
    EXPECT_EQ(CanonicalSamples(ReadFile(copy)), speech);
    EXPECT_EQ(sheet().waveFileName, copy);
    EXPECT_EQ(window->newProjectDialog->wavePath, copy);
    EXPECT_EQ(SheetState.frameCount, 48);
    EXPECT_FLOAT_EQ(SheetState.fps, 24.0f);
    EXPECT_EQ(window->GetTitle(), "New Project");
    EXPECT_EQ(window->changed, 1);
  }
}

TEST_F(ExchangeTest, answeringNoKeepsTheRefusalAndTheOldClip) {
  NewProject(MakeWave("first.wav", 1.0), "25");
  ASSERT_EQ(SheetState.frameCount, 25);
  const std::string source = cwd + "/talk.wav";
  WriteFile(source, FfmpegStyleWave(Speech()));
  seam.Clear();
  seam.answers.push_back(0);
  NewProject(source);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Wave function Error!!"});
  EXPECT_EQ(Questions(), std::vector<std::string>{Question("talk.wav")});
  EXPECT_FALSE(fs::exists(source + ".pelko.wav"));
  EXPECT_EQ(sheet().waveFileName, cwd + "/first.wav");
  EXPECT_EQ(SheetState.frameCount, 25);
}

TEST_F(ExchangeTest, whatTheDecoderCannotReadKeepsTheRefusalAlone) {
  // Words in a .wav, and a canonical WAVE too short for one frame: no copy could help.
  WriteFile(cwd + "/notes.wav", "not a recording at all\n");
  WavSpec tiny;
  tiny.samples = Pcm16(100);
  WriteFile(cwd + "/tiny.wav", WavBytes(tiny));
  for (const char* name : {"notes.wav", "tiny.wav"}) {
    SCOPED_TRACE(name);
    seam.Clear();
    NewProject(cwd + "/" + name);
    EXPECT_EQ(seam.Kinds(), (std::vector<std::string>{"dialog", "open", "notice"}));
    EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Wave function Error!!"});
    EXPECT_EQ(SheetState.frameCount, 0);
  }
}

TEST_F(ExchangeTest, aCancelledConversionLeavesNoFile) {
  const std::string source = cwd + "/talk.wav";
  WriteFile(source, FfmpegStyleWave(Speech()));
  seam.answers.push_back(1);
  seam.cancelJobAfterReports = 2;
  NewProject(source);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Wave function Error!!"});
  EXPECT_EQ(seam.jobReports.size(), 2u);
  EXPECT_EQ(SheetState.frameCount, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cwd)) names.push_back(entry.path().filename());
  EXPECT_EQ(std::count(names.begin(), names.end(), "talk.wav"), 1);
  for (const std::string& name : names)
    EXPECT_EQ(name.find("pelko.wav"), std::string::npos) << name;
}

TEST_F(ExchangeTest, aFolderThatCannotTakeTheCopySendsItBesideTheProjectAndSaysWhere) {
  fs::create_directory(cwd + "/snd");
  const std::string source = cwd + "/snd/talk.flac";
  ASSERT_TRUE(WriteEncoded(source, "flac", 1, 44100, Speech()));
  // The copy's name is taken by a folder, which nothing can write over.
  fs::create_directory(source + ".pelko.wav");
  seam.answers.push_back(1);
  NewProject(source);
  // No project yet: the project's folder is where the settings say one would go.
  const std::string copy = cwd + "/talk.flac.pelko.wav";
  EXPECT_EQ(seam.Notices(), (std::vector<std::string>{
                                "Wave function Error!!",
                                "The folder of talk.flac cannot be written: the copy is " + copy}));
  EXPECT_EQ(sheet().waveFileName, copy);
  EXPECT_EQ(SheetState.frameCount, 48);
}

TEST_F(ExchangeTest, exportWritesTheSwitchFileOfTheKeysOnTheSheet) {
  Command(cmdExportMoho);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"No loaded Project !!"});
  NewProject(MakeWave("talk.wav", 2.0));
  Key('a');
  window->HandleKey(vk_Right, 0);
  Key('m');
  window->HandleKey(vk_Right, 0);
  window->HandleKey(vk_Right, 0);
  Key('r');
  seam.Clear();
  // A name without an extension gets ".dat".
  seam.files.push_back(cwd + "/take1");
  Command(cmdExportMoho);
  ASSERT_EQ(seam.Kinds(), std::vector<std::string>{"save"});
  EXPECT_EQ(seam.shown[0].title, "Export Moho Switch");
  EXPECT_EQ(seam.shown[0].text, cwd + "/talk.dat");
  EXPECT_EQ(seam.shown[0].patterns, (std::vector<std::string>{"*.dat", "*.txt", "*"}));
  EXPECT_EQ(ReadFile(cwd + "/take1.dat"), "MohoSwitch1\n1 AI\n2 MBP\n4 rest\n");
  EXPECT_EQ(window->changed, 1) << "an export is no save";
}

TEST_F(ExchangeTest, importReplacesTheKeysAndReportsWhatItSkipped) {
  NewProject(MakeWave("talk.wav", 2.0));
  Key('e');  // a key on frame 0 that the import replaces
  const std::string file = cwd + "/from-papagayo.dat";
  WriteFile(file, "MohoSwitch1\r\n1 rest\r\n5 MBP\r\n\r\n7 ai\r\n9 Ah\r\n12 zz\r\n60 rest\r\n");
  seam.Clear();
  seam.answers.push_back(1);  // lose the unsaved key
  seam.files.push_back(file);
  Command(cmdImportMoho);
  EXPECT_EQ(seam.Kinds(), (std::vector<std::string>{"question", "open", "notice", "notice"}));
  EXPECT_EQ(seam.shown[0].text, "Something Changed!. Want to lose it?");
  EXPECT_EQ(seam.shown[1].title, "Import Moho Switch");
  EXPECT_EQ(seam.Notices(),
            (std::vector<std::string>{"Not in the phoneme table, skipped (2 keys): Ah, zz",
                                      "1 key outside the clip's 48 frames, skipped."}));
  // The door keeps the visible frames' keys in the edit window: store them to read the track.
  ASSERT_EQ(sheet().CommitWindow(SheetState.firstFrame), 0);
  ASSERT_EQ(sheet().track.KeyCount(), 3);
  EXPECT_EQ(sheet().track.KeyFrameAt(0), 0);
  EXPECT_EQ(sheet().track.KeyPhonemeAt(0), 0);
  EXPECT_EQ(sheet().track.KeyFrameAt(1), 4);
  EXPECT_EQ(sheet().track.KeyPhonemeAt(1), 7);
  EXPECT_EQ(sheet().track.KeyFrameAt(2), 6);
  EXPECT_EQ(sheet().track.KeyPhonemeAt(2), 1);
  EXPECT_EQ(sheet().currentPhoneme, 0) << "the cursor cell shows the imported rest";
  EXPECT_EQ(window->changed, 1);

  // Answering No to the question keeps the track.
  seam.Clear();
  seam.answers.push_back(0);
  Command(cmdImportMoho);
  EXPECT_EQ(seam.Kinds(), std::vector<std::string>{"question"});
  EXPECT_EQ(sheet().track.KeyCount(), 3);
}

TEST_F(ExchangeTest, aSwitchFileThatCannotBeTakenLeavesTheTrack) {
  NewProject(MakeWave("talk.wav", 2.0));
  Key('e');
  ASSERT_EQ(sheet().CommitWindow(0), 0);
  window->changed = 0;
  const struct {
    const char* name;
    const char* text;
    const char* notice;
  } cases[] = {
      {"keys.dat", "1 AI\n2 E\n",
       "keys.dat is not a Moho switch file: line 1 is \"1 AI\", not MohoSwitch1."},
      {"empty.dat", "\r\n", "empty.dat is not a Moho switch file: it has no MohoSwitch1 line."},
      {"odd.dat", "MohoSwitch1\n1 AI\n2 open wide\n",
       "Line 3 of odd.dat is not FRAME NAME: \"2 open wide\". Nothing was imported."},
      {"letters.dat", "MohoSwitch1\n1 X\n",
       "No key of letters.dat fits this project: the track is unchanged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(cwd + "/" + c.name, c.text);
    seam.Clear();
    seam.files.push_back(cwd + "/" + c.name);
    Command(cmdImportMoho);
    ASSERT_FALSE(seam.Notices().empty());
    EXPECT_EQ(seam.Notices().back(), c.notice);
    ASSERT_EQ(sheet().track.KeyCount(), 1);
    EXPECT_EQ(sheet().track.KeyPhonemeAt(0), 2);
  }
}

TEST_F(ExchangeTest, aLongListOfUnknownNamesIsCut) {
  NewProject(MakeWave("talk.wav", 2.0));
  std::string text = "MohoSwitch1\n1 AI\n";
  std::string listed;
  for (int i = 0; i < 25; ++i) {
    text += std::to_string(i + 2) + " n" + std::to_string(i) + "\n";
    if (i < 20) listed += (i == 0 ? "n" : ", n") + std::to_string(i);
  }
  WriteFile(cwd + "/many.dat", text);
  seam.Clear();
  seam.answers.push_back(1);
  seam.files.push_back(cwd + "/many.dat");
  Command(cmdImportMoho);
  EXPECT_EQ(seam.Notices(),
            std::vector<std::string>{"Not in the phoneme table, skipped (25 keys): " + listed +
                                     " and 5 more"});
  // The door keeps the visible frames' keys in the edit window: store them to read the track.
  ASSERT_EQ(sheet().CommitWindow(SheetState.firstFrame), 0);
  EXPECT_EQ(sheet().track.KeyCount(), 1);
}

TEST_F(ExchangeTest, exportThenImportIntoAFreshProjectSavesTheSameXsheet) {
  const std::string wave = MakeWave("talk.wav", 2.0);
  NewProject(wave);
  for (char c : std::string("amrefl")) {
    Key(c);
    for (int step = 0; step < 7; ++step) window->HandleKey(vk_Right, 0);
  }
  seam.files.push_back(cwd + "/first.txt");
  Command(cmdSaveAs);
  seam.files.push_back(cwd + "/keys.dat");
  Command(cmdExportMoho);

  NewProject(wave);
  ASSERT_EQ(sheet().track.KeyCount(), 0);
  seam.answers.push_back(1);
  seam.files.push_back(cwd + "/keys.dat");
  Command(cmdImportMoho);
  seam.files.push_back(cwd + "/second.txt");
  Command(cmdSaveAs);
  const std::string first = ReadFile(cwd + "/first.txt");
  EXPECT_NE(first.find("6,\"KeyFrames\","), std::string::npos) << first;
  EXPECT_EQ(ReadFile(cwd + "/second.txt"), first);
}

TEST_F(ExchangeTest, importKeepsKeysOutsideTheClipsFrames) {
  NewProject(MakeWave("talk.wav", 2.0));
  sheet().track.Append(2, 1);
  sheet().track.Append(60, 3);  // past the 48 frames, as a hand-edited project may hold
  sheet().ReloadWindow();
  ASSERT_EQ(sheet().ReplaceKeysInRange(0, 48, {{5, 4}}), 0);
  // The door keeps the visible frames' keys in the edit window: store them to read the track.
  ASSERT_EQ(sheet().CommitWindow(SheetState.firstFrame), 0);
  ASSERT_EQ(sheet().track.KeyCount(), 2);
  EXPECT_EQ(sheet().track.KeyFrameAt(0), 5);
  EXPECT_EQ(sheet().track.KeyFrameAt(1), 60);
}
