#include <algorithm>

#include "SheetState.h"
#include "WavCanvasPane.h"
#include "revealFrame.h"

namespace {

int WindowCells(const Pdata& track) {
  return static_cast<int>(track.window.size());
}

bool Earlier(const PhonemeKey& a, const PhonemeKey& b) {
  return a.frame < b.frame;
}

// Most lists arrive in frame order already; only the others pay for the sort.
void SortByFrame(std::vector<PhonemeKey>& keys) {
  if (!std::is_sorted(keys.begin(), keys.end(), Earlier))
    std::stable_sort(keys.begin(), keys.end(), Earlier);
}

}  // namespace

std::vector<PhonemeKey> WavCanvasPane::KeysInRange(int firstFrame, int endFrame) const {
  const int origin = windowOrigin;
  const int windowEnd = origin + WindowCells(track);
  std::vector<PhonemeKey> shown;
  // The window holds the visible frames' latest phonemes; the keys hold the rest.
  const bool windowOnly = firstFrame >= origin && endFrame <= windowEnd;
  for (int i = 0; !windowOnly && i < track.KeyCount(); ++i) {
    const int frame = track.KeyFrameAt(i);
    if (frame < firstFrame || frame >= endFrame || (frame >= origin && frame < windowEnd)) continue;
    shown.push_back({frame, track.KeyPhonemeAt(i)});
  }
  for (int frame = std::max(firstFrame, origin); frame < std::min(endFrame, windowEnd); ++frame) {
    const int p = track.window[static_cast<std::size_t>(frame - origin)];
    if (p != SheetState.phonemeCount) shown.push_back({frame, p});
  }
  SortByFrame(shown);
  return shown;
}

int WavCanvasPane::WriteKeys(int firstFrame, int endFrame, const std::vector<PhonemeKey>& keys) {
  const int origin = windowOrigin;
  const int windowEnd = origin + WindowCells(track);
  const auto inWindow = [&](int frame) { return frame >= origin && frame < windowEnd; };
  // Frames under the window are written to the window, which is stored into the keys when it
  // moves; the keys there now are left for that store to replace.
  if (firstFrame < origin || endFrame > windowEnd) {
    std::vector<PhonemeKey> stored;
    for (int i = 0; i < track.KeyCount(); ++i) {
      const int frame = track.KeyFrameAt(i);
      if (frame >= firstFrame && frame < endFrame && inWindow(frame))
        stored.push_back({frame, track.KeyPhonemeAt(i)});
    }
    for (const PhonemeKey& k : keys) {
      if (!inWindow(k.frame)) stored.push_back(k);
    }
    SortByFrame(stored);
    if (track.ReplaceRange(firstFrame, endFrame, stored) != 0) return 1;
  }
  for (int frame = std::max(firstFrame, origin); frame < std::min(endFrame, windowEnd); ++frame) {
    track.window[static_cast<std::size_t>(frame - origin)] = SheetState.phonemeCount;
  }
  for (const PhonemeKey& k : keys) {
    if (inWindow(k.frame)) track.window[static_cast<std::size_t>(k.frame - origin)] = k.phoneme;
  }
  return 0;
}

int WavCanvasPane::ReplaceKeysInRange(int firstFrame, int endFrame,
                                      const std::vector<PhonemeKey>& keys) {
  if (endFrame <= firstFrame) return 0;
  // One key per frame inside the range, a later one for a frame winning; no-phoneme marks and
  // unknown phonemes are no keys.
  std::vector<PhonemeKey> after;
  for (const PhonemeKey& k : keys) {
    if (k.frame < firstFrame || k.frame >= endFrame || !IsPhoneme(k.phoneme)) continue;
    after.push_back(k);
  }
  SortByFrame(after);
  std::vector<PhonemeKey> unique;
  for (const PhonemeKey& k : after) {
    if (!unique.empty() && unique.back().frame == k.frame) {
      unique.back() = k;
    } else {
      unique.push_back(k);
    }
  }
  std::vector<PhonemeKey> before = KeysInRange(firstFrame, endFrame);
  const int focus = FirstDifference(before, unique, firstFrame, endFrame);
  if (focus < 0) return 0;
  if (WriteKeys(firstFrame, endFrame, unique) != 0) return 1;
  history.Record({firstFrame, endFrame, std::move(before), std::move(unique), focus});
  return 0;
}

int WavCanvasPane::SetCursorCell(int phoneme) {
  const int frame = windowOrigin + SheetState.cursorCell;
  std::vector<PhonemeKey> keys;
  if (phoneme != SheetState.phonemeCount) keys.push_back({frame, phoneme});
  return ReplaceKeysInRange(frame, frame + 1, keys);
}

int WavCanvasPane::StepHistory(bool undo) {
  const TrackEdit* edit = undo ? history.Undo() : history.Redo();
  if (edit == nullptr) return historyEmpty;
  if (WriteKeys(edit->firstFrame, edit->endFrame, undo ? edit->before : edit->after) != 0) {
    history.Unmove(undo);
    return historyFailed;
  }
  const SheetPlace place = RevealFrame(edit->focusFrame, SheetState.firstFrame,
                                       SheetState.frameCount, WindowCells(track));
  SheetState.firstFrame = place.firstFrame;
  SheetState.cursorCell = place.cell;
  // The drawing brings the window in step with the frames now shown.
  RefreshSheet();
  return historyDone;
}

int WavCanvasPane::UndoEdit() {
  return StepHistory(true);
}

int WavCanvasPane::RedoEdit() {
  return StepHistory(false);
}
