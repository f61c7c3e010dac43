#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vTypes.h"

class vCmdWindow;

// The toolkit's per-window record.
struct vWindowInfo {
  std::string caption;
};

// The application object. One instance is constructed statically; the program's main calls
// `Run` with AppStart.
class vApp {
 public:
  vApp(const std::string& name, int simSDI = 0, int frameWidth = 0, int frameHeight = 0);
  virtual ~vApp();
  vApp(const vApp&) = delete;
  vApp& operator=(const vApp&) = delete;

  virtual void HandleAppCommand(vCmdWindow* win, ItemVal id, ItemVal val, CmdType type);
  // The toolkit's close: removes the window, destroys it later, ends the loop after the last.
  virtual int CloseCommandWindow(vCmdWindow* win);
  // Asks every window to close through CloseCommandWindow; the first 0 abandons the exit.
  virtual void ExitApp();
  virtual void HandleAppKey(vCmdWindow* win, vKey key, unsigned shift);
  // Registers `win` (never null here) and shows it with its caption and size.
  virtual vCmdWindow* CreateCommandWindow(vCmdWindow* win, const std::string& caption, int width,
                                          int height, vWindowInfo* info);

  const std::string& name() const { return appName; }
  int IsSDI() const { return simSDI; }

  // Starts the GUI, calls `start` once, runs the event loop.
  int Run(int argc, char** argv, int (*start)());
  const std::vector<vCmdWindow*>& Windows() const { return openWindows; }
  bool ExitRequested() const { return exitRequested; }
  // Destroys the windows closed so far; the event loop also does this when it is idle.
  void DestroyClosedWindows();
  // Destroys every window at once (end of the program, test teardown).
  void DestroyAllWindows();

 private:
  std::string appName;
  int simSDI;
  int frameWidth;
  int frameHeight;
  std::vector<vCmdWindow*> openWindows;
  std::vector<vCmdWindow*> closedWindows;
  std::vector<std::unique_ptr<vWindowInfo>> windowInfos;
  bool exitRequested = false;
};

extern vApp* theVApp;

// The program's start routine, handed to vApp::Run by main.
int AppStart();
