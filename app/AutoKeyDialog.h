#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vModalDialog.h"

enum : ItemVal {
  idDialogueLabel = 1101,
  idDialogueText = 1102,
  idRangeLabel = 1103,
  idRangeList = 1104,
  idExposureLabel = 1105,
  idExposureList = 1106,
  idLeadLabel = 1107,
  idLeadField = 1108,
  idKeysLabel = 1109,
  idKeysList = 1110,
  idLanguageLabel = 1111,
  idLanguageList = 1112,
};

// The choices of the Keys list.
enum AutoKeyMode { keysReplace = 0, keysFill = 1 };

// Edit > Auto Key from Dialogue: the dialogue text and how to key it. The text and the choices
// are kept between uses.
class AutoKeyDialog : public vModalDialog {
 public:
  AutoKeyDialog(vCmdWindow* owner, const std::string& title);
  ~AutoKeyDialog() override;
  void HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) override;
  void OnDisplayed() override;

  // The languages offered, (voice name, display name); `voice` is chosen when it is among them
  // (a language name alone picks its first regional voice), else en-us, else the first.
  void SetLanguages(const std::vector<std::pair<std::string, std::string>>& languages,
                    const std::string& voice);
  bool HasLanguages() const { return !voices.empty(); }
  // The chosen language's voice name.
  std::string Voice() const;
  void SelectVoice(const std::string& voice);

  std::string dialogue;
  int range = 0;         // an AutoKeyRangeChoice
  int exposure = 1;      // 1, 2 or 3
  std::string leadText;  // the lead field's text
  int lead = 0;          // the lead the field starts with
  int mode = keysReplace;

 private:
  std::vector<std::string> voices;
};
