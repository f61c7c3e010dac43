#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "grammarGraph.h"

using lipsync::GrammarArc;
using lipsync::GrammarGraph;
using lipsync::kNoWord;

namespace {

using Path = std::pair<std::vector<int>, int>;  // words read, summed log probability

// Every path from the start to the end of an acyclic grammar.
std::set<Path> Paths(const GrammarGraph& g) {
  std::set<Path> out;
  std::vector<std::pair<int, Path>> open = {{g.start, {}}};
  while (!open.empty()) {
    auto [state, path] = open.back();
    open.pop_back();
    if (state == g.final) out.insert(path);
    for (const GrammarArc& a : g.arcs) {
      if (a.from != state) continue;
      Path next = path;
      if (a.word != kNoWord) next.first.push_back(a.word);
      next.second += a.logProb;
      open.emplace_back(a.to, next);
    }
  }
  return out;
}

constexpr int P = 1, IY = 2, T = 3, D = 4, ER = 5, SIL = 6, M = 7;

struct MergeCase {
  const char* name;
  GrammarGraph graph;
  int states;
};

TEST(GrammarGraph, mergesSharedBeginningsAndEndingsAndKeepsEveryPath) {
  const MergeCase cases[] = {
      // ( P IY T ER | P IY D ER ): one P IY, one ER.
      {"shared beginning and end",
       {8,
        0,
        7,
        {{0, 1, 0, P},
         {1, 2, 0, IY},
         {2, 3, 0, T},
         {3, 7, 0, ER},
         {0, 4, 0, P},
         {4, 5, 0, IY},
         {5, 6, 0, D},
         {6, 7, 0, ER}}},
       5},
      // Weighted readings: the beginnings differ in weight, so only the equal endings merge.
      {"weighted beginnings",
       {8,
        0,
        7,
        {{0, 1, -1, P},
         {1, 2, 0, IY},
         {2, 3, 0, T},
         {3, 7, 0, ER},
         {0, 4, -9, P},
         {4, 5, 0, IY},
         {5, 6, 0, D},
         {6, 7, 0, ER}}},
       7},
      // An optional silence then M: nothing to merge.
      {"optional silence", {3, 0, 2, {{0, 1, 0, SIL}, {0, 1, -2, kNoWord}, {1, 2, 0, M}}}, 3},
      // A beginning entered from elsewhere too stays apart.
      {"beginning entered twice",
       {5,
        0,
        4,
        {{0, 1, 0, SIL},
         {0, 2, 0, SIL},
         {0, 2, -1, kNoWord},
         {1, 3, 0, P},
         {2, 4, 0, M},
         {3, 4, 0, IY}}},
       5},
  };
  for (const MergeCase& c : cases) {
    const GrammarGraph merged = lipsync::MergeEquivalentStates(c.graph);
    EXPECT_EQ(merged.states, c.states) << c.name;
    EXPECT_EQ(Paths(merged), Paths(c.graph)) << c.name;
    EXPECT_EQ(merged.start, 0) << c.name;
  }
}

}  // namespace

TEST(GrammarGraph, eachStateIsReachedInTheFewestFramesOfAnyPathToIt) {
  struct ReachCase {
    const char* name;
    GrammarGraph graph;
    std::vector<int> frames;
  };
  const int never = lipsync::kUnreached;
  const ReachCase cases[] = {
      // P IY T: three frames a phone.
      {"chain", {4, 0, 3, {{0, 1, 0, P}, {1, 2, 0, IY}, {2, 3, 0, T}}}, {0, 3, 6, 9}},
      // [ SIL ] M: the silence may be skipped for nothing.
      {"optional silence",
       {3, 0, 2, {{0, 1, 0, SIL}, {0, 1, -2, kNoWord}, {1, 2, 0, M}}},
       {0, 0, 3}},
      // ( P IY T | M ): the shorter reading reaches the end first.
      {"readings of two lengths",
       {5, 0, 4, {{0, 1, 0, P}, {1, 2, 0, IY}, {2, 4, 0, T}, {0, 3, 0, M}, {3, 4, 0, kNoWord}}},
       {0, 3, 6, 3, 3}},
      // A later-numbered state reached first, and one nothing enters.
      {"out of order and unreached",
       {5, 0, 2, {{0, 3, 0, P}, {3, 2, 0, IY}, {0, 1, 0, M}, {1, 2, 0, ER}}},
       {0, 3, 6, 3, never}},
  };
  for (const ReachCase& c : cases) {
    EXPECT_EQ(lipsync::FramesToReach(c.graph, 3), c.frames) << c.name;
  }
}

TEST(GrammarGraph, theStatesReachedWithinAFrameCountEndAtTheLastOneReached) {
  const int never = lipsync::kUnreached;
  const std::vector<int> frames = {0, 3, 6, 3, never, 9};
  const std::pair<int, int> cases[] = {{-1, 0}, {0, 1}, {2, 1}, {3, 4},
                                       {5, 4},  {6, 4}, {9, 6}, {100, 6}};
  for (const auto& [within, states] : cases) {
    EXPECT_EQ(lipsync::StatesReachedWithin(frames, within), states) << within;
  }
  EXPECT_EQ(lipsync::StatesReachedWithin({}, 10), 0);
}
