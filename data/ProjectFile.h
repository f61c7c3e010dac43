#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "Pdata.h"
#include "PhonemeShape.h"

// What a project file holds. The reader fills a staging copy; the caller puts it in place only
// when the whole file has read.
struct ProjectFileData {
  std::string waveFileName;
  float fps = 25.0f;
  int frameCount = 0;
  int phonemeCount = 0;
  Pdata track;
};

// Writes the Xsheet to `path` through a temporary file renamed over it: 0, or 1 when it cannot
// be written (the previous file is then left as it was).
int WriteProjectFile(const std::string& path, const std::string& waveFileName, float fps,
                     int frameCount, const Pdata& track, const std::vector<PhonemeShape>& table);

// Loads the wave at the file's frame rate into the caller's staging clip: 0 and its frame count,
// or non-zero when it cannot be loaded.
using WaveLoader = std::function<int(const std::string& waveFileName, float fps, int& frameCount)>;

// Result codes: 0 read, 1 cannot open, 3 header line without a number (or line 1 without a
// quote), 4 key line missing or bad, 5 out of memory, 6 frame count mismatch, 7 too many
// phonemes, 8 wave cannot be loaded. `staged.waveFileName` is set from code 8 on.
int ReadProjectFile(const std::string& path, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged);
// The same from an open stream (codes 3 to 8, or 0).
int ReadProjectStream(std::istream& in, int loadedPhonemeCount, const WaveLoader& loadWave,
                      ProjectFileData& staged);
