#include "scriptedSeam.h"

#include "vJob.h"

void ScriptedSeam::Notice(vCmdWindow*, const std::string& title, const std::string& text) {
  shown.push_back({"notice", title, text, 0, {}});
  if (duringNotice) duringNotice();
}

int ScriptedSeam::YesNoCancel(vCmdWindow*, const std::string& title, const std::string& text) {
  shown.push_back({"question", title, text, 0, {}});
  if (answers.empty()) return -1;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

bool ScriptedSeam::ChooseFile(vCmdWindow*, vChooserKind kind, const std::string& title,
                              std::string& path, const std::vector<std::string>& patterns,
                              int patternIndex) {
  shown.push_back(
      {kind == vChooserKind::Open ? "open" : "save", title, path, patternIndex, patterns});
  if (files.empty()) return false;
  const std::optional<std::string> answer = files.front();
  files.pop_front();
  if (!answer) return false;
  path = *answer;
  return true;
}

ItemVal ScriptedSeam::RunDialog(vModalDialog& dialog) {
  shown.push_back({"dialog", dialog.Title(), dialog.Message(), 0, {}});
  if (dialogScripts.empty()) {
    dialog.PressButton(M_Cancel);
  } else {
    const auto script = dialogScripts.front();
    dialogScripts.pop_front();
    script(dialog);
  }
  return dialog.ClosedWith();
}

void ScriptedSeam::ShowHelp(vCmdWindow*, const std::string& helpFile, int topic) {
  shown.push_back({"help", "", helpFile, topic, {}});
}

std::vector<std::string> ScriptedSeam::Notices() const {
  std::vector<std::string> texts;
  for (const Shown& s : shown) {
    if (s.kind == "notice") texts.push_back(s.text);
  }
  return texts;
}

std::vector<std::string> ScriptedSeam::Kinds() const {
  std::vector<std::string> kinds;
  for (const Shown& s : shown) kinds.push_back(s.kind);
  return kinds;
}

namespace {

class ScriptedJobControl : public vJobControl {
 public:
  ScriptedJobControl(int cancelAfter, std::vector<double>& reports)
      : cancelAfter(cancelAfter), reports(reports) {}
  void Report(double fraction) override { reports.push_back(fraction); }
  bool Cancelled() const override {
    return cancelAfter >= 0 && static_cast<int>(reports.size()) >= cancelAfter;
  }

 private:
  int cancelAfter;
  std::vector<double>& reports;
};

}  // namespace

int ScriptedSeam::RunJob(vCmdWindow*, const std::string& title, const std::string& label,
                         const std::function<int(vJobControl&)>& work) {
  shown.push_back({"job", title, label, 0, {}});
  jobReports.clear();
  ScriptedJobControl control(cancelJobAfterReports, jobReports);
  const int result = work(control);
  return control.Cancelled() ? vJobCancelled : result;
}
