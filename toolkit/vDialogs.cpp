#include "vDialogs.h"

#include <filesystem>
#include <system_error>

#include "vModalSeam.h"

vNoticeDialog::vNoticeDialog(vCmdWindow* owner, std::string title)
    : owner(owner), title(std::move(title)) {}

void vNoticeDialog::Notice(const std::string& text) {
  vSeam().Notice(owner, title, text);
}

vYNReplyDialog::vYNReplyDialog(vCmdWindow* owner, std::string title)
    : owner(owner), title(std::move(title)) {}

int vYNReplyDialog::AskYN(const std::string& text) {
  const int answer = vSeam().YesNoCancel(owner, title, text);
  return answer == 1 || answer == 0 ? answer : -1;
}

vFileSelect::vFileSelect(vCmdWindow* owner) : owner(owner) {}

namespace {

int Choose(vCmdWindow* owner, vChooserKind kind, const std::string& title, std::string& path,
           const std::vector<std::string>& patterns, int patternIndex) {
  std::string chosen = path;
  if (!vSeam().ChooseFile(owner, kind, title, chosen, patterns, patternIndex)) return 0;
  // Absolute before the working directory moves, so the path still names the chosen file.
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(chosen, error);
  path = error ? chosen : full.string();
  // Like the platform's chooser, leave the chosen file's folder as the working directory.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::current_path(folder, ignored);
  }
  return 1;
}

}  // namespace

int vFileSelect::FileSelect(const std::string& title, std::string& path,
                            const std::vector<std::string>& patterns, int patternIndex) {
  return Choose(owner, vChooserKind::Open, title, path, patterns, patternIndex);
}

int vFileSelect::FileSelectSave(const std::string& title, std::string& path,
                                const std::vector<std::string>& patterns, int patternIndex) {
  return Choose(owner, vChooserKind::Save, title, path, patterns, patternIndex);
}

void vShowHelp(vCmdWindow* owner, const std::string& helpFile, int topic) {
  vSeam().ShowHelp(owner, helpFile, topic);
}
