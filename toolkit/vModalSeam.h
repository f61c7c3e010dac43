#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vTypes.h"

class vCmdWindow;
class vModalDialog;
class vJobControl;

enum class vChooserKind { Open, Save };

// Every modal interaction passes through one seam, so tests can script the answers and record
// what was shown. The default seam shows Qt's dialogs.
class vModalSeam {
 public:
  virtual ~vModalSeam() = default;
  virtual void Notice(vCmdWindow* owner, const std::string& title, const std::string& text) = 0;
  // 1 Yes, 0 No, -1 Cancel or closed.
  virtual int YesNoCancel(vCmdWindow* owner, const std::string& title, const std::string& text) = 0;
  // true with the chosen path in `path`; false when cancelled.
  virtual bool ChooseFile(vCmdWindow* owner, vChooserKind kind, const std::string& title,
                          std::string& path, const std::vector<std::string>& patterns,
                          int patternIndex) = 0;
  // Runs a dialog that the toolkit has reset; returns the id of the button that closed it.
  virtual ItemVal RunDialog(vModalDialog& dialog) = 0;
  virtual void ShowHelp(vCmdWindow* owner, const std::string& helpFile, int topic) = 0;
  // Runs long work with a progress box: the work's result, or vJobCancelled.
  virtual int RunJob(vCmdWindow* owner, const std::string& title, const std::string& label,
                     const std::function<int(vJobControl&)>& work) = 0;
};

vModalSeam& vSeam();
// Installs a seam; nullptr restores the default one.
void vInstallSeam(vModalSeam* seam);
