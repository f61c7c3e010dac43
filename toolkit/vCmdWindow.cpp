#include "vCmdWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStatusBar>

#include "vApp.h"
#include "vCanvasPane.h"
#include "vPane.h"
#include "vQt.h"

vCmdWindow::Impl::Control* vCmdWindow::Impl::Find(ItemVal id) {
  for (Control& c : controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const vCmdWindow::Impl::Control* vCmdWindow::Impl::Find(ItemVal id) const {
  return const_cast<Impl*>(this)->Find(id);
}

void vQtMainWindow::closeEvent(QCloseEvent* event) {
  if (toolkitClosing) {
    event->accept();
    return;
  }
  // The application decides; when it closes the window the toolkit hides it.
  event->ignore();
  if (theVApp != nullptr) theVApp->CloseCommandWindow(&owner);
}

vKey vMapKey(int qtKey, const QString& text) {
  switch (qtKey) {
    case Qt::Key_Left:
      return vk_Left;
    case Qt::Key_Up:
      return vk_Up;
    case Qt::Key_Right:
      return vk_Right;
    case Qt::Key_Down:
      return vk_Down;
    case Qt::Key_Delete:
      return vk_Delete;
    default:
      break;
  }
  // Control turns a letter's text into a control character (or none): the letter is what counts.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z &&
      (text.isEmpty() || (text.size() == 1 && text.at(0).unicode() < 32))) {
    return static_cast<vKey>('a' + (qtKey - Qt::Key_A));
  }
  if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() < 256 &&
      text.at(0).unicode() != 127) {
    return text.at(0).unicode();
  }
  return vk_None;
}

void vQtMainWindow::keyPressEvent(QKeyEvent* event) {
  const vKey key = vMapKey(event->key(), event->text());
  if (key == vk_None) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  unsigned shift = 0;
  if (event->modifiers() & Qt::ShiftModifier) shift |= vKeyShift;
  if (event->modifiers() & Qt::ControlModifier) shift |= vKeyControl;
  if (event->modifiers() & Qt::AltModifier) shift |= vKeyAlt;
  owner.HandleKey(key, shift);
}

vCmdWindow::vCmdWindow(const std::string& caption, int width, int height)
    : initialWidth(width), initialHeight(height), d(std::make_unique<Impl>()) {
  d->window = new vQtMainWindow(*this);
  d->caption = caption;
  d->window->setWindowTitle(ToQ(caption));
}

vCmdWindow::~vCmdWindow() {
  d->window->toolkitClosing = true;
  delete d->window;
}

void vCmdWindow::HandleCommand(ItemVal id, ItemVal val, CmdType type) {
  if (theVApp != nullptr) theVApp->HandleAppCommand(this, id, val, type);
}

void vCmdWindow::HandleKey(vKey key, unsigned shift) {
  if (theVApp != nullptr) theVApp->HandleAppKey(this, key, shift);
}

void vCmdWindow::AddPane(vPane* pane) {
  if (pane != nullptr) pane->AttachTo(*this);
}

void vCmdWindow::SetValue(ItemVal id, ItemVal val) {
  for (Impl::Control& c : d->controls) {
    if (c.id == id && c.button) {
      const QSignalBlocker block(c.button);
      c.button->setChecked(val != 0);
      c.button->update();
    }
  }
  // A menu item given a value shows it as a check mark.
  auto it = d->actions.find(id);
  if (it != d->actions.end() && it->second) {
    const QSignalBlocker block(it->second);
    it->second->setCheckable(true);
    it->second->setChecked(val != 0);
  }
}

void vCmdWindow::SetString(ItemVal id, const std::string& text) {
  for (Impl::Control& c : d->controls) {
    if (c.id != id) continue;
    if (c.button) c.button->setText(ToQ(text));
    if (c.label) {
      c.label->setText(ToQ(text));
      if (c.fitsText) c.label->setFixedWidth(vStatusLabelWidth(*c.label));
    }
  }
}

void vCmdWindow::SetTitle(const std::string& caption) {
  d->caption = caption;
  d->window->setWindowTitle(ToQ(caption));
}

std::string vCmdWindow::GetTitle() const {
  return d->caption;
}

int vCmdWindow::GetValue(ItemVal id) const {
  const Impl::Control* c = d->Find(id);
  if (c == nullptr) {
    auto it = d->actions.find(id);
    if (it != d->actions.end() && it->second && it->second->isCheckable())
      return it->second->isChecked() ? 1 : 0;
  }
  if (c == nullptr || c->type != C_ToggleButton || !c->button) return -1;
  return c->button->isChecked() ? 1 : 0;
}

std::string vCmdWindow::GetString(ItemVal id) const {
  const Impl::Control* c = d->Find(id);
  if (c == nullptr) return {};
  if (c->button) return FromQ(c->button->text());
  if (c->label) return FromQ(c->label->text());
  return {};
}

std::string vCmdWindow::GetTip(ItemVal id) const {
  const Impl::Control* c = d->Find(id);
  return c != nullptr ? c->tip : std::string();
}

std::vector<ItemVal> vCmdWindow::ControlIds() const {
  std::vector<ItemVal> ids;
  for (const Impl::Control& c : d->controls) ids.push_back(c.id);
  return ids;
}

std::vector<vMenuEntry> vCmdWindow::MenuEntries() const {
  return d->menus;
}

bool vCmdWindow::IsShown() const {
  return d->window->isVisible();
}

void vCmdWindow::ClickControl(ItemVal id) {
  Impl::Control* c = d->Find(id);
  if (c != nullptr && c->button) c->button->click();
}

void vCmdWindow::ChooseMenuItem(ItemVal id) {
  auto it = d->actions.find(id);
  if (it != d->actions.end() && it->second) it->second->trigger();
}

void vCmdWindow::RequestClose() {
  d->window->close();
}

void vCmdWindow::ShowWindow() {
  // The given size is the drawing area's (its size hint); the bars come on top of it.
  if (d->window->centralWidget() == nullptr) d->window->resize(initialWidth, initialHeight);
  d->window->adjustSize();
  d->window->show();
  for (vCanvasPane* canvas : d->canvases) canvas->RepaintAll();
}

void vCmdWindow::HideWindow() {
  d->window->toolkitClosing = true;
  d->window->hide();
  d->window->toolkitClosing = false;
}
