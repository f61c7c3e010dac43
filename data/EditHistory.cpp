#include "EditHistory.h"

#include <utility>

EditHistory::EditHistory(std::size_t maxSteps, std::size_t maxBytes)
    : maxSteps(maxSteps < 1 ? 1 : maxSteps), maxBytes(maxBytes) {}

std::size_t EditHistory::SizeOf(const TrackEdit& edit) {
  return sizeof(TrackEdit) + (edit.before.size() + edit.after.size()) * sizeof(PhonemeKey);
}

void EditHistory::Record(TrackEdit edit) {
  while (edits.size() > position) {
    bytes -= SizeOf(edits.back());
    edits.pop_back();
  }
  const std::int64_t here = static_cast<std::int64_t>(dropped + position);
  // The saved state lay among the dropped redo steps: no position reaches it any more.
  if (savedAt > here) savedAt = -1;
  bytes += SizeOf(edit);
  edits.push_back(std::move(edit));
  position = edits.size();
  ++revision;
  TrimOldest();
}

void EditHistory::TrimOldest() {
  // The newest step always stays, so the edit just made can be undone whatever its size.
  while (edits.size() > 1 && (edits.size() > maxSteps || bytes > maxBytes)) {
    bytes -= SizeOf(edits.front());
    edits.pop_front();
    --position;
    ++dropped;
  }
}

const TrackEdit* EditHistory::Undo() {
  if (!CanUndo()) return nullptr;
  --position;
  ++revision;
  return &edits[position];
}

const TrackEdit* EditHistory::Redo() {
  if (!CanRedo()) return nullptr;
  ++position;
  ++revision;
  return &edits[position - 1];
}

void EditHistory::Unmove(bool wasUndo) {
  if (wasUndo && CanRedo()) ++position;
  if (!wasUndo && CanUndo()) --position;
}

void EditHistory::Clear() {
  edits.clear();
  position = 0;
  dropped = 0;
  savedAt = -1;
  bytes = 0;
  ++revision;
}

void EditHistory::MarkSaved() {
  savedAt = static_cast<std::int64_t>(dropped + position);
}

bool EditHistory::AtSaved() const {
  return savedAt == static_cast<std::int64_t>(dropped + position);
}

int FirstDifference(const std::vector<PhonemeKey>& a, const std::vector<PhonemeKey>& b,
                    int firstFrame, int endFrame) {
  std::size_t i = 0;
  std::size_t j = 0;
  // Walk both lists in frame order; a frame held by one list only, or by both with different
  // phonemes, is a difference.
  while (i < a.size() || j < b.size()) {
    const int fa = i < a.size() ? a[i].frame : endFrame;
    const int fb = j < b.size() ? b[j].frame : endFrame;
    const int frame = fa < fb ? fa : fb;
    if (frame >= endFrame) break;
    if (fa != fb || a[i].phoneme != b[j].phoneme) return frame < firstFrame ? firstFrame : frame;
    ++i;
    ++j;
  }
  return -1;
}
