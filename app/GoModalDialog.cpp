#include "GoModalDialog.h"

#include <utility>

#include "formatInput.h"

namespace {

const CommandObject kGotoTable[] = {
    {C_Blank, 1003, 0, "     ", CA_None, notSens, 0, 0, 0, nullptr},
    {C_Text, 1004, 0, " Loc_1", CA_NoBorder, notSens, 0, 1003, 0, nullptr},
    {C_TextIn, idLoc1Field, 0, "000", CA_TextInNotify, isSens, 1004, 1003, 8, nullptr},
    {C_Text, 1005, 0, " Loc_2", CA_NoBorder, notSens, 0, idLoc1Field, 0, nullptr},
    {C_TextIn, idLoc2Field, 0, "000", CA_TextInNotify, isSens, 1005, idLoc1Field, 8, nullptr},
    {C_Button, M_Cancel, 0, " Cancel ", CA_None, isSens, 0, idLoc2Field, 0, nullptr},
    {C_Button, M_OK, 0, " OK ", CA_DefaultButton, isSens, M_Cancel, idLoc2Field, 0, nullptr},
    {C_EndOfList, 0, 0, nullptr, CA_None, isSens, 0, 0, 0, nullptr},
};

constexpr int kLocChars = 9;

}  // namespace

GoModalDialog::GoModalDialog(vCmdWindow* owner, const std::string& title)
    : vModalDialog(owner, title) {
  AddDialogCmds(kGotoTable);
}

GoModalDialog::~GoModalDialog() = default;

void GoModalDialog::HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) {
  if (id == idLoc1Field && value == M_TextInChange) {
    loc1Text = GetTextIn(idLoc1Field, kLocChars + 1);
    ScanInt(loc1Text, loc1);
    selectedLoc = 0;
  } else if (id == idLoc2Field && value == M_TextInChange) {
    loc2Text = GetTextIn(idLoc2Field, kLocChars + 1);
    ScanInt(loc2Text, loc2);
    selectedLoc = 1;
  } else if (id == M_OK) {
    if (loc1 < 0) loc1 = 0;
    if (loc2 < 0) loc2 = 0;
    if (loc1 > loc2) {
      std::swap(loc1, loc2);
      selectedLoc = 1 - selectedLoc;  // still names the same frame
    }
    storedLoc1 = loc1;
    storedLoc2 = loc2;
  } else if (id == M_Cancel) {
    loc1 = storedLoc1;
    loc2 = storedLoc2;
  }
  vModalDialog::HandleDialogCommand(id, value, type);
}

void GoModalDialog::OnDisplayed() {
  loc1 = storedLoc1;
  loc2 = storedLoc2;
  loc1Text = std::to_string(loc1);
  SetString(idLoc1Field, loc1Text);
  loc2Text = std::to_string(loc2);
  SetString(idLoc2Field, loc2Text);
  SetDialogPosition(400, 0);
}
