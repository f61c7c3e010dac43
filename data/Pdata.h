#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct PhonemeKey {
  std::int32_t frame;
  std::int32_t phoneme;
};

enum FindKind { FindEmpty = 0, FindBefore = 1, FindAt = 2, FindAfter = 3 };

// The phoneme track: keys in ascending frame order, and the ten-cell window of the visible
// frames that edits change before it is stored into the keys. The no-phoneme mark is
// SheetState.phonemeCount.
class Pdata {
 public:
  int KeyCount() const { return static_cast<int>(keys.size()); }
  int KeyFrameAt(int index) const;
  int KeyPhonemeAt(int index) const;
  void Find(int frame);
  int Append(int frame, int phoneme);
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

  std::array<std::int32_t, 10> window{};
  std::int32_t findKind = FindEmpty;
  std::int32_t findIndex = 0;

 private:
  bool Grow();
  std::vector<PhonemeKey> keys;
  int keyLimit = -1;
};
