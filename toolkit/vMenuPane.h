#pragma once

#include <memory>

#include "vPane.h"
#include "vTypes.h"

// A menu bar built from a static table of menus.
class vMenuPane : public vPane {
 public:
  explicit vMenuPane(const vMenu* menus);
  ~vMenuPane() override;

 protected:
  void AttachTo(vCmdWindow& win) override;

 private:
  struct Impl;
  const vMenu* table;
  std::unique_ptr<Impl> impl;
};
