#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "sheetGeometry.h"

struct PhonemeKey {
  std::int32_t frame;
  std::int32_t phoneme;
};

enum FindKind { FindEmpty = 0, FindBefore = 1, FindAt = 2, FindAfter = 3 };

// The phoneme track: keys in ascending frame order, and the ten-cell window of the visible
// frames that edits change before it is stored into the keys. The no-phoneme mark is
// SheetState.phonemeCount.
//
// The keys are kept in runs of at most a few hundred, so an insert or removal anywhere moves
// one run, and a key is found by its index or frame in logarithmic time.
class Pdata {
 public:
  int KeyCount() const { return count; }
  int KeyFrameAt(int index) const;
  int KeyPhonemeAt(int index) const;
  void Find(int frame);
  int Append(int frame, int phoneme);
  // The same as Append of each of `keys` in turn, all or nothing: 0, or 1 when storage cannot
  // hold them all (the track is then as it was). Runs are filled whole, so ascending keys read
  // from a file cost one copy.
  int AppendKeys(const PhonemeKey* keys, std::size_t n);
  // Room at the end of the track's storage for up to `most` keys, for a reader that makes its
  // keys in place: its start, and in `room` its size (at least 1), or null when storage cannot
  // hold a key more. KeepAppended must follow before any other use of the track.
  PhonemeKey* AppendRoom(std::size_t most, std::size_t& room);
  // The first `n` keys written into the room become the track's last, as Append of each would
  // make them; the rest of the room is given back.
  void KeepAppended(std::size_t n);
  // The same for a reader that has checked that the kept keys' frames ascend from the track's
  // last: their order is not looked at again.
  void KeepAscending(std::size_t n);
  // Copies keys [first, first + n) to `out`, a run at a time (0 <= first, first + n <= count).
  void CopyKeys(int first, int n, PhonemeKey* out) const;
  int InsertAt(int index, int frame, int phoneme);
  void RemoveAt(int index);
  int SetKey(int frame, int phoneme);
  // 0, or the number (1 to 10) of the cell whose key could not be stored.
  int StoreWindow(int firstFrame);
  void LoadWindow(int firstFrame);
  // 0 when keys were dropped, 1 when the track was already empty.
  int Clear();
  // Takes the keys of `other`; the window stays as it is.
  void ReplaceKeys(Pdata&& other);
  // The keys on frames [firstFrame, endFrame) become `range` (ascending frames inside it), all
  // or nothing: 0, or 1 when storage cannot hold them.
  int ReplaceRange(int firstFrame, int endFrame, const std::vector<PhonemeKey>& range);
  // Lets tests run out of storage after `maxKeys` keys.
  void SetKeyLimit(int maxKeys) { keyLimit = maxKeys; }

  std::array<std::int32_t, geometry::kCells> window{};
  std::int32_t findKind = FindEmpty;
  std::int32_t findIndex = 0;

 private:
  // Grows without writing the new keys, so a run can lend its reserved room to AppendRoom.
  template <class T>
  struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    void construct(U* at) noexcept {
      ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  };
  using Run = std::vector<PhonemeKey, UnfilledAllocator<PhonemeKey>>;
  // The run holding key `index` (0 <= index < count).
  std::size_t RunOf(int index) const;
  PhonemeKey& KeyAt(int index);
  const PhonemeKey& KeyAt(int index) const;
  bool RoomForOne() const;
  // Opens a new last run (and its start) or, out of memory, neither: false then.
  bool AddRun();
  void SplitRun(std::size_t r);
  // KeepAppended's work: the kept keys' start in the last run, or null when none are kept.
  const PhonemeKey* KeepRoom(std::size_t& n);

  std::vector<Run> runs;
  std::vector<int> runStarts;  // index of each run's first key
  int count = 0;
  // Frames never decrease in storage order; a file's keys out of order fall back to scans.
  bool ascending = true;
  // The run used last: walking the keys in order looks each up in constant time.
  mutable std::size_t lastRun = 0;
  int keyLimit = -1;
  std::size_t lentRoom = 0;  // keys of the last run lent to AppendRoom
};
