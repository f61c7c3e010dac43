#pragma once

#include <string>

#include "vModalDialog.h"

enum : ItemVal {
  idFpsField = 1001,
  idLoadWave = 1002,
  idWaveLabel = 1007,
  idCancel = 32150,
  idOk = 32152
};

// New Project: the recording and the frame rate of a new project.
class NfilDialog : public vModalDialog {
 public:
  NfilDialog(vCmdWindow* owner, const std::string& title);
  ~NfilDialog() override;
  void HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) override;
  void ChooseWaveFile();

  std::string wavePath;  // kept between uses
  std::string fpsText;   // the field's first five characters
};
