#pragma once

#include "vTypes.h"

extern const vMenu kMainMenu[];
extern const CommandObject kCommandBar[];
extern const CommandObject kStatusBar[];

extern const char kInitialStatus[];
constexpr int kStatusMaxChars = 79;
