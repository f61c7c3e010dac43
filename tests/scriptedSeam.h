#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vModalDialog.h"
#include "vModalSeam.h"

// A modal seam for tests: answers come from queues, everything shown is recorded. An
// interaction without a queued answer is cancelled.
class ScriptedSeam : public vModalSeam {
 public:
  struct Shown {
    std::string kind;  // "notice", "question", "open", "save", "dialog", "help", "job"
    std::string title;
    std::string text;  // message, initial path, or help file
    int number = 0;    // chooser pattern index, help topic
    std::vector<std::string> patterns;
  };

  ScriptedSeam() { vInstallSeam(this); }
  ~ScriptedSeam() override { vInstallSeam(nullptr); }

  void Notice(vCmdWindow*, const std::string& title, const std::string& text) override;
  int YesNoCancel(vCmdWindow*, const std::string& title, const std::string& text) override;
  bool ChooseFile(vCmdWindow*, vChooserKind kind, const std::string& title, std::string& path,
                  const std::vector<std::string>& patterns, int patternIndex) override;
  ItemVal RunDialog(vModalDialog& dialog) override;
  void ShowHelp(vCmdWindow*, const std::string& helpFile, int topic) override;
  // Runs the work on the calling thread; records the title and label as a "job".
  int RunJob(vCmdWindow*, const std::string& title, const std::string& label,
             const std::function<int(vJobControl&)>& work) override;

  // The texts of the notices, in order.
  std::vector<std::string> Notices() const;
  std::vector<std::string> Kinds() const;
  void Clear() { shown.clear(); }

  std::vector<Shown> shown;
  std::deque<int> answers;
  std::deque<std::optional<std::string>> files;
  std::deque<std::function<void(vModalDialog&)>> dialogScripts;
  // A job is cancelled once the work has reported this many times; -1 never.
  int cancelJobAfterReports = -1;
  // The fractions the last job reported.
  std::vector<double> jobReports;
  // Called while a notice is shown, as a nested event loop would run ticks.
  std::function<void()> duringNotice;
};
