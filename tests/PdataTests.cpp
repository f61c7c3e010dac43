#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Pdata.h"
#include "SheetState.h"

namespace {

constexpr int kNone = 3;  // three phonemes loaded

class PdataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SheetState = SheetStateRecord{};
    SheetState.phonemeCount = kNone;
    track.window.fill(kNone);
  }
  void TearDown() override { SheetState = SheetStateRecord{}; }
  std::vector<std::pair<int, int>> Keys() const {
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < track.KeyCount(); ++i)
      keys.emplace_back(track.KeyFrameAt(i), track.KeyPhonemeAt(i));
    return keys;
  }
  Pdata track;
};

}  // namespace

TEST_F(PdataTest, EmptyTrack) {
  track.Find(7);
  EXPECT_EQ(track.findKind, FindEmpty);
  EXPECT_EQ(track.findIndex, 0);
  EXPECT_EQ(track.KeyFrameAt(0), -1);
  EXPECT_EQ(track.KeyPhonemeAt(0), -1);
  track.LoadWindow(0);
  for (int v : track.window) EXPECT_EQ(v, kNone);
  EXPECT_EQ(track.Clear(), 1);
  EXPECT_EQ(track.StoreWindow(0), 0);
  EXPECT_EQ(track.KeyCount(), 0);
}

TEST_F(PdataTest, FindGivesTheFirstKeyAtOrAfterTheFrame) {
  track.Append(10, 0);
  track.Append(20, 1);
  struct Case {
    int frame;
    int kind;
    int index;
  };
  for (const Case& c : {Case{5, FindBefore, 0}, Case{10, FindAt, 0}, Case{15, FindBefore, 1},
                        Case{20, FindAt, 1}, Case{25, FindAfter, 2}, Case{-3, FindBefore, 0}}) {
    track.Find(c.frame);
    EXPECT_EQ(track.findKind, c.kind) << c.frame;
    EXPECT_EQ(track.findIndex, c.index) << c.frame;
  }
}

TEST_F(PdataTest, SetKeyReplacesRemovesOrDoesNothing) {
  EXPECT_EQ(track.SetKey(10, 1), 0);
  EXPECT_EQ(track.SetKey(10, 2), 0);
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{10, 2}}));
  EXPECT_EQ(track.SetKey(11, kNone), 0);
  EXPECT_EQ(track.KeyCount(), 1);
  EXPECT_EQ(track.SetKey(10, kNone), 0);
  EXPECT_EQ(track.KeyCount(), 0);
}

TEST_F(PdataTest, KeysSetInAnyOrderEndSorted) {
  std::vector<int> frames(200);
  for (int i = 0; i < 200; ++i) frames[static_cast<std::size_t>(i)] = i * 3;
  std::mt19937 random(42);
  std::shuffle(frames.begin(), frames.end(), random);
  for (int f : frames) ASSERT_EQ(track.SetKey(f, f % kNone), 0);
  ASSERT_EQ(track.KeyCount(), 200);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(track.KeyFrameAt(i), i * 3);
    EXPECT_EQ(track.KeyPhonemeAt(i), (i * 3) % kNone);
  }
}

TEST_F(PdataTest, LoadWindowPlacesTheKeysOfTheVisibleFrames) {
  track.Append(5, 0);
  track.Append(9, 1);
  track.Append(17, 2);
  track.LoadWindow(8);
  const std::array<std::int32_t, 10> expected = {kNone, 1,     kNone, kNone, kNone,
                                                 kNone, kNone, kNone, kNone, 2};
  EXPECT_EQ(track.window, expected);
  track.LoadWindow(18);
  for (int v : track.window) EXPECT_EQ(v, kNone);
}

TEST_F(PdataTest, WindowStoredAtAnotherOriginCopiesTheCells) {
  track.Append(0, 0);
  track.Append(3, 1);
  track.Append(12, 2);  // at 10 + 2: an empty cell there removes it
  track.LoadWindow(0);
  EXPECT_EQ(track.StoreWindow(10), 0);
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 0}, {3, 1}, {10, 0}, {13, 1}}));
}

TEST_F(PdataTest, ClearDropsKeysButKeepsTheWindow) {
  track.Append(2, 1);
  track.LoadWindow(0);
  EXPECT_EQ(track.Clear(), 0);
  EXPECT_EQ(track.KeyCount(), 0);
  EXPECT_EQ(track.window[2], 1);
  EXPECT_EQ(track.Clear(), 1);
}

TEST_F(PdataTest, InsertAndRemoveIgnoreIndicesOutOfRange) {
  track.Append(1, 0);
  track.RemoveAt(5);
  track.RemoveAt(-1);
  EXPECT_EQ(track.KeyCount(), 1);
  EXPECT_EQ(track.InsertAt(3, 2, 0), 1);
  EXPECT_EQ(track.InsertAt(0, 0, 2), 0);
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}}));
}

TEST_F(PdataTest, KeysOutOfOrderFromAFileStopFindAndLoadWindowAtTheFirst) {
  track.Append(5, 0);
  track.Append(3, 1);
  track.Append(5, 2);
  track.Find(4);
  EXPECT_EQ(track.findKind, FindBefore);
  EXPECT_EQ(track.findIndex, 0);
  track.LoadWindow(0);
  EXPECT_EQ(track.window[5], 0);
  EXPECT_EQ(track.window[3], kNone);
}

TEST_F(PdataTest, StoringStopsAtTheCellThatRunsOutOfStorage) {
  track.SetKeyLimit(2);
  track.window = {0, 1, 2, 0, kNone, kNone, kNone, kNone, kNone, kNone};
  EXPECT_EQ(track.StoreWindow(0), 3);
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
  EXPECT_EQ(track.SetKey(1, 2), 0) << "replacing needs no storage";
}

TEST_F(PdataTest, LongTracksAnswerAsAFlatListOfKeys) {
  // A plain list with the track's rules, against thousands of edits spanning many key runs.
  std::vector<std::pair<int, int>> model;
  const auto modelFind = [&](int frame) {
    for (std::size_t i = 0; i < model.size(); ++i) {
      if (model[i].first >= frame) {
        return std::pair<int, int>{model[i].first == frame ? FindAt : FindBefore,
                                   static_cast<int>(i)};
      }
    }
    return std::pair<int, int>{model.empty() ? FindEmpty : FindAfter,
                               model.empty() ? 0 : static_cast<int>(model.size())};
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> frameOf(0, 6000);
  std::uniform_int_distribution<int> phonemeOf(0, kNone);  // kNone removes
  for (int step = 0; step < 20000; ++step) {
    const int frame = frameOf(random);
    const int phoneme = phonemeOf(random);
    ASSERT_EQ(track.SetKey(frame, phoneme), 0);
    const auto [kind, index] = modelFind(frame);
    if (kind == FindAt && phoneme == kNone) {
      model.erase(model.begin() + index);
    } else if (kind == FindAt) {
      model[static_cast<std::size_t>(index)].second = phoneme;
    } else if (phoneme != kNone) {
      model.insert(model.begin() + index, {frame, phoneme});
    }
    if (step % 97 == 0) {
      const int probe = frameOf(random) - 50;
      track.Find(probe);
      EXPECT_EQ(std::pair(track.findKind, track.findIndex), modelFind(probe)) << probe;
      track.LoadWindow(probe);
      for (int i = 0; i < 10; ++i) {
        const auto [k, at] = modelFind(probe + i);
        const int expected = k == FindAt ? model[static_cast<std::size_t>(at)].second : kNone;
        EXPECT_EQ(track.window[static_cast<std::size_t>(i)], expected) << probe + i;
      }
    }
  }
  ASSERT_GT(model.size(), 3000u);
  EXPECT_EQ(Keys(), model);
  while (track.KeyCount() > 0) {
    const int index = std::uniform_int_distribution<int>(0, track.KeyCount() - 1)(random);
    track.RemoveAt(index);
    model.erase(model.begin() + index);
    if (model.size() % 501 == 0) {
      ASSERT_EQ(Keys(), model);
    }
  }
  track.Find(3);
  EXPECT_EQ(track.findKind, FindEmpty);
}

TEST_F(PdataTest, AppendedAndReplacedTracksKeepTheirOrderAndLimits) {
  Pdata source;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(source.Append(i * 2, i % kNone), 0);
  track.ReplaceKeys(std::move(source));
  EXPECT_EQ(source.KeyCount(), 0);
  ASSERT_EQ(track.KeyCount(), 2000);
  track.Find(1999);
  EXPECT_EQ(track.findKind, FindBefore);
  EXPECT_EQ(track.findIndex, 1000);
  track.Find(3998);
  EXPECT_EQ(track.findKind, FindAt);
  EXPECT_EQ(track.findIndex, 1999);
  EXPECT_EQ(track.InsertAt(1000, 1999, 1), 0);
  EXPECT_EQ(track.KeyFrameAt(1000), 1999);
  EXPECT_EQ(track.KeyFrameAt(1001), 2000);
  EXPECT_EQ(track.KeyFrameAt(2000), 3998);
  track.SetKeyLimit(2001);
  EXPECT_EQ(track.SetKey(5, 0), 1) << "no room";
  EXPECT_EQ(track.InsertAt(0, -1, 0), 1);
  EXPECT_EQ(track.Append(5000, 0), 1);
  EXPECT_EQ(track.KeyCount(), 2001);
}

TEST_F(PdataTest, ReplaceRangeSwapsTheKeysInsideOnly) {
  struct Case {
    int first, end;
    std::vector<PhonemeKey> range;
    std::vector<std::pair<int, int>> want;
  };
  const Case cases[] = {
      {4, 8, {{5, 2}}, {{2, 0}, {5, 2}, {9, 1}}},
      {0, 20, {}, {}},
      {3, 4, {{3, 1}}, {{2, 0}, {3, 1}, {6, 2}, {9, 1}}},
      {10, 12, {{11, 0}}, {{2, 0}, {6, 2}, {9, 1}, {11, 0}}},
      {0, 2, {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}, {2, 0}, {6, 2}, {9, 1}}},
  };
  for (const Case& c : cases) {
    track.Clear();
    track.SetKey(2, 0);
    track.SetKey(6, 2);
    track.SetKey(9, 1);
    EXPECT_EQ(track.ReplaceRange(c.first, c.end, c.range), 0);
    EXPECT_EQ(Keys(), c.want) << c.first << ":" << c.end;
  }
}

TEST_F(PdataTest, ReplaceRangeThatCannotGrowChangesNothing) {
  track.SetKey(2, 0);
  track.SetKey(6, 2);
  track.SetKeyLimit(2);
  EXPECT_EQ(track.ReplaceRange(5, 9, {{5, 1}, {7, 1}}), 1);
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{2, 0}, {6, 2}}));
  EXPECT_EQ(track.ReplaceRange(5, 9, {{7, 1}}), 0);
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{2, 0}, {7, 1}}));
}

namespace {

// `bulk` holds the keys of `single`, and finds every frame up to past `lastFrame` alike.
void ExpectSameKeys(Pdata& bulk, Pdata& single, int lastFrame, std::mt19937& random, int trial) {
  for (int i = 0; i < single.KeyCount(); ++i) {
    ASSERT_EQ(bulk.KeyFrameAt(i), single.KeyFrameAt(i)) << trial << " " << i;
    ASSERT_EQ(bulk.KeyPhonemeAt(i), single.KeyPhonemeAt(i)) << trial << " " << i;
  }
  for (int probe = -2; probe < lastFrame + 2; probe += 1 + static_cast<int>(random() % 50)) {
    bulk.Find(probe);
    single.Find(probe);
    ASSERT_EQ(std::pair(bulk.findKind, bulk.findIndex),
              std::pair(single.findKind, single.findIndex))
        << trial << " " << probe;
  }
}

}  // namespace

TEST_F(PdataTest, AppendKeysIsAppendOfEachAllOrNothing) {
  // Batches of every size across many runs, against the same keys appended one at a time; some
  // out of order, so the fall-back to scans is taken alike; a limit refuses a whole batch.
  std::mt19937 random(31);
  for (int trial = 0; trial < 40; ++trial) {
    Pdata bulk;
    Pdata single;
    const bool limited = trial % 4 == 3;
    const int limit = limited ? static_cast<int>(random() % 3000) : -1;
    bulk.SetKeyLimit(limit);
    int frame = 0;
    for (int batch = 0; batch < 30; ++batch) {
      std::vector<PhonemeKey> keys(random() % 4 == 0 ? random() % 1200 : random() % 40);
      for (PhonemeKey& key : keys) {
        frame += trial % 5 == 4 && random() % 500 == 0 ? -3 : 1 + static_cast<int>(random() % 3);
        key = {frame, static_cast<int>(random() % kNone)};
      }
      const bool fits = !limited || single.KeyCount() + static_cast<int>(keys.size()) <= limit;
      ASSERT_EQ(bulk.AppendKeys(keys.data(), keys.size()), fits ? 0 : 1) << trial;
      if (fits) {
        for (const PhonemeKey& key : keys) ASSERT_EQ(single.Append(key.frame, key.phoneme), 0);
      }
      ASSERT_EQ(bulk.KeyCount(), single.KeyCount()) << trial;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameKeys(bulk, single, frame, random, trial));
    std::vector<PhonemeKey> copied(static_cast<std::size_t>(single.KeyCount()));
    const int first = single.KeyCount() / 3;
    bulk.CopyKeys(first, single.KeyCount() - first, copied.data());
    for (int i = first; i < single.KeyCount(); ++i) {
      ASSERT_EQ(copied[static_cast<std::size_t>(i - first)].frame, single.KeyFrameAt(i));
      ASSERT_EQ(copied[static_cast<std::size_t>(i - first)].phoneme, single.KeyPhonemeAt(i));
    }
    // The runs stay usable for edits after a bulk append.
    bulk.SetKeyLimit(-1);
    ASSERT_EQ(bulk.SetKey(frame + 5, 1) == 0, single.SetKey(frame + 5, 1) == 0);
    ASSERT_EQ(bulk.KeyCount(), single.KeyCount());
  }
}

TEST_F(PdataTest, KeysKeptFromTheAppendRoomAreAppendOfEach) {
  // Rooms of every size over many runs, each partly filled and kept, against the same keys
  // appended one at a time; some out of order, some rooms kept empty, a limit that runs out.
  std::mt19937 random(37);
  for (int trial = 0; trial < 40; ++trial) {
    Pdata bulk;
    Pdata single;
    const bool ascending = trial % 5 != 4;
    const bool limited = trial % 4 == 3;
    const int limit = limited ? static_cast<int>(random() % 3000) : -1;
    bulk.SetKeyLimit(limit);
    int frame = 0;
    for (int fill = 0; fill < 60; ++fill) {
      const int frameBefore = frame;
      const std::size_t most = 1 + (random() % 4 == 0 ? random() % 1200 : random() % 40);
      std::size_t room = 0;
      PhonemeKey* const keys = bulk.AppendRoom(most, room);
      const int left = limited ? limit - single.KeyCount() : 1'000'000;
      if (left <= 0) {
        ASSERT_EQ(keys, nullptr) << trial;
        ASSERT_EQ(room, 0u);
        break;
      }
      ASSERT_NE(keys, nullptr) << trial;
      ASSERT_GE(room, 1u);
      ASSERT_LE(room, std::min(most, static_cast<std::size_t>(left)));
      const std::size_t kept = random() % 5 == 0 ? 0 : random() % (room + 1);
      for (std::size_t i = 0; i < room; ++i) {
        frame += !ascending && random() % 300 == 0 ? -3 : 1 + static_cast<int>(random() % 3);
        keys[i] = {frame, static_cast<int>(random() % kNone)};
        if (i < kept) {
          ASSERT_EQ(single.Append(keys[i].frame, keys[i].phoneme), 0);
        }
      }
      // The keys not kept are as if never made.
      if (kept < room) frame = kept > 0 ? keys[kept - 1].frame : frameBefore;
      // A reader that checked the order keeps ascending keys without a second look.
      if (ascending && trial % 2 == 1)
        bulk.KeepAscending(kept);
      else
        bulk.KeepAppended(kept);
      ASSERT_EQ(bulk.KeyCount(), single.KeyCount()) << trial;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameKeys(bulk, single, frame, random, trial));
    bulk.SetKeyLimit(-1);
    ASSERT_EQ(bulk.SetKey(frame + 5, 1) == 0, single.SetKey(frame + 5, 1) == 0);
    ASSERT_EQ(bulk.KeyCount(), single.KeyCount());
  }
}

TEST_F(PdataTest, AppendRoomKeptEmptyOrOverfullLeavesTheRunsWhole) {
  std::size_t room = 0;
  PhonemeKey* keys = track.AppendRoom(100000, room);
  ASSERT_NE(keys, nullptr);
  ASSERT_GT(room, 1u);
  const std::size_t full = room;  // one run's worth
  for (std::size_t i = 0; i < full; ++i) keys[i] = {static_cast<int>(2 * i), 1};
  track.KeepAppended(full + 7);  // more than the room keeps the room
  ASSERT_EQ(track.KeyCount(), static_cast<int>(full));
  // A new run opened for the next room and kept empty is closed again.
  ASSERT_NE(track.AppendRoom(10, room), nullptr);
  track.KeepAppended(0);
  const int last = static_cast<int>(2 * (full - 1));
  track.Find(last + 1);
  EXPECT_EQ(std::pair(track.findKind, track.findIndex), std::pair(+FindAfter, track.KeyCount()));
  track.Find(last);
  EXPECT_EQ(std::pair(track.findKind, track.findIndex), std::pair(+FindAt, track.KeyCount() - 1));
  ASSERT_EQ(track.Append(last + 4, 2), 0);
  EXPECT_EQ(track.KeyFrameAt(static_cast<int>(full)), last + 4);
  track.Find(last + 3);
  EXPECT_EQ(std::pair(track.findKind, track.findIndex),
            std::pair(+FindBefore, static_cast<int>(full)));
}

TEST_F(PdataTest, KeysKeptOutOfOrderAreFoundAsAppendedOnes) {
  // A descent inside the kept keys, then one between them and the key before.
  for (const std::vector<PhonemeKey>& kept :
       {std::vector<PhonemeKey>{{5, 1}, {3, 2}}, std::vector<PhonemeKey>{{1, 1}}}) {
    Pdata bulk;
    Pdata single;
    ASSERT_EQ(bulk.Append(2, 0), 0);
    ASSERT_EQ(single.Append(2, 0), 0);
    std::size_t room = 0;
    PhonemeKey* const keys = bulk.AppendRoom(kept.size(), room);
    ASSERT_EQ(room, kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      keys[i] = kept[i];
      ASSERT_EQ(single.Append(kept[i].frame, kept[i].phoneme), 0);
    }
    bulk.KeepAppended(kept.size());
    for (int probe = 0; probe < 7; ++probe) {
      bulk.Find(probe);
      single.Find(probe);
      EXPECT_EQ(std::pair(bulk.findKind, bulk.findIndex),
                std::pair(single.findKind, single.findIndex))
          << kept.size() << " " << probe;
    }
  }
}
