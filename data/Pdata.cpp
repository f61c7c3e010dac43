#include "Pdata.h"

#include <new>
#include <stdexcept>

#include "SheetState.h"

int Pdata::KeyFrameAt(int index) const {
  if (index < 0 || index >= KeyCount()) return -1;
  return keys[static_cast<std::size_t>(index)].frame;
}

int Pdata::KeyPhonemeAt(int index) const {
  if (index < 0 || index >= KeyCount()) return -1;
  return keys[static_cast<std::size_t>(index)].phoneme;
}

void Pdata::Find(int frame) {
  if (keys.empty()) {
    findKind = FindEmpty;
    findIndex = 0;
    return;
  }
  // Linear on purpose: a track read from a file may hold keys out of order, and the first key
  // at or after the frame in storage order is the one that counts.
  for (int i = 0; i < KeyCount(); ++i) {
    const int keyFrame = keys[static_cast<std::size_t>(i)].frame;
    if (keyFrame > frame) {
      findKind = FindBefore;
      findIndex = i;
      return;
    }
    if (keyFrame == frame) {
      findKind = FindAt;
      findIndex = i;
      return;
    }
  }
  findKind = FindAfter;
  findIndex = KeyCount();
}

bool Pdata::Grow() {
  if (keyLimit >= 0 && KeyCount() >= keyLimit) return false;
  if (keys.size() < keys.capacity()) return true;
  try {
    keys.reserve(keys.capacity() < 8 ? 8 : keys.capacity() * 2);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

int Pdata::Append(int frame, int phoneme) {
  if (!Grow()) return 1;
  keys.push_back({frame, phoneme});
  return 0;
}

int Pdata::InsertAt(int index, int frame, int phoneme) {
  if (index < 0 || index > KeyCount()) return 1;
  if (!Grow()) return 1;
  keys.insert(keys.begin() + index, PhonemeKey{frame, phoneme});
  return 0;
}

void Pdata::RemoveAt(int index) {
  if (index < 0 || index >= KeyCount()) return;
  keys.erase(keys.begin() + index);
}

int Pdata::SetKey(int frame, int phoneme) {
  const int none = SheetState.phonemeCount;
  Find(frame);
  if (findKind != FindAt && phoneme == none) return 0;
  switch (findKind) {
    case FindEmpty:
    case FindAfter:
      return Append(frame, phoneme);
    case FindBefore:
      return InsertAt(findIndex, frame, phoneme);
    default:
      break;
  }
  if (phoneme == none) {
    RemoveAt(findIndex);
  } else {
    keys[static_cast<std::size_t>(findIndex)].phoneme = phoneme;
  }
  return 0;
}

int Pdata::StoreWindow(int firstFrame) {
  for (int i = 0; i < 10; ++i) {
    if (SetKey(firstFrame + i, window[static_cast<std::size_t>(i)]) != 0) return i + 1;
  }
  return 0;
}

void Pdata::LoadWindow(int firstFrame) {
  window.fill(SheetState.phonemeCount);
  if (keys.empty()) return;
  Find(firstFrame);
  if (findKind == FindAfter) return;
  int j = findIndex;
  for (int i = 0; i < 10 && j < KeyCount(); ++i) {
    if (firstFrame + i == keys[static_cast<std::size_t>(j)].frame) {
      window[static_cast<std::size_t>(i)] = keys[static_cast<std::size_t>(j)].phoneme;
      ++j;
    }
  }
}

int Pdata::Clear() {
  if (keys.empty()) return 1;
  std::vector<PhonemeKey>().swap(keys);
  return 0;
}

void Pdata::ReplaceKeys(Pdata&& other) {
  keys = std::move(other.keys);
  findKind = FindEmpty;
  findIndex = 0;
}

int Pdata::ReplaceRange(int firstFrame, int endFrame, const std::vector<PhonemeKey>& range) {
  const auto inside = [&](const PhonemeKey& k) {
    return k.frame >= firstFrame && k.frame < endFrame;
  };
  std::size_t kept = 0;
  for (const PhonemeKey& k : keys) kept += inside(k) ? 0 : 1;
  const std::size_t total = kept + range.size();
  if (keyLimit >= 0 && total > static_cast<std::size_t>(keyLimit)) return 1;
  std::vector<PhonemeKey> staged;
  try {
    staged.reserve(total);
  } catch (const std::bad_alloc&) {
    return 1;
  } catch (const std::length_error&) {
    return 1;
  }
  // The range goes before the first key, in storage order, past its end, so a track read out
  // of order keeps the order of its other keys.
  bool placed = false;
  for (const PhonemeKey& k : keys) {
    if (inside(k)) continue;
    if (!placed && k.frame >= endFrame) {
      staged.insert(staged.end(), range.begin(), range.end());
      placed = true;
    }
    staged.push_back(k);
  }
  if (!placed) staged.insert(staged.end(), range.begin(), range.end());
  keys = std::move(staged);
  findKind = FindEmpty;
  findIndex = 0;
  return 0;
}
