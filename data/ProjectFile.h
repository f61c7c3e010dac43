#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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

// The project reader's results; the numbers are the ones the program has always shown.
enum ProjectReadResult {
  ProjectRead = 0,
  ProjectCannotOpen = 1,
  ProjectReadError = 2,       // kept for the message table; the reader does not give it
  ProjectHeaderMismatch = 3,  // a header line without its number, or a line 1 without a quote
  ProjectKeyError = 4,        // a key line missing or bad
  ProjectOutOfMemory = 5,
  ProjectFrameCountMismatch = 6,
  ProjectTooManyPhonemes = 7,
  ProjectWaveUnreadable = 8,
};

// Writes the Xsheet to `path` through a temporary file renamed over it: 0, or 1 when it cannot
// be written (the previous file is then left as it was).
int WriteProjectFile(const std::string& path, const std::string& waveFileName, float fps,
                     int frameCount, const Pdata& track, const std::vector<PhonemeShape>& table);

// The bytes WriteProjectFile writes.
std::string ProjectFileText(const std::string& waveFileName, float fps, int frameCount,
                            const Pdata& track, const std::vector<PhonemeShape>& table);

// The first character of `waveFileName` that a project file cannot hold (a line break, a
// carriage return or a double quote), or 0 when it holds none.
char UnstorableWaveNameCharacter(std::string_view waveFileName);

// Loads the wave at the file's frame rate into the caller's staging clip: 0 and its frame count,
// or non-zero when it cannot be loaded.
using WaveLoader = std::function<int(const std::string& waveFileName, float fps, int& frameCount)>;

// A ProjectReadResult. Only regular files are read; a line longer than kMaxLineLength is a
// header mismatch. `staged.waveFileName` is set from ProjectWaveUnreadable on.
int ReadProjectFile(const std::string& path, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged);
// The same from the file's text.
int ReadProjectText(std::string_view text, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged);

// What a key line must hold: a frame in [0, frameCount) after the previous key's, a phoneme in
// [0, phonemeCount).
struct KeyLineLimits {
  int frameCount = 0;
  int phonemeCount = 0;
};

// One key line (without its line end) as "%i,%i" reads its start: ProjectRead and the key, or
// ProjectKeyError. `previousFrame` is -1 before the first key.
int ReadKeyLine(std::string_view line, const KeyLineLimits& limits, int previousFrame,
                PhonemeKey& key);

// The ways TakePlainKeyLines can look for key lines: one for every CPU, and one with AVX2 and
// BMI2 that reads each line's two numbers with one shuffle and three multiply-adds.
enum KeyLineScan { KeyLineScanPortable = 0, KeyLineScanAvx2 = 1 };

// True when this CPU runs `scan`.
bool KeyLineScanRuns(KeyLineScan scan);
// The scan TakePlainKeyLines uses: the fastest this CPU runs, unless one was selected.
KeyLineScan SelectedKeyLineScan();
// Makes TakePlainKeyLines use `scan` from now on, when this CPU runs it: false otherwise.
bool SelectKeyLineScan(KeyLineScan scan);

// The key lines at the start of `text` that are plain (decimal frame, comma, decimal phoneme,
// anything after, an LF), up to `most` of them into `keys`, each read as ReadKeyLine reads it.
// Stops before the first line it does not take: another number form, a key ReadKeyLine refuses,
// a line longer than kMaxLineLength, or no LF before the end of `text`. Returns the bytes of the
// lines taken and sets `taken` to their count.
std::size_t TakePlainKeyLines(std::string_view text, const KeyLineLimits& limits, int previousFrame,
                              PhonemeKey* keys, std::size_t most, std::size_t& taken);
