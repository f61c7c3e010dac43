#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "SheetState.h"
#include "WavCmdTables.h"
#include "WavCmdWindow.h"
#include "autoKeyPlan.h"
#include "vJob.h"

namespace {

constexpr const char* kLanguageKey = "autokey.language";
constexpr const char* kExposureKey = "autokey.exposure";
constexpr const char* kLeadKey = "autokey.lead";
constexpr const char* kPhonemapFile = "Phonemap.txt";

// A whole number of frames, blanks around it allowed.
bool ParseLead(const std::string& text, int& lead) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  const std::size_t end = text.find_last_not_of(' ') + 1;
  const char* first = text.data() + start;
  const char* last = text.data() + end;
  const auto [stop, error] = std::from_chars(first, last, lead);
  return error == std::errc() && stop == last && lead >= 0;
}

std::string ShapeName(const PhonemeShape& shape) {
  return std::string(shape.shortName, strnlen(shape.shortName, sizeof shape.shortName));
}

}  // namespace

bool WavCmdWindow::RunShortcut(vKey key, unsigned shift) {
  const vKey letter = key < 128 ? static_cast<vKey>(std::tolower(static_cast<int>(key))) : key;
  const unsigned modifiers = shift & (vKeyShift | vKeyControl | vKeyAlt);
  for (const KeyShortcut* s = kShortcuts; s->key != vk_None; ++s) {
    if (s->key == letter && s->modifiers == modifiers) {
      HandleCommand(s->command, 0, C_Button);
      return true;
    }
  }
  return false;
}

void WavCmdWindow::AfterHistoryStep(int result) {
  if (result == historyFailed) ShowNotice("Memory Error");
  if (result != historyDone) return;
  changed = sheetView->history.AtSaved() ? 0 : 1;
}

void WavCmdWindow::UndoCommand(ItemVal) {
  // The play reads the keys while it runs.
  if (playing != 0) return;
  AfterHistoryStep(sheetView->UndoEdit());
}

void WavCmdWindow::RedoCommand(ItemVal) {
  if (playing != 0) return;
  AfterHistoryStep(sheetView->RedoEdit());
}

bool WavCmdWindow::PrepareAutoKey(AutoKeyRequest& request, bool& fillOnly) {
  AutoKeyDialog& dialog = *autoKeyDialog;
  int lead = 0;
  if (!ParseLead(dialog.leadText, lead)) {
    ShowNotice("Auto Key: the lead must be a whole number of frames.");
    return false;
  }
  viewSettings.Set(kLanguageKey, dialog.Voice());
  viewSettings.SetInt(kExposureKey, dialog.exposure);
  viewSettings.SetInt(kLeadKey, lead);
  if (IsBlankText(dialog.dialogue)) {
    ShowNotice("Auto Key: type the dialogue first.");
    return false;
  }
  const FrameRange range =
      AutoKeyRange(dialog.range, SheetState.frameCount, gotoDialog->loc1, gotoDialog->loc2,
                   SheetState.firstFrame, static_cast<int>(sheetView->track.window.size()));
  if (range.Empty()) {
    ShowNotice("Auto Key: the range holds no frames.");
    return false;
  }
  const WavCanvasPane& sheet = *sheetView;
  request.data = sheet.clip.Data();
  request.bytes = sheet.clip.DataLength();
  request.sampleRate = static_cast<int>(sheet.GetSampleRate());
  request.channels = sheet.GetChannels();
  request.bitsPerSample = sheet.GetBitsPerSample();
  request.text = dialog.dialogue;
  request.fps = SheetState.fps;
  request.firstFrame = range.first;
  request.endFrame = range.end;
  request.lead = lead;
  request.exposure = dialog.exposure;
  request.language = dialog.Voice();
  for (const PhonemeShape& shape : sheet.phonemeTable)
    request.shapeNames.push_back(ShapeName(shape));
  // The mapping ships beside Phonem.txt, which is read from the folder the program started in.
  request.phonemapPath = (std::filesystem::path(startupFolder) / kPhonemapFile).string();
  fillOnly = dialog.mode == keysFill;
  return true;
}

void WavCmdWindow::ShowAutoKeyOutcome(const AutoKeyAnswer& answer, const std::string& voice) {
  const std::string detail = answer.detail.empty() ? "" : "\n" + answer.detail;
  switch (answer.outcome) {
    case AutoKeyOutcome::Ok:
    case AutoKeyOutcome::Cancelled:
      break;
    case AutoKeyOutcome::EmptyText:
      ShowNotice("Auto Key: the dialogue holds no words to key." + detail);
      break;
    case AutoKeyOutcome::NoFrames:
      ShowNotice("Auto Key: the range holds no frames.");
      break;
    case AutoKeyOutcome::UnknownWords:
      ShowNotice("Auto Key: these words could not be phonemised:" + WordList(answer.unknownWords));
      break;
    case AutoKeyOutcome::NoAlignment:
      ShowNotice("Auto Key: the dialogue could not be recognised in the recording." + detail);
      break;
    case AutoKeyOutcome::ModelMissing:
      ShowNotice("Auto Key: the speech model could not be loaded." + detail);
      break;
    case AutoKeyOutcome::UnknownLanguage:
      ShowNotice("Auto Key: unknown language " + voice + "." + detail);
      break;
  }
}

void WavCmdWindow::AutoKeyCommand(ItemVal) {
  if (playing != 0) return;
  if (projectLoaded == 0 || SheetState.frameCount == 0) {
    ShowNotice("No loaded Project !!");
    return;
  }
  AutoKeyDialog& dialog = *autoKeyDialog;
  const std::string voice = viewSettings.Get(kLanguageKey, "en-us");
  if (!dialog.HasLanguages()) dialog.SetLanguages(autoKeyEngine->Languages(), voice);
  dialog.SelectVoice(voice);
  dialog.exposure = std::clamp(viewSettings.GetInt(kExposureKey, 1), 1, 3);
  dialog.lead = std::max(0, viewSettings.GetInt(kLeadKey, 0));
  if (dialog.ShowModalDialog("") != M_OK) return;
  AutoKeyRequest request;
  bool fillOnly = false;
  if (!PrepareAutoKey(request, fillOnly)) return;
  AutoKeyAnswer answer;
  AutoKeyEngine& engine = *autoKeyEngine;
  const int result = vRunJob(this, "Auto Key", "Keying the dialogue...",
                             [&engine, &request, &answer](vJobControl& control) {
                               answer = engine.Run(request, control);
                               return static_cast<int>(answer.outcome);
                             });
  // A cancelled job leaves the track as it was.
  if (result == vJobCancelled || answer.outcome == AutoKeyOutcome::Cancelled) return;
  if (answer.outcome != AutoKeyOutcome::Ok) {
    ShowAutoKeyOutcome(answer, request.language);
    return;
  }
  std::vector<PhonemeKey> keys = answer.keys;
  if (fillOnly)
    keys = FillEmptyFrames(sheetView->KeysInRange(request.firstFrame, request.endFrame), keys);
  const std::uint64_t revision = sheetView->history.Revision();
  // One edit over the whole range, so one undo takes the auto-key back.
  if (sheetView->ReplaceKeysInRange(request.firstFrame, request.endFrame, keys) != 0) {
    ShowNotice("Memory Error");
    return;
  }
  if (sheetView->history.Revision() != revision) changed = 1;
  sheetView->RefreshSheet();
  if (!answer.skippedShapes.empty()) {
    ShowNotice("Auto Key: the phoneme table has no shape for these, so they were skipped:" +
               WordList(answer.skippedShapes));
  }
}
