#include "vMenuPane.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "vQt.h"

struct vMenuPane::Impl {
  std::vector<QPointer<QMenu>> menus;
};

vMenuPane::vMenuPane(const vMenu* menus) : table(menus), impl(std::make_unique<Impl>()) {}

vMenuPane::~vMenuPane() {
  for (QPointer<QMenu>& menu : impl->menus) delete menu.data();
}

void vMenuPane::AttachTo(vCmdWindow& win) {
  QMenuBar* bar = win.impl().window->menuBar();
  for (const vMenu* top = table; top != nullptr && top->label != nullptr; ++top) {
    vMenuEntry entry{top->label, top->menuId, {}};
    QMenu* menu = bar->addMenu(ToQ(top->label));
    impl->menus.emplace_back(menu);
    for (const vMenu* item = top->subMenu; item != nullptr && item->label != nullptr; ++item) {
      entry.items.push_back({item->label, item->menuId, {}});
      if (std::string(item->label) == "-") {
        menu->addSeparator();
        continue;
      }
      // "Label\tShortcut": the text after the tab is the item's key sequence.
      const std::string label = item->label;
      const std::size_t tab = label.find('\t');
      QAction* action = menu->addAction(ToQ(label.substr(0, tab)));
      if (tab != std::string::npos) {
        action->setShortcut(
            QKeySequence::fromString(ToQ(label.substr(tab + 1)), QKeySequence::PortableText));
      }
      const ItemVal id = item->menuId;
      QObject::connect(action, &QAction::triggered, menu,
                       [&win, id] { win.HandleCommand(id, 0, C_Button); });
      win.impl().actions[id] = action;
    }
    win.impl().menus.push_back(entry);
  }
}
