#include "Pdata.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "SheetState.h"

namespace {

// Long enough that the run table stays short, short enough that a shift within a run is cheap.
constexpr std::size_t kRunKeys = 512;

template <class Run>
Run NewRunOf() {
  Run run;
  run.reserve(kRunKeys + 1);
  return run;
}

}  // namespace

std::size_t Pdata::RunOf(int index) const {
  const auto holds = [&](std::size_t r) {
    return r < runs.size() && index >= runStarts[r] &&
           index - runStarts[r] < static_cast<int>(runs[r].size());
  };
  if (holds(lastRun)) return lastRun;
  if (holds(lastRun + 1)) return ++lastRun;
  const auto after = std::upper_bound(runStarts.begin(), runStarts.end(), index);
  lastRun = static_cast<std::size_t>(after - runStarts.begin()) - 1;
  return lastRun;
}

const PhonemeKey& Pdata::KeyAt(int index) const {
  const std::size_t r = RunOf(index);
  return runs[r][static_cast<std::size_t>(index - runStarts[r])];
}

PhonemeKey& Pdata::KeyAt(int index) {
  const std::size_t r = RunOf(index);
  return runs[r][static_cast<std::size_t>(index - runStarts[r])];
}

int Pdata::KeyFrameAt(int index) const {
  if (index < 0 || index >= count) return -1;
  return KeyAt(index).frame;
}

int Pdata::KeyPhonemeAt(int index) const {
  if (index < 0 || index >= count) return -1;
  return KeyAt(index).phoneme;
}

void Pdata::Find(int frame) {
  if (count == 0) {
    findKind = FindEmpty;
    findIndex = 0;
    return;
  }
  if (!ascending) {
    // A track read out of order: the first key at or after the frame in storage order counts.
    for (int i = 0; i < count; ++i) {
      const int keyFrame = KeyAt(i).frame;
      if (keyFrame >= frame) {
        findKind = keyFrame == frame ? FindAt : FindBefore;
        findIndex = i;
        return;
      }
    }
    findKind = FindAfter;
    findIndex = count;
    return;
  }
  // The first run whose last key is at or after the frame, then the first such key in it.
  const auto run = std::partition_point(runs.begin(), runs.end(),
                                        [frame](const Run& r) { return r.back().frame < frame; });
  if (run == runs.end()) {
    findKind = FindAfter;
    findIndex = count;
    return;
  }
  const auto key = std::partition_point(run->begin(), run->end(),
                                        [frame](const PhonemeKey& k) { return k.frame < frame; });
  lastRun = static_cast<std::size_t>(run - runs.begin());
  findIndex = runStarts[lastRun] + static_cast<int>(key - run->begin());
  findKind = key->frame == frame ? FindAt : FindBefore;
}

bool Pdata::RoomForOne() const {
  return keyLimit < 0 || count < keyLimit;
}

bool Pdata::AddRun() {
  try {
    runs.push_back(NewRunOf<Run>());
    try {
      runStarts.push_back(count);
    } catch (...) {
      runs.pop_back();
      throw;
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

int Pdata::Append(int frame, int phoneme) {
  if (!RoomForOne()) return 1;
  // The last key is the last run's last: no search for the common in-order append.
  const bool inOrder = count == 0 || runs.back().back().frame <= frame;
  if ((runs.empty() || runs.back().size() >= kRunKeys) && !AddRun()) return 1;
  if (!inOrder) ascending = false;
  runs.back().push_back({frame, phoneme});  // within the reserved room
  ++count;
  return 0;
}

int Pdata::AppendKeys(const PhonemeKey* keys, std::size_t n) {
  if (n == 0) return 0;
  const std::size_t room =
      static_cast<std::size_t>(keyLimit >= 0 ? keyLimit : std::numeric_limits<int>::max());
  if (static_cast<std::size_t>(count) > room || n > room - static_cast<std::size_t>(count))
    return 1;
  bool inOrder = count == 0 || runs.back().back().frame <= keys[0].frame;
  // Counted without a branch, so the compiler can look at several keys at once.
  std::size_t descents = 0;
  for (std::size_t i = 1; i < n; ++i) descents += keys[i - 1].frame > keys[i].frame ? 1 : 0;
  inOrder = inOrder && descents == 0;
  const std::size_t runsBefore = runs.size();
  const std::size_t lastRunBefore = runs.empty() ? 0 : runs.back().size();
  const int countBefore = count;
  for (std::size_t done = 0; done < n;) {
    if ((runs.empty() || runs.back().size() >= kRunKeys) && !AddRun()) {
      runs.resize(runsBefore);
      runStarts.resize(runsBefore);
      if (runsBefore > 0) runs.back().resize(lastRunBefore);
      count = countBefore;
      lastRun = 0;
      return 1;
    }
    Run& run = runs.back();
    const std::size_t part = std::min(n - done, kRunKeys - run.size());
    run.insert(run.end(), keys + done, keys + done + part);  // within the reserved room
    done += part;
    count += static_cast<int>(part);
  }
  if (!inOrder) ascending = false;
  return 0;
}

PhonemeKey* Pdata::AppendRoom(std::size_t most, std::size_t& room) {
  room = 0;
  if (keyLimit >= 0) most = std::min(most, static_cast<std::size_t>(std::max(keyLimit - count, 0)));
  if (most == 0) return nullptr;
  if ((runs.empty() || runs.back().size() >= kRunKeys) && !AddRun()) return nullptr;
  Run& run = runs.back();
  const std::size_t used = run.size();
  room = std::min(most, kRunKeys - used);
  run.resize(used + room);  // within the reserved room: nothing allocated, nothing written
  lentRoom = room;
  return run.data() + used;
}

const PhonemeKey* Pdata::KeepRoom(std::size_t& n) {
  if (runs.empty()) {
    n = 0;
    return nullptr;
  }
  Run& run = runs.back();
  n = std::min(n, lentRoom);
  const std::size_t used = run.size() - lentRoom;
  lentRoom = 0;
  run.resize(used + n);
  if (run.empty()) {
    // A run opened for the room and left empty would break the runs' order.
    runs.pop_back();
    runStarts.pop_back();
    lastRun = 0;
    return nullptr;
  }
  count += static_cast<int>(n);
  return run.data() + used;
}

void Pdata::KeepAppended(std::size_t n) {
  const PhonemeKey* const keys = KeepRoom(n);
  if (keys == nullptr || n == 0) return;
  const std::size_t used = static_cast<std::size_t>(keys - runs.back().data());
  const PhonemeKey* const before = used > 0          ? keys - 1
                                   : runs.size() > 1 ? &runs[runs.size() - 2].back()
                                                     : nullptr;
  bool inOrder = before == nullptr || before->frame <= keys[0].frame;
  std::size_t descents = 0;
  for (std::size_t i = 1; i < n; ++i) descents += keys[i - 1].frame > keys[i].frame ? 1 : 0;
  inOrder = inOrder && descents == 0;
  if (!inOrder) ascending = false;
}

void Pdata::KeepAscending(std::size_t n) {
  KeepRoom(n);
}

void Pdata::CopyKeys(int first, int n, PhonemeKey* out) const {
  while (n > 0) {
    const std::size_t r = RunOf(first);
    const Run& run = runs[r];
    const auto from = static_cast<std::size_t>(first - runStarts[r]);
    const std::size_t part = std::min(static_cast<std::size_t>(n), run.size() - from);
    std::copy_n(run.begin() + static_cast<std::ptrdiff_t>(from), part, out);
    out += part;
    first += static_cast<int>(part);
    n -= static_cast<int>(part);
  }
}

int Pdata::InsertAt(int index, int frame, int phoneme) {
  if (index < 0 || index > count) return 1;
  if (index == count) return Append(frame, phoneme);
  if (!RoomForOne()) return 1;
  if ((index > 0 && KeyAt(index - 1).frame > frame) || KeyAt(index).frame < frame) {
    ascending = false;
  }
  const std::size_t r = RunOf(index);
  Run& run = runs[r];
  try {
    run.insert(run.begin() + (index - runStarts[r]), PhonemeKey{frame, phoneme});
  } catch (const std::bad_alloc&) {
    return 1;
  }
  ++count;
  for (std::size_t i = r + 1; i < runStarts.size(); ++i) ++runStarts[i];
  if (run.size() > kRunKeys) SplitRun(r);
  return 0;
}

void Pdata::SplitRun(std::size_t r) {
  // A run left long (out of memory here) is only slower, never wrong.
  try {
    Run tail = NewRunOf<Run>();
    const Run& run = runs[r];
    const std::size_t half = run.size() / 2;
    tail.assign(run.begin() + static_cast<std::ptrdiff_t>(half), run.end());
    runStarts.insert(runStarts.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                     runStarts[r] + static_cast<int>(half));
    try {
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(tail));
    } catch (...) {
      runStarts.erase(runStarts.begin() + static_cast<std::ptrdiff_t>(r) + 1);
      throw;
    }
    runs[r].resize(half);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

void Pdata::RemoveAt(int index) {
  if (index < 0 || index >= count) return;
  const std::size_t r = RunOf(index);
  Run& run = runs[r];
  run.erase(run.begin() + (index - runStarts[r]));
  --count;
  for (std::size_t i = r + 1; i < runStarts.size(); ++i) --runStarts[i];
  if (run.empty()) {
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r));
    runStarts.erase(runStarts.begin() + static_cast<std::ptrdiff_t>(r));
    lastRun = 0;
  }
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
    KeyAt(findIndex).phoneme = phoneme;
  }
  return 0;
}

int Pdata::StoreWindow(int firstFrame) {
  for (int i = 0; i < geometry::kCells; ++i) {
    if (SetKey(firstFrame + i, window[static_cast<std::size_t>(i)]) != 0) return i + 1;
  }
  return 0;
}

void Pdata::LoadWindow(int firstFrame) {
  window.fill(SheetState.phonemeCount);
  if (count == 0) return;
  Find(firstFrame);
  if (findKind == FindAfter) return;
  int j = findIndex;
  for (int i = 0; i < geometry::kCells && j < count; ++i) {
    const PhonemeKey& key = KeyAt(j);
    if (firstFrame + i == key.frame) {
      window[static_cast<std::size_t>(i)] = key.phoneme;
      ++j;
    }
  }
}

int Pdata::Clear() {
  if (count == 0) return 1;
  std::vector<Run>().swap(runs);
  std::vector<int>().swap(runStarts);
  count = 0;
  ascending = true;
  lastRun = 0;
  return 0;
}

void Pdata::ReplaceKeys(Pdata&& other) {
  runs = std::move(other.runs);
  runStarts = std::move(other.runStarts);
  count = other.count;
  ascending = other.ascending;
  lastRun = 0;
  other.runs.clear();
  other.runStarts.clear();
  other.count = 0;
  other.ascending = true;
  other.lastRun = 0;
  findKind = FindEmpty;
  findIndex = 0;
}

int Pdata::ReplaceRange(int firstFrame, int endFrame, const std::vector<PhonemeKey>& range) {
  const auto inside = [&](int frame) { return frame >= firstFrame && frame < endFrame; };
  int kept = 0;
  for (int i = 0; i < count; ++i) kept += inside(KeyFrameAt(i)) ? 0 : 1;
  const long long total = static_cast<long long>(kept) + static_cast<long long>(range.size());
  if (keyLimit >= 0 && total > keyLimit) return 1;
  // Built aside and swapped in, so a failure leaves the track as it was. The range goes before
  // the first key, in storage order, past its end, so a track read out of order keeps the order
  // of its other keys.
  Pdata staged;
  bool placed = false;
  const auto place = [&] {
    for (const PhonemeKey& k : range)
      if (staged.Append(k.frame, k.phoneme) != 0) return false;
    placed = true;
    return true;
  };
  for (int i = 0; i < count; ++i) {
    const PhonemeKey& k = KeyAt(i);
    if (inside(k.frame)) continue;
    if (!placed && k.frame >= endFrame && !place()) return 1;
    if (staged.Append(k.frame, k.phoneme) != 0) return 1;
  }
  if (!placed && !place()) return 1;
  ReplaceKeys(std::move(staged));
  return 0;
}
