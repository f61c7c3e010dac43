// Any bytes as a project file, then what the program does with one: preview every frame, store
// the sheet's window, write the project and read it back. What was read must come back equal,
// and a second write must give the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MouthPreview.h"
#include "PhonemeFile.h"
#include "ProjectFile.h"
#include "SheetState.h"
#include "frameMath.h"
#include "numberText.h"

namespace {

constexpr int kPhonemes = 10;
// Frames previewed from the start, and around each key, of a long clip.
constexpr int kPreviewedFrames = 2000;

const std::vector<PhonemeShape>& Table() {
  static const std::vector<PhonemeShape> table = [] {
    std::vector<PhonemeShape> shapes;
    for (int i = 0; i < kPhonemes; ++i) {
      PhonemeShape shape;
      const std::string line = std::string(1, static_cast<char>('a' + i)) + " S" +
                               std::to_string(i) + " Shape_" + std::to_string(i) + " <" +
                               std::to_string(i) + ",0>,<0,1>,<0,-1>,<0,1>,<-" + std::to_string(i) +
                               ",0>";
      if (!ParsePhonemeLine(line, shape)) __builtin_trap();
      shapes.push_back(shape);
    }
    return shapes;
  }();
  return table;
}

// The clip's frame count comes from its name, so inputs can choose it. Like the program's
// loader it refuses a rate that cannot scale a sheet (which "%f" could also write as 0).
int LoadWave(const std::string& name, float fps, int& frames) {
  if (name.empty() || !UsableFrameRate(fps)) return 1;
  int claimed = 0;
  frames = ReadIntText(name, claimed) != 0 && claimed >= 0 ? claimed : 50;
  return 0;
}

void PreviewFrame(MouthPreview& state, Pdata& track, int frame) {
  const PreviewAction action = StepMouthPreview(state, track, 0, frame, kPhonemes);
  const auto& table = Table();
  if (action.kind == PreviewAction::Blend) {
    if (action.from < 0 || action.from >= kPhonemes || action.to < 0 || action.to >= kPhonemes)
      __builtin_trap();
    ShapePoint out[6];
    (void)BlendOutline(table[static_cast<std::size_t>(action.from)].outline,
                       table[static_cast<std::size_t>(action.to)].outline, action.frame,
                       action.startFrame, action.endFrame, out);
  } else if (action.kind == PreviewAction::Single &&
             (action.from < 0 || action.from >= kPhonemes)) {
    __builtin_trap();
  }
}

// A play from `start` over a stretch of frames.
void Play(Pdata& track, int frameCount, int start) {
  MouthPreview state;
  StepMouthPreview(state, track, -1, start, kPhonemes);
  const int end =
      static_cast<int>(std::min<std::int64_t>(frameCount, std::int64_t{start} + kPreviewedFrames));
  for (int frame = start; frame < end; ++frame) PreviewFrame(state, track, frame);
}

bool SameKeys(const Pdata& a, const Pdata& b) {
  if (a.KeyCount() != b.KeyCount()) return false;
  for (int i = 0; i < a.KeyCount(); ++i) {
    if (a.KeyFrameAt(i) != b.KeyFrameAt(i) || a.KeyPhonemeAt(i) != b.KeyPhonemeAt(i)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SheetState = SheetStateRecord{};
  SheetState.phonemeCount = kPhonemes;
  ProjectFileData staged;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (ReadProjectText(input, kPhonemes, LoadWave, staged) != ProjectRead) return 0;
  Pdata& track = staged.track;
  const Pdata before = track;

  Play(track, staged.frameCount, 0);
  for (int i = 0; i < std::min(track.KeyCount(), 8); ++i) {
    Play(track, staged.frameCount, std::max(0, track.KeyFrameAt(i) - 2));
  }
  if (track.KeyCount() > 0) Play(track, staged.frameCount, track.KeyFrameAt(track.KeyCount() - 1));

  // The window at the start, at the first key and at the end: loading and storing it unchanged
  // leaves the keys as they were.
  // The sheet keeps its ten cells inside the clip.
  const int lastOrigin = std::max(0, staged.frameCount - 10);
  std::vector<int> origins = {0, lastOrigin};
  if (track.KeyCount() > 0) origins.push_back(std::min(track.KeyFrameAt(0), lastOrigin));
  for (const int origin : origins) {
    track.LoadWindow(origin);
    if (track.StoreWindow(origin) != 0) return 0;  // out of storage is a result, not a fault
  }
  if (!SameKeys(track, before)) __builtin_trap();

  // The program refuses to save a name the file cannot hold.
  if (UnstorableWaveNameCharacter(staged.waveFileName) != '\0') return 0;
  const std::string written =
      ProjectFileText(staged.waveFileName, staged.fps, staged.frameCount, track, Table());
  ProjectFileData again;
  if (ReadProjectText(written, kPhonemes, LoadWave, again) != ProjectRead) __builtin_trap();
  if (again.waveFileName != staged.waveFileName || again.frameCount != staged.frameCount ||
      !SameKeys(again.track, track)) {
    __builtin_trap();
  }
  if (FixedText(static_cast<double>(again.fps), 6) != FixedText(static_cast<double>(staged.fps), 6))
    __builtin_trap();
  const std::string rewritten =
      ProjectFileText(again.waveFileName, again.fps, again.frameCount, again.track, Table());
  if (rewritten != written) __builtin_trap();
  return 0;
}
