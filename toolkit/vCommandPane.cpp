#include "vCommandPane.h"

#include <QFontMetrics>
#include <QStatusBar>

#include "vQt.h"

int vStatusLabelWidth(const QLabel& label) {
  return QFontMetrics(label.font()).horizontalAdvance(label.text()) + 8;
}

struct vCommandPane::Impl {
  QPointer<QToolBar> toolBar;
  std::vector<QPointer<QWidget>> widgets;
};

vCommandPane::vCommandPane(const CommandObject* table, PaneType type)
    : table(table), type(type), impl(std::make_unique<Impl>()) {}

vCommandPane::~vCommandPane() {
  for (QPointer<QWidget>& w : impl->widgets) delete w.data();
  delete impl->toolBar.data();
}

void vCommandPane::AttachTo(vCmdWindow& win) {
  vQtMainWindow* window = win.impl().window;
  QStatusBar* status = nullptr;
  if (type == P_Status) {
    status = window->statusBar();
    status->setSizeGripEnabled(false);
  } else {
    impl->toolBar = window->addToolBar(QStringLiteral("Commands"));
    impl->toolBar->setMovable(false);
    impl->toolBar->setFloatable(false);
    impl->toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    impl->toolBar->toggleViewAction()->setVisible(false);
  }
  for (const CommandObject* row = table; row != nullptr && row->cmdType != C_EndOfList; ++row) {
    vCmdWindow::Impl::Control control{row->cmdId, row->cmdType, {}, {}, row->tip ? row->tip : ""};
    QWidget* widget = nullptr;
    if (row->cmdType == C_Button || row->cmdType == C_ToggleButton) {
      auto* button = new QToolButton();
      button->setText(ToQ(row->title));
      button->setFocusPolicy(Qt::NoFocus);
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      const ItemVal id = row->cmdId;
      if (row->cmdType == C_ToggleButton) {
        button->setCheckable(true);
        button->setChecked(row->retVal != 0);
        // The button has flipped itself; its command carries the new state.
        QObject::connect(button, &QToolButton::clicked, button, [&win, id](bool checked) {
          win.HandleCommand(id, checked ? 1 : 0, C_ToggleButton);
        });
      } else {
        QObject::connect(button, &QToolButton::clicked, button,
                         [&win, id] { win.HandleCommand(id, 0, C_Button); });
      }
      control.button = button;
      widget = button;
    } else {
      auto* label = new QLabel(ToQ(row->title));
      if (type == P_Status) {
        label->setFrameShape(QFrame::NoFrame);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(vStatusLabelWidth(*label));
        control.fitsText = true;
      }
      control.label = label;
      widget = label;
    }
    if (row->tip != nullptr) widget->setToolTip(ToQ(row->tip));
    widget->setEnabled(row->sensitive != notSens || row->cmdType == C_Blank);
    if (status != nullptr) {
      status->addWidget(widget);
      impl->widgets.emplace_back(widget);
    } else {
      impl->toolBar->addWidget(widget);
    }
    win.impl().controls.push_back(control);
  }
}
