#include "vApp.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>

#include "vCmdWindow.h"

vApp* theVApp = nullptr;

vApp::vApp(const std::string& name, int simSDI, int frameWidth, int frameHeight)
    : appName(name), simSDI(simSDI), frameWidth(frameWidth), frameHeight(frameHeight) {
  theVApp = this;
}

vApp::~vApp() {
  if (theVApp == this) theVApp = nullptr;
}

void vApp::HandleAppCommand(vCmdWindow*, ItemVal id, ItemVal, CmdType) {
  if (id == M_Exit) ExitApp();
}

int vApp::CloseCommandWindow(vCmdWindow* win) {
  auto it = std::find(openWindows.begin(), openWindows.end(), win);
  if (it == openWindows.end()) return 1;
  openWindows.erase(it);
  win->HideWindow();
  closedWindows.push_back(win);
  // The window may be closing from inside one of its own handlers: destroy it when idle.
  if (QCoreApplication::instance() != nullptr) {
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { DestroyClosedWindows(); });
  }
  if (openWindows.empty() && QCoreApplication::instance() != nullptr) QCoreApplication::quit();
  return 1;
}

void vApp::ExitApp() {
  exitRequested = true;
  const std::vector<vCmdWindow*> windows = openWindows;
  for (vCmdWindow* win : windows) {
    if (CloseCommandWindow(win) == 0) {
      exitRequested = false;
      return;
    }
  }
}

void vApp::HandleAppKey(vCmdWindow*, vKey, unsigned) {}

vCmdWindow* vApp::CreateCommandWindow(vCmdWindow* win, const std::string& caption, int, int,
                                      vWindowInfo* info) {
  if (win == nullptr) return nullptr;
  if (info == nullptr) {
    windowInfos.push_back(std::make_unique<vWindowInfo>(vWindowInfo{caption}));
  }
  openWindows.push_back(win);
  win->ShowWindow();
  return win;
}

void vApp::DestroyClosedWindows() {
  std::vector<vCmdWindow*> doomed;
  doomed.swap(closedWindows);
  for (vCmdWindow* win : doomed) delete win;
}

void vApp::DestroyAllWindows() {
  std::vector<vCmdWindow*> doomed;
  doomed.swap(openWindows);
  for (vCmdWindow* win : doomed) delete win;
  DestroyClosedWindows();
  windowInfos.clear();
}

int vApp::Run(int argc, char** argv, int (*start)()) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(appName));
  QApplication::setApplicationDisplayName(QString::fromStdString(appName));
  QApplication::setQuitOnLastWindowClosed(false);
  start();
  int rc = 0;
  if (!openWindows.empty()) rc = QApplication::exec();
  DestroyAllWindows();
  return rc;
}
