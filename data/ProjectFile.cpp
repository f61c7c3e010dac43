#include "ProjectFile.h"

#include <algorithm>

#include "LineReader.h"
#include "atomicFile.h"
#include "numberText.h"
#include "regularFile.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A header line: its number first, then whatever label follows.
bool HeaderInt(LineReader& lines, int& value) {
  std::string_view line;
  return lines.Next(line) && ReadIntText(line, value) != 0;
}

// "frame,phoneme" at the start of a key line, as "%i,%i" reads it.
bool KeyNumbers(std::string_view line, int& frame, int& phoneme) {
  const std::size_t first = ReadIntText(line, frame);
  if (first == 0 || first >= line.size() || line[first] != ',') return false;
  return ReadIntText(line.substr(first + 1), phoneme) != 0;
}

int ReadProjectLines(LineReader& lines, int loadedPhonemeCount, const WaveLoader& loadWave,
                     ProjectFileData& staged) {
  std::string_view line;
  if (!lines.Next(line)) return ProjectHeaderMismatch;
  const std::size_t lastQuote = line.rfind('"');
  if (lastQuote == std::string_view::npos) return ProjectHeaderMismatch;
  // A NUL would cut the name short on its way to the file system.
  if (line.find('\0') != std::string_view::npos) return ProjectHeaderMismatch;
  staged.waveFileName =
      std::string(lastQuote == 0 ? line.substr(1) : line.substr(1, lastQuote - 1));

  float fps = 0.0f;
  if (!lines.Next(line) || ReadFloatText(line, fps) == 0) return ProjectHeaderMismatch;
  staged.fps = fps;

  int clipFrames = 0;
  if (loadWave(staged.waveFileName, staged.fps, clipFrames) != 0) return ProjectWaveUnreadable;

  int frames = 0;
  if (!HeaderInt(lines, frames)) return ProjectHeaderMismatch;
  if (frames != clipFrames) return ProjectFrameCountMismatch;
  staged.frameCount = frames;

  int phonemes = 0;
  if (!HeaderInt(lines, phonemes)) return ProjectHeaderMismatch;
  if (phonemes > loadedPhonemeCount) return ProjectTooManyPhonemes;
  staged.phonemeCount = phonemes;

  int keyCount = 0;
  if (!HeaderInt(lines, keyCount)) return ProjectHeaderMismatch;

  staged.track.Clear();
  int previousFrame = 0;
  for (int i = 0; i < keyCount; ++i) {
    int frame = 0;
    int phoneme = 0;
    if (!lines.Next(line)) return lines.TooLong() ? ProjectHeaderMismatch : ProjectKeyError;
    if (!KeyNumbers(line, frame, phoneme)) return ProjectKeyError;
    // The sheet, the preview and the writer index the phoneme table with these, the track
    // relies on ascending frames, and play ranges on frames inside the clip.
    if (phoneme < 0 || phoneme >= loadedPhonemeCount) return ProjectKeyError;
    if (frame < 0 || frame >= frames) return ProjectKeyError;
    if (i > 0 && frame <= previousFrame) return ProjectKeyError;
    if (staged.track.Append(frame, phoneme) != 0) return ProjectOutOfMemory;
    previousFrame = frame;
  }
  return ProjectRead;
}

void AppendHeader(std::string& text, int value, std::string_view label) {
  AppendInt(text, value);
  text += label;
  text += kLineEnd;
}

}  // namespace

char UnstorableWaveNameCharacter(std::string_view waveFileName) {
  const std::size_t at = waveFileName.find_first_of("\n\r\"");
  return at == std::string_view::npos ? '\0' : waveFileName[at];
}

std::string ProjectFileText(const std::string& waveFileName, float fps, int frameCount,
                            const Pdata& track, const std::vector<PhonemeShape>& table) {
  std::vector<std::string> names;
  std::size_t longestName = 0;
  names.reserve(table.size());
  for (const PhonemeShape& shape : table) {
    names.push_back(shape.LongName());
    longestName = std::max(longestName, names.back().size());
  }
  const int keyCount = track.KeyCount();
  std::string text;
  // Two numbers, two commas, two quotes, a comma and the line end around each name.
  text.reserve(waveFileName.size() + 128 +
               static_cast<std::size_t>(keyCount) * (longestName + 2 * 11 + 7));
  text += '"';
  text += waveFileName;
  text += "\",";
  text += kLineEnd;
  text += FixedText(static_cast<double>(fps), 6);
  text += ",\"Fps\",";
  text += kLineEnd;
  AppendHeader(text, frameCount, ",\"Frames\",");
  AppendHeader(text, static_cast<int>(table.size()), ",\"Phonemes\",");
  AppendHeader(text, keyCount, ",\"KeyFrames\",");
  for (int i = 0; i < keyCount; ++i) {
    const int phoneme = track.KeyPhonemeAt(i);
    AppendInt(text, track.KeyFrameAt(i));
    text += ',';
    AppendInt(text, phoneme);
    text += ",\"";
    if (phoneme >= 0 && static_cast<std::size_t>(phoneme) < names.size())
      text += names[static_cast<std::size_t>(phoneme)];
    // The trailing comma lets POV-Ray's #read go on to the next key line.
    text += "\",";
    text += kLineEnd;
  }
  return text;
}

int WriteProjectFile(const std::string& path, const std::string& waveFileName, float fps,
                     int frameCount, const Pdata& track, const std::vector<PhonemeShape>& table) {
  return WriteFileAtomically(path, ProjectFileText(waveFileName, fps, frameCount, track, table));
}

int ReadProjectFile(const std::string& path, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return ProjectCannotOpen;
  LineReader lines(fd);
  return ReadProjectLines(lines, loadedPhonemeCount, loadWave, staged);
}

int ReadProjectText(std::string_view text, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged) {
  LineReader lines(text);
  return ReadProjectLines(lines, loadedPhonemeCount, loadWave, staged);
}
