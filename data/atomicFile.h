#pragma once

#include <string>

// Where the new content is written before it replaces the file.
enum class TemporaryFile {
  Unnamed,  // an unnamed file, named only just before the rename; a named one where unsupported
  Named     // always a named file beside the target
};

// Writes `text` whole or not at all over `path`: into a temporary file in the target's folder,
// synced, then renamed over the target, and the folder synced. A symbolic link is followed: its
// target is replaced and the link stays. The target keeps its mode. A target that is not a
// regular file or that its user may not write (no write bit, even for root) is refused.
// 0 on success, 1 on any failure (the old file stays as it was).
int WriteFileAtomically(const std::string& path, const std::string& text,
                        TemporaryFile temporary = TemporaryFile::Unnamed);

// The file a path names once symbolic links are followed; empty for a loop of links.
std::string FollowLinks(const std::string& path);
