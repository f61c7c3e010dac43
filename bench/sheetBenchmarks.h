#pragma once

// The start-up benchmark runs this program again as a child that exits at its first paint.
constexpr const char* kStartupChild = "--startup-child";
int RunStartupChild(int argc, char** argv);
