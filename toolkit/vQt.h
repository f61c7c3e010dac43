#pragma once

// Qt side of the toolkit; included only by the toolkit's own .cpp files.

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "vCmdWindow.h"

inline QString ToQ(const std::string& s) {
  return QString::fromStdString(s);
}
inline std::string FromQ(const QString& s) {
  return s.toStdString();
}

class vQtMainWindow : public QMainWindow {
 public:
  explicit vQtMainWindow(vCmdWindow& owner) : owner(owner) {}
  bool toolkitClosing = false;
  // No menu of bars to hide: without the command bar no play or navigation control is left.
  QMenu* createPopupMenu() override { return nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  vCmdWindow& owner;
};

struct vCmdWindow::Impl {
  struct Control {
    ItemVal id;
    CmdType type;
    QPointer<QToolButton> button;
    QPointer<QLabel> label;
    std::string tip;
    bool fitsText = false;  // a status label: as wide as its text, so none of it is clipped
  };
  vQtMainWindow* window = nullptr;  // owned; deleted by ~vCmdWindow
  std::string caption;
  std::vector<Control> controls;
  std::vector<vMenuEntry> menus;
  std::map<ItemVal, QPointer<QAction>> actions;
  std::vector<class vCanvasPane*> canvases;

  Control* Find(ItemVal id);
  const Control* Find(ItemVal id) const;
};

// Where dialog positions count from: the window's inner area below its caption and menu.
QPoint vDialogOrigin(const QMainWindow& window);

// The width a status label needs to show its whole text.
int vStatusLabelWidth(const QLabel& label);

// Maps a Qt key event to the toolkit's key code; vk_None for keys the program never sees.
vKey vMapKey(int qtKey, const QString& text);
