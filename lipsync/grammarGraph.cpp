/*
 * Shrinks a finite-state grammar without changing its paths' words or probabilities, and works out
 * how early a search can be in each state. Merging runs in rounds: a helper fills a state-to-state
 * map, the arcs are rewritten through it, and the next round works on the result until neither
 * helper finds a pair. Frame counts are indexed by state number, so they fit just the graph they
 * were computed from.
 */
#include "grammarGraph.h"

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <queue>
#include <tuple>
#include <utility>

namespace lipsync {

namespace {

// Arcs with their states mapped through `into`, sorted, duplicates dropped.
std::vector<GrammarArc> Mapped(const std::vector<GrammarArc>& arcs, const std::vector<int>& into) {
  std::vector<GrammarArc> out;
  out.reserve(arcs.size());
  for (GrammarArc a : arcs) {
    a.from = into[static_cast<std::size_t>(a.from)];
    a.to = into[static_cast<std::size_t>(a.to)];
    out.push_back(a);
  }
  // Arcs that a merge has made identical end up side by side here, which `std::unique` needs to
  // drop them.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Each state to the first of the states with its arcs out and the same role as an end.
bool MergeSameEndings(const GrammarGraph& g, std::vector<int>& into) {
  std::vector<std::vector<std::tuple<int, int, int>>> out(static_cast<std::size_t>(g.states));
  for (const GrammarArc& a : g.arcs) {
    out[static_cast<std::size_t>(a.from)].emplace_back(a.to, a.logProb, a.word);
  }
  std::map<std::pair<bool, std::vector<std::tuple<int, int, int>>>, int> first;
  bool merged = false;
  for (int s = 0; s < g.states; ++s) {
    auto& arcs = out[static_cast<std::size_t>(s)];
    std::sort(arcs.begin(), arcs.end());
    // A state with no way on is left alone: only the end may lack one.
    if (arcs.empty() || s == g.start) continue;
    // The end flag in the key keeps the end apart from states with the same arcs. If states 1 and
    // 2 each have one equal arc to 3, 1 is stored and 2 maps to it; 1 still maps to itself, so one
    // lookup in `into` is enough.
    const auto [at, added] = first.try_emplace({s == g.final, arcs}, s);
    if (!added) {
      into[static_cast<std::size_t>(s)] = at->second;
      merged = true;
    }
  }
  return merged;
}

// The ends of equal arcs from one state, entered by nothing else, to the first of them.
bool MergeSameBeginnings(const GrammarGraph& g, std::vector<int>& into) {
  std::vector<int> entries(static_cast<std::size_t>(g.states), 0);
  for (const GrammarArc& a : g.arcs) ++entries[static_cast<std::size_t>(a.to)];
  std::map<std::tuple<int, int, int>, int> first;
  bool merged = false;
  for (const GrammarArc& a : g.arcs) {
    // With a second way in, other paths would gain the merged state's continuations. Merging the
    // end or the start would move where paths may stop or begin.
    if (entries[static_cast<std::size_t>(a.to)] != 1 || a.to == g.final || a.to == g.start ||
        a.to == a.from) {
      continue;
    }
    const auto [at, added] = first.try_emplace({a.from, a.logProb, a.word}, a.to);
    if (!added && at->second != a.to) {
      into[static_cast<std::size_t>(a.to)] = at->second;
      merged = true;
    }
  }
  return merged;
}

}  // namespace

GrammarGraph MergeEquivalentStates(const GrammarGraph& graph) {
  GrammarGraph g = graph;
  g.arcs = Mapped(g.arcs, [&] {
    std::vector<int> same(static_cast<std::size_t>(g.states));
    std::iota(same.begin(), same.end(), 0);
    return same;
  }());
  while (true) {
    std::vector<int> into(static_cast<std::size_t>(g.states));
    std::iota(into.begin(), into.end(), 0);
    // The second helper runs only when the first merged nothing, so it gets `into` still as the
    // identity. Each merge makes at least two arcs equal and one is dropped, so the loop ends.
    if (!MergeSameEndings(g, into) && !MergeSameBeginnings(g, into)) break;
    g.arcs = Mapped(g.arcs, into);
  }
  // Renumbered: the states still used, in their first order.
  std::vector<int> number(static_cast<std::size_t>(g.states), -1);
  int next = 0;
  const auto use = [&](int s) {
    int& n = number[static_cast<std::size_t>(s)];
    if (n < 0) n = next++;
  };
  // Neither helper remaps the start or the end, so both numbers are still valid; the start becomes
  // 0.
  use(g.start);
  for (const GrammarArc& a : g.arcs) {
    use(a.from);
    use(a.to);
  }
  use(g.final);
  GrammarGraph out;
  out.states = next;
  out.start = number[static_cast<std::size_t>(g.start)];
  out.final = number[static_cast<std::size_t>(g.final)];
  out.arcs = Mapped(g.arcs, number);
  return out;
}

std::vector<int> FramesToReach(const GrammarGraph& graph, int wordFrames) {
  std::vector<int> frames(static_cast<std::size_t>(std::max(graph.states, 0)), kUnreached);
  if (graph.start < 0 || graph.start >= graph.states) return frames;
  std::vector<std::vector<const GrammarArc*>> out(frames.size());
  for (const GrammarArc& a : graph.arcs) {
    if (a.from >= 0 && a.from < graph.states && a.to >= 0 && a.to < graph.states) {
      out[static_cast<std::size_t>(a.from)].push_back(&a);
    }
  }
  // Shortest paths, nearest state first; an arc never costs less than nothing.
  using Reached = std::pair<int, int>;  // frames, state
  std::priority_queue<Reached, std::vector<Reached>, std::greater<>> open;
  frames[static_cast<std::size_t>(graph.start)] = 0;
  open.emplace(0, graph.start);
  while (!open.empty()) {
    const auto [at, state] = open.top();
    open.pop();
    // A state is queued again whenever a shorter way is found, and its older, longer entries are
    // skipped here.
    if (at != frames[static_cast<std::size_t>(state)]) continue;
    for (const GrammarArc* a : out[static_cast<std::size_t>(state)]) {
      const int next = at + (a->word == kNoWord ? 0 : std::max(wordFrames, 0));
      int& known = frames[static_cast<std::size_t>(a->to)];
      if (known == kUnreached || next < known) {
        known = next;
        open.emplace(next, a->to);
      }
    }
  }
  return frames;
}

int StatesReachedWithin(const std::vector<int>& framesToReach, int frames) {
  // Scans from the back because numbering need not follow time: {0, 6, 3} with 3 frames gives 3,
  // state 1 included though it needs 6.
  for (std::size_t s = framesToReach.size(); s > 0; --s) {
    const int at = framesToReach[s - 1];
    if (at != kUnreached && at <= frames) return static_cast<int>(s);
  }
  return 0;
}

}  // namespace lipsync
