#include "grammarGraph.h"

#include <algorithm>
#include <map>
#include <numeric>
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

}  // namespace lipsync
