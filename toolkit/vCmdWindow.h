#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vTypes.h"

class vPane;

// A menu entry as the window shows it.
struct vMenuEntry {
  std::string label;
  ItemVal id;
  std::vector<vMenuEntry> items;
};

// The command window: panes stacked in the order added (menu bar, command bar, canvas,
// status bar). Commands, keys and close requests of the window arrive here.
class vCmdWindow {
 public:
  vCmdWindow(const std::string& caption, int width, int height);
  virtual ~vCmdWindow();
  vCmdWindow(const vCmdWindow&) = delete;
  vCmdWindow& operator=(const vCmdWindow&) = delete;

  // Default: the application's command handling.
  virtual void HandleCommand(ItemVal id, ItemVal val, CmdType type);
  // Default: the application's key handling, which ignores the key.
  virtual void HandleKey(vKey key, unsigned shift);

  void AddPane(vPane* pane);
  // Sets a toggle's state (1 pressed, 0 released) without sending its command.
  void SetValue(ItemVal id, ItemVal val);
  // Sets the text of a label or a button face.
  void SetString(ItemVal id, const std::string& text);
  void SetTitle(const std::string& caption);

  std::string GetTitle() const;
  // A toggle's or a checked menu item's state; -1 for no toggle of that id.
  int GetValue(ItemVal id) const;
  std::string GetString(ItemVal id) const;
  std::string GetTip(ItemVal id) const;
  // The controls of the command bar and status bar, in table order.
  std::vector<ItemVal> ControlIds() const;
  std::vector<vMenuEntry> MenuEntries() const;
  int InitialWidth() const { return initialWidth; }
  int InitialHeight() const { return initialHeight; }
  bool IsShown() const;

  // As a user would: a click on a control (a toggle flips, then sends its new state), a menu
  // item, a close request through the window's close box.
  void ClickControl(ItemVal id);
  void ChooseMenuItem(ItemVal id);
  void RequestClose();

  struct Impl;
  Impl& impl() { return *d; }

 private:
  friend class vApp;
  void ShowWindow();
  void HideWindow();

  int initialWidth;
  int initialHeight;
  std::unique_ptr<Impl> d;
};
