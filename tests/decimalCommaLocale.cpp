#include "decimalCommaLocale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kName = "de_DE.UTF-8";

bool Switched() {
  if (std::setlocale(LC_ALL, kName) == nullptr) return false;
  const std::lconv* numbers = std::localeconv();
  return numbers != nullptr && std::strcmp(numbers->decimal_point, ",") == 0;
}

std::string builtIn;

}  // namespace

std::string DecimalCommaLocalePath() {
  return builtIn;
}

std::string UseDecimalCommaLocale() {
  if (Switched()) return kName;
  namespace fs = std::filesystem;
  const fs::path folder = PELKO_LOCALE_DIR;
  std::error_code error;
  if (!fs::exists(folder / kName / "LC_NUMERIC", error)) {
    // Built aside and moved in whole, so test processes running side by side never see half.
    const fs::path scratch = folder / ("building-" + std::to_string(getpid()));
    fs::create_directories(scratch, error);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (scratch / kName).string() + "' >/dev/null 2>&1";
    // Warnings give a non-zero status although the locale is whole; the switch below decides.
    (void)std::system(command.c_str());
    fs::rename(scratch / kName, folder / kName, error);
    fs::remove_all(scratch, error);
  }
  setenv("LOCPATH", folder.c_str(), 1);
  if (Switched()) {
    builtIn = folder.string();
    return kName;
  }
  unsetenv("LOCPATH");
  UseCLocale();
  return {};
}

void UseCLocale() {
  std::setlocale(LC_ALL, "C");
}
