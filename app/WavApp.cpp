#include "WavApp.h"

#include "WavCmdWindow.h"
#include "sheetLayout.h"

WavApp theApp("Pelko", 1, 0, 0);

WavApp::WavApp(const std::string& name, int simSDI, int frameWidth, int frameHeight)
    : vApp(name, simSDI, frameWidth, frameHeight) {}

WavApp::~WavApp() = default;

void WavApp::HandleAppCommand(vCmdWindow* win, ItemVal id, ItemVal val, CmdType type) {
  vApp::HandleAppCommand(win, id, val, type);
}

int WavApp::CloseCommandWindow(vCmdWindow* win) {
  if (auto* window = dynamic_cast<WavCmdWindow*>(win)) {
    // Written on every close request, also when the close is then abandoned.
    window->ProcessSettings(false);
    if (window->ConfirmClose() == 0) return 0;
    window->StopRunningPlay();
  }
  if (win == commandWindow) commandWindow = nullptr;
  return vApp::CloseCommandWindow(win);
}

void WavApp::ExitApp() {
  vApp::ExitApp();
}

void WavApp::HandleAppKey(vCmdWindow* win, vKey key, unsigned shift) {
  vApp::HandleAppKey(win, key, shift);
}

vCmdWindow* WavApp::CreateCommandWindow(vCmdWindow* win, const std::string& caption, int width,
                                        int height, vWindowInfo* info) {
  const std::string title = caption.empty() ? "Pelko Wav App" : caption;
  commandWindow = win != nullptr ? win : new WavCmdWindow(title, width, height);
  return vApp::CreateCommandWindow(commandWindow, title, width, height, info);
}

int AppStart() {
  auto* window = static_cast<WavCmdWindow*>(theApp.CreateCommandWindow(
      nullptr, "No Project", sheet::kSheetWidth, sheet::kSheetHeight, nullptr));
  window->ProcessSettings(true);
  return 0;
}
