#include "ProjectFile.h"

#include <cstdio>
#include <fstream>

#include "atomicFile.h"
#include "formatInput.h"

namespace {

std::string Format(const char* pattern, auto... values) {
  const int n = std::snprintf(nullptr, 0, pattern, values...);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, values...);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace

int WriteProjectFile(const std::string& path, const std::string& waveFileName, float fps,
                     int frameCount, const Pdata& track, const std::vector<PhonemeShape>& table) {
  static const char kLineEnd[] = "\r\n";
  std::string text;
  text += "\"" + waveFileName + "\"," + kLineEnd;
  text += Format("%f,\"Fps\",", static_cast<double>(fps)) + kLineEnd;
  text += Format("%i,\"Frames\",", frameCount) + kLineEnd;
  text += Format("%i,\"Phonemes\",", static_cast<int>(table.size())) + kLineEnd;
  text += Format("%i,\"KeyFrames\",", track.KeyCount()) + kLineEnd;
  for (int i = 0; i < track.KeyCount(); ++i) {
    const int phoneme = track.KeyPhonemeAt(i);
    const std::string name = phoneme >= 0 && static_cast<std::size_t>(phoneme) < table.size()
                                 ? table[static_cast<std::size_t>(phoneme)].LongName()
                                 : std::string();
    // The trailing comma lets POV-Ray's #read go on to the next key line.
    text += Format("%i,%i,", track.KeyFrameAt(i), phoneme) + "\"" + name + "\"," + kLineEnd;
  }

  return WriteFileAtomically(path, text);
}

int ReadProjectFile(const std::string& path, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  return ReadProjectStream(in, loadedPhonemeCount, loadWave, staged);
}

int ReadProjectStream(std::istream& in, int loadedPhonemeCount, const WaveLoader& loadWave,
                      ProjectFileData& staged) {
  std::string line;

  if (!ReadTextLine(in, line)) return 3;
  const std::size_t lastQuote = line.rfind('"');
  if (lastQuote == std::string::npos) return 3;
  staged.waveFileName = lastQuote == 0 ? line.substr(1) : line.substr(1, lastQuote - 1);

  float fps = 0.0f;
  if (!ReadTextLine(in, line) || !ScanFloat(line, fps)) return 3;
  staged.fps = fps;

  int clipFrames = 0;
  if (loadWave(staged.waveFileName, staged.fps, clipFrames) != 0) return 8;

  int frames = 0;
  if (!ReadTextLine(in, line) || !ScanInt(line, frames)) return 3;
  if (frames != clipFrames) return 6;
  staged.frameCount = frames;

  int phonemes = 0;
  if (!ReadTextLine(in, line) || !ScanInt(line, phonemes)) return 3;
  if (phonemes > loadedPhonemeCount) return 7;
  staged.phonemeCount = phonemes;

  int keyCount = 0;
  if (!ReadTextLine(in, line) || !ScanInt(line, keyCount)) return 3;

  staged.track.Clear();
  int previousFrame = 0;
  for (int i = 0; i < keyCount; ++i) {
    int frame = 0;
    int phoneme = 0;
    if (!ReadTextLine(in, line) || std::sscanf(line.c_str(), "%i,%i,", &frame, &phoneme) != 2) {
      return 4;
    }
    // The sheet, the preview and the writer index the phoneme table with these, and the track
    // relies on ascending frames.
    if (phoneme < 0 || phoneme >= loadedPhonemeCount) return 4;
    if (i > 0 && frame <= previousFrame) return 4;
    if (staged.track.Append(frame, phoneme) != 0) return 5;
    previousFrame = frame;
  }
  return 0;
}
