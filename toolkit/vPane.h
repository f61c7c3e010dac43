#pragma once

class vCmdWindow;

// A pane of a command window: menu bar, command bar, canvas or status bar.
class vPane {
 public:
  virtual ~vPane() = default;

 protected:
  friend class vCmdWindow;
  // Builds the pane's widgets inside `win`; called once by vCmdWindow::AddPane.
  virtual void AttachTo(vCmdWindow& win) = 0;
};
