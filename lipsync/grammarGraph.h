#pragma once

#include <vector>

namespace lipsync {

// An arc of a finite-state grammar: `word` read (kNoWord: none) with log probability `logProb`.
struct GrammarArc {
  int from = 0;
  int to = 0;
  int logProb = 0;
  int word = 0;
  friend bool operator==(const GrammarArc&, const GrammarArc&) = default;
  friend auto operator<=>(const GrammarArc&, const GrammarArc&) = default;
};

constexpr int kNoWord = -1;

struct GrammarGraph {
  int states = 0;
  int start = 0;
  int final = 0;
  std::vector<GrammarArc> arcs;
};

// The same grammar with fewer states: states whose arcs out are the same (a shared ending:
// "( P IY T ER | P IY D ER )" reads ER after T and after D from one state), and the ends of
// equal arcs from one state that nothing else enters (a shared beginning: one P IY), are one.
// Every path keeps its words and probability, so a search over it finds the same best path;
// a search that visits every state each frame costs less. States are renumbered in their
// first order, arcs sorted.
GrammarGraph MergeEquivalentStates(const GrammarGraph& graph);

// The fewest frames in which a path from the start reaches each state, `wordFrames` for each
// word read and none for an arc that reads none; kUnreached for a state no path reaches.
constexpr int kUnreached = -1;
std::vector<int> FramesToReach(const GrammarGraph& graph, int wordFrames);

// How many of the first states a search can have reached `frames` frames in: one past the
// highest whose `framesToReach` is at most `frames`.
int StatesReachedWithin(const std::vector<int>& framesToReach, int frames);

}  // namespace lipsync
