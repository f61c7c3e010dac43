#pragma once

#include <string>
#include <vector>

#include "decodeRecording.h"

// The folders a converted copy may go to, in order and without repeats: the source's own, then
// `fallbacks` (the project's, the working directory, ...). Empty entries are left out.
std::vector<std::string> CopyFolders(const std::string& sourcePath,
                                     const std::vector<std::string>& fallbacks);

// Converts `sourcePath` into ConvertedCopyName(its file name) in the first of `folders` where the
// copy can be written; `written` receives its path. A ConvertResult; convertCannotWrite when no
// folder took it.
int ConvertIntoFirstWritable(const std::string& sourcePath, const std::vector<std::string>& folders,
                             const ConvertProgress& progress, std::string& written);
