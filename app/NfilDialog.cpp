#include "NfilDialog.h"

#include <string>
#include <vector>

#include "vDialogs.h"

namespace {

const CommandObject kNewProjectTable[] = {
    {C_Label, 1006, 0, "  Frames per Second", CA_None, isSens, 0, 0, 0, nullptr},
    {C_TextIn, idFpsField, 0, "25", CA_TextInNotify, isSens, 1006, 0, 5, nullptr},
    {C_Blank, 1004, 0, "         ", CA_None, notSens, 0, 1006, 0, nullptr},
    {C_Button, idLoadWave, 0, " Load Wave ", CA_None, isSens, 1004, 1004, 0, nullptr},
    {C_Label, idWaveLabel, 0, "               No wave Selected             ", CA_None, isSens, 0,
     idLoadWave, 0, nullptr},
    {C_Blank, 1003, 0, "       ", CA_None, notSens, 0, idWaveLabel, 0, nullptr},
    {C_Blank, 1005, 0, "   ", CA_None, notSens, 0, 1004, 0, nullptr},
    {C_Button, idCancel, 0, " Cancel ", CA_None, isSens, 1005, 1003, 0, nullptr},
    {C_Button, idOk, 0, "  OK  ", CA_DefaultButton, isSens, idCancel, 1003, 0, nullptr},
    {C_EndOfList, 0, 0, nullptr, CA_None, isSens, 0, 0, 0, nullptr},
};

constexpr int kFpsChars = 5;

// What the decoder reads beside the WAVE files the clip opens itself.
const std::vector<std::string> kRecordingPatterns = {
    "*.wav", "*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 *.rf64", "*"};

}  // namespace

NfilDialog::NfilDialog(vCmdWindow* owner, const std::string& title) : vModalDialog(owner, title) {
  AddDialogCmds(kNewProjectTable);
}

NfilDialog::~NfilDialog() = default;

void NfilDialog::HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) {
  if (id == idFpsField) {
    fpsText = GetTextIn(idFpsField, kFpsChars + 1);
  } else if (id == idLoadWave) {
    ChooseWaveFile();
    SetString(idWaveLabel, wavePath);
  }
  vModalDialog::HandleDialogCommand(id, value, type);
}

void NfilDialog::ChooseWaveFile() {
  std::string path = wavePath;
  if (vFileSelect(Owner()).FileSelect("Open PelkoXsheet File", path, kRecordingPatterns, 0) != 0 &&
      !path.empty()) {
    wavePath = path;
  }
}
