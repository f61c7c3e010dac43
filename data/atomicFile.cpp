#include "atomicFile.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

int WriteFileAtomically(const std::string& path, const std::string& text) {
  std::random_device random;
  const std::string temporary = path + ".tmp" + std::to_string(random()) + "~";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return 1;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    written = static_cast<bool>(out);
  }
  std::error_code error;
  if (written) std::filesystem::rename(temporary, path, error);
  if (!written || error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return 1;
  }
  return 0;
}
