#pragma once

#include <string>

// Switches the C library to a German locale, whose decimal point is a comma, as Qt does at
// start-up from the user's environment. When the machine has none, one is built with localedef
// under LOCPATH. Returns the locale's name, or "" when none can be had (the caller skips).
std::string UseDecimalCommaLocale();

// Back to the C locale the tests otherwise run in.
void UseCLocale();

// The folder a built locale lives in, for LOCPATH ("" when the machine has its own).
std::string DecimalCommaLocalePath();
