#include "AutoKeyDialog.h"

#include <algorithm>

namespace {

const CommandObject kAutoKeyTable[] = {
    {C_Label, idDialogueLabel, 0, "Dialogue:", CA_None, isSens, 0, 0, 0, nullptr},
    {C_TextBox, idDialogueText, 6, "", CA_None, isSens, 0, idDialogueLabel, 60, nullptr},
    {C_Label, idRangeLabel, 0, "Range:", CA_None, isSens, 0, idDialogueText, 0, nullptr},
    {C_ComboBox, idRangeList, 0, "", CA_None, isSens, idRangeLabel, idDialogueText, 0, nullptr},
    {C_Label, idExposureLabel, 0, "Exposure:", CA_None, isSens, 0, idRangeLabel, 0, nullptr},
    {C_ComboBox, idExposureList, 0, "", CA_None, isSens, idExposureLabel, idRangeLabel, 0, nullptr},
    {C_Label, idLeadLabel, 0, "Lead (frames):", CA_None, isSens, 0, idExposureLabel, 0, nullptr},
    {C_TextIn, idLeadField, 0, "0", CA_TextInNotify, isSens, idLeadLabel, idExposureLabel, 4,
     nullptr},
    {C_Label, idKeysLabel, 0, "Keys:", CA_None, isSens, 0, idLeadLabel, 0, nullptr},
    {C_ComboBox, idKeysList, 0, "", CA_None, isSens, idKeysLabel, idLeadLabel, 0, nullptr},
    {C_Label, idLanguageLabel, 0, "Language:", CA_None, isSens, 0, idKeysLabel, 0, nullptr},
    {C_ComboBox, idLanguageList, 0, "", CA_None, isSens, idLanguageLabel, idKeysLabel, 0, nullptr},
    {C_Button, M_Cancel, 0, " Cancel ", CA_None, isSens, 0, idLanguageLabel, 0, nullptr},
    {C_Button, M_OK, 0, "  OK  ", CA_DefaultButton, isSens, M_Cancel, idLanguageLabel, 0, nullptr},
    {C_EndOfList, 0, 0, nullptr, CA_None, isSens, 0, 0, 0, nullptr},
};

constexpr int kLeadChars = 6;
constexpr const char* kDefaultVoice = "en-us";

}  // namespace

AutoKeyDialog::AutoKeyDialog(vCmdWindow* owner, const std::string& title)
    : vModalDialog(owner, title) {
  AddDialogCmds(kAutoKeyTable);
  SetChoices(idRangeList,
             {"The whole recording", "Location 1 to location 2", "The ten visible frames"});
  SetChoices(idExposureList, {"On ones", "On twos", "On threes"});
  SetChoices(idKeysList, {"Replace the keys in the range", "Only fill frames without a key"});
}

AutoKeyDialog::~AutoKeyDialog() = default;

void AutoKeyDialog::OnDisplayed() {
  SetString(idDialogueText, dialogue);
  SetString(idLeadField, std::to_string(lead));
  SetChoice(idRangeList, range);
  SetChoice(idExposureList, exposure - 1);
  SetChoice(idKeysList, mode);
}

void AutoKeyDialog::HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) {
  if (id == idDialogueText) dialogue = GetString(idDialogueText);
  if (id == idLeadField) leadText = GetTextIn(idLeadField, kLeadChars + 1);
  if (id == idRangeList) range = GetChoice(idRangeList);
  if (id == idExposureList) exposure = GetChoice(idExposureList) + 1;
  if (id == idKeysList) mode = GetChoice(idKeysList);
  vModalDialog::HandleDialogCommand(id, value, type);
}

void AutoKeyDialog::SetLanguages(const std::vector<std::pair<std::string, std::string>>& languages,
                                 const std::string& voice) {
  voices.clear();
  std::vector<std::string> names;
  for (const auto& [name, display] : languages) {
    voices.push_back(name);
    // The voice name beside the display name tells apart languages of one name.
    names.push_back(display + " (" + name + ")");
  }
  SetChoices(idLanguageList, names);
  SelectVoice(voice);
}

void AutoKeyDialog::SelectVoice(const std::string& voice) {
  auto it = std::find(voices.begin(), voices.end(), voice);
  // A language name alone ("fr") stands for its first regional voice ("fr-fr").
  if (it == voices.end() && !voice.empty()) {
    it = std::find_if(voices.begin(), voices.end(),
                      [&](const std::string& v) { return v.rfind(voice + "-", 0) == 0; });
  }
  if (it == voices.end()) it = std::find(voices.begin(), voices.end(), kDefaultVoice);
  if (it == voices.end()) it = voices.begin();
  if (it != voices.end()) SetChoice(idLanguageList, static_cast<int>(it - voices.begin()));
}

std::string AutoKeyDialog::Voice() const {
  const int chosen = GetChoice(idLanguageList);
  if (chosen < 0 || chosen >= static_cast<int>(voices.size())) return kDefaultVoice;
  return voices[static_cast<std::size_t>(chosen)];
}
