#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vTypes.h"

class vCmdWindow;

// A modal dialog built from a command table. Each showing resets every text field and label to
// its table text (drop-down lists keep their choices), lets the fields report that text (in reverse
// table order), calls OnDisplayed and returns the id of the button that closed the dialog.
class vModalDialog {
 public:
  vModalDialog(vCmdWindow* owner, const std::string& title);
  virtual ~vModalDialog();
  vModalDialog(const vModalDialog&) = delete;
  vModalDialog& operator=(const vModalDialog&) = delete;

  void AddDialogCmds(const CommandObject* table);
  ItemVal ShowModalDialog(const std::string& message);

  // Base handling: OK and Cancel close the dialog.
  virtual void HandleDialogCommand(ItemVal id, ItemVal val, CmdType type);
  virtual void OnDisplayed() {}

  // Sets a control's text; a text field then reports the change.
  void SetString(ItemVal id, const std::string& text);
  // The text of a field, at most bufferSize - 1 characters.
  std::string GetTextIn(ItemVal id, int bufferSize) const;
  // The choices of a drop-down list; the first is chosen when the current choice is past them.
  void SetChoices(ItemVal id, const std::vector<std::string>& items);
  std::vector<std::string> GetChoices(ItemVal id) const;
  // The chosen item's index, -1 for none.
  int GetChoice(ItemVal id) const;
  void SetChoice(ItemVal id, int index);
  // Position of the dialog relative to the top left of the owner's inner area.
  void SetDialogPosition(int left, int top);
  void CloseDialog(ItemVal id);

  // What a user does: type a field's whole text, press a button (Escape and the close box
  // press Cancel, Enter the default button).
  void TypeText(ItemVal id, const std::string& text);
  // The field's widget now shows `text` (the user typed it).
  void FieldEdited(ItemVal id, const std::string& text);
  void PressButton(ItemVal id);
  // The user picks item `index` of a drop-down list, which then reports it.
  void ChooseItem(ItemVal id, int index);

  const std::string& Title() const { return title; }
  const std::string& Message() const { return message; }
  std::string GetString(ItemVal id) const;
  const std::vector<CommandObject>& Table() const { return table; }
  vCmdWindow* Owner() const { return owner; }
  int PositionX() const { return posX; }
  int PositionY() const { return posY; }
  bool HasPosition() const { return positioned; }
  ItemVal ClosedWith() const { return closedWith; }
  ItemVal DefaultButton() const;

  struct Impl;
  Impl& impl();

 private:
  vCmdWindow* owner;
  std::string title;
  std::string message;
  std::vector<CommandObject> table;
  std::vector<std::string> texts;  // current text of each row
  std::map<ItemVal, std::vector<std::string>> choices;
  std::map<ItemVal, int> chosen;
  int posX = 0;
  int posY = 0;
  bool positioned = false;
  ItemVal closedWith = 0;
  std::unique_ptr<Impl> d;
};
