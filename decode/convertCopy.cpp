#include "convertCopy.h"

#include <algorithm>
#include <filesystem>

#include "pcm16Conversion.h"

std::vector<std::string> CopyFolders(const std::string& sourcePath,
                                     const std::vector<std::string>& fallbacks) {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  add(std::filesystem::path(sourcePath).parent_path().string());
  for (const std::string& folder : fallbacks) add(folder);
  return folders;
}

int ConvertIntoFirstWritable(const std::string& sourcePath, const std::vector<std::string>& folders,
                             const ConvertProgress& progress, std::string& written) {
  const std::string name = ConvertedCopyName(std::filesystem::path(sourcePath).filename().string());
  for (const std::string& folder : folders) {
    const std::string target = (std::filesystem::path(folder) / name).string();
    const int result = ConvertToPcm16Wave(sourcePath, target, progress);
    if (result == convertCannotWrite) continue;
    if (result == convertDone) written = target;
    return result;
  }
  return convertCannotWrite;
}
