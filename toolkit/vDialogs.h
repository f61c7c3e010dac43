#pragma once

#include <string>
#include <vector>

class vCmdWindow;

// Modal notice box with an OK button.
class vNoticeDialog {
 public:
  explicit vNoticeDialog(vCmdWindow* owner, std::string title = "Notice");
  void Notice(const std::string& text);

 private:
  vCmdWindow* owner;
  std::string title;
};

// Yes/No/Cancel box: 1 Yes (the default), 0 No, -1 Cancel or closed.
class vYNReplyDialog {
 public:
  explicit vYNReplyDialog(vCmdWindow* owner, std::string title = "Yes or No");
  int AskYN(const std::string& text);

 private:
  vCmdWindow* owner;
  std::string title;
};

// File choosers. `path` holds the initial path and receives the choice; the chooser leaves the
// chosen file's folder as the working directory. The save chooser asks before an existing file
// is replaced. Both return 1 when a file was chosen, 0 when cancelled.
class vFileSelect {
 public:
  explicit vFileSelect(vCmdWindow* owner);
  int FileSelect(const std::string& title, std::string& path,
                 const std::vector<std::string>& patterns, int patternIndex);
  int FileSelectSave(const std::string& title, std::string& path,
                     const std::vector<std::string>& patterns, int patternIndex);

 private:
  vCmdWindow* owner;
};

// Opens a help file at a topic number.
void vShowHelp(vCmdWindow* owner, const std::string& helpFile, int topic);
