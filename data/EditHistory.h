#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "Pdata.h"

// One change to the track: the keys over frames [firstFrame, endFrame) before and after it.
struct TrackEdit {
  std::int32_t firstFrame = 0;
  std::int32_t endFrame = 0;  // exclusive
  std::vector<PhonemeKey> before;
  std::vector<PhonemeKey> after;
  std::int32_t focusFrame = 0;  // the first frame whose phoneme changed
};

// The undo history of one project: the edits in the order made, a position between them and
// the position at which the project was last saved. Bounded in steps and in bytes; the oldest
// steps go first.
class EditHistory {
 public:
  static constexpr std::size_t kMaxSteps = 1000;
  static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;

  explicit EditHistory(std::size_t maxSteps = kMaxSteps, std::size_t maxBytes = kMaxBytes);

  // A new edit: the steps that could be redone are dropped.
  void Record(TrackEdit edit);
  // The edit to revert (apply its `before`), or nullptr when there is nothing to undo.
  const TrackEdit* Undo();
  // The edit to make again (apply its `after`), or nullptr when there is nothing to redo.
  const TrackEdit* Redo();
  // Puts back the position that the last Undo or Redo moved, when applying its edit failed.
  void Unmove(bool wasUndo);

  bool CanUndo() const { return position > 0; }
  bool CanRedo() const { return position < edits.size(); }
  // Forgets every step; the project's saved state is unknown until MarkSaved.
  void Clear();
  void MarkSaved();
  // The track is as it was when the project was last saved.
  bool AtSaved() const;

  std::size_t StepCount() const { return edits.size(); }
  std::size_t Bytes() const { return bytes; }
  // Rises with every Record, Undo and Redo, so callers can tell whether the track moved.
  std::uint64_t Revision() const { return revision; }

 private:
  static std::size_t SizeOf(const TrackEdit& edit);
  void TrimOldest();

  std::deque<TrackEdit> edits;
  std::size_t position = 0;  // edits before it are applied
  std::size_t dropped = 0;   // steps trimmed from the front since the last Clear
  // Absolute position (dropped + position) of the saved state; -1 when it cannot be reached.
  std::int64_t savedAt = -1;
  std::size_t bytes = 0;
  std::size_t maxSteps;
  std::size_t maxBytes;
  std::uint64_t revision = 0;
};

// The first frame in [firstFrame, endFrame) whose phoneme differs between two key lists
// (ascending frames), or -1 when they show the same phonemes.
int FirstDifference(const std::vector<PhonemeKey>& a, const std::vector<PhonemeKey>& b,
                    int firstFrame, int endFrame);
