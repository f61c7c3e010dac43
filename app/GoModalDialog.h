#pragma once

#include <string>

#include "vModalDialog.h"

enum : ItemVal { idLoc1Field = 1001, idLoc2Field = 1002 };

// Goto Frame: edits the two remembered locations and selects one of them.
class GoModalDialog : public vModalDialog {
 public:
  GoModalDialog(vCmdWindow* owner, const std::string& title);
  ~GoModalDialog() override;
  void HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) override;
  void OnDisplayed() override;

  std::string loc1Text;
  std::string loc2Text;
  int loc1 = 0;
  int loc2 = 0;
  int selectedLoc = 0;  // 0: location 1, 1: location 2
  // The locations as last confirmed with OK; one dialog exists, so they live with it.
  int storedLoc1 = 0;
  int storedLoc2 = 0;
};
