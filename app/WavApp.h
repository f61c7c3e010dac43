#pragma once

#include "vApp.h"

class WavCmdWindow;

class WavApp : public vApp {
 public:
  WavApp(const std::string& name, int simSDI, int frameWidth, int frameHeight);
  ~WavApp() override;
  void HandleAppCommand(vCmdWindow* win, ItemVal id, ItemVal val, CmdType type) override;
  int CloseCommandWindow(vCmdWindow* win) override;
  void ExitApp() override;
  void HandleAppKey(vCmdWindow* win, vKey key, unsigned shift) override;
  vCmdWindow* CreateCommandWindow(vCmdWindow* win, const std::string& caption, int width,
                                  int height, vWindowInfo* info) override;

  vCmdWindow* commandWindow = nullptr;  // not owned: the toolkit destroys closed windows
};

extern WavApp theApp;
