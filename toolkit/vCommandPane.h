#pragma once

#include <memory>

#include "vPane.h"
#include "vTypes.h"

enum PaneType { P_Commands, P_Status };

// A command bar, or in its status-bar form the window's status line, built from a static table.
class vCommandPane : public vPane {
 public:
  explicit vCommandPane(const CommandObject* table, PaneType type = P_Commands);
  ~vCommandPane() override;

 protected:
  void AttachTo(vCmdWindow& win) override;

 private:
  struct Impl;
  const CommandObject* table;
  PaneType type;
  std::unique_ptr<Impl> impl;
};
