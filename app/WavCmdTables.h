#pragma once

#include "vTypes.h"

extern const vMenu kMainMenu[];
extern const CommandObject kCommandBar[];
extern const CommandObject kStatusBar[];

// A key with modifiers that stands for a command; the list ends with a vk_None row.
struct KeyShortcut {
  vKey key;  // lower-case letter
  unsigned modifiers;
  ItemVal command;
};
extern const KeyShortcut kShortcuts[];

extern const char kInitialStatus[];
constexpr int kStatusMaxChars = 79;
