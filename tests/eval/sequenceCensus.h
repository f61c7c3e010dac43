#pragma once

#include <map>
#include <string>
#include <vector>

#include "AutoKey.h"

// Where the keyed shapes follow another sequence than the truth's: the truth's and the keyed
// frames each as runs of one shape, the two run sequences matched by edit distance, and each
// wrong frame charged to an edge a frame or more off (both runs matched) or to the substituted,
// inserted or deleted run that costs it.

struct ShapeRun {
  int shape;
  int first;  // frames [first, end)
  int end;
};

std::vector<ShapeRun> RunsOf(const std::vector<int>& frames);

enum class RunEdit { Match, Substitute, Insert, Delete };

// One step of the matching: `truth` and `keyed` index the runs, -1 where the step has none
// (Insert: a keyed run the truth lacks; Delete: a true run the keys lack).
struct RunPair {
  RunEdit edit;
  int truth;
  int keyed;
};

// The fewest substitutions, insertions and deletions that make the keyed runs the truth's. Two
// runs of the same shape match only when they lie within `reach` frames of each other.
std::vector<RunPair> AlignRuns(const std::vector<ShapeRun>& truth,
                               const std::vector<ShapeRun>& keyed, int reach);

// What each frame's error is: kRightFrame, kEdgeFrame, or the index in `pairs` of the edit
// that costs it.
constexpr int kRightFrame = -1;
constexpr int kEdgeFrame = -2;
std::vector<int> FrameCauses(const std::vector<int>& truth, const std::vector<int>& keyed,
                             const std::vector<RunPair>& pairs);

// Counts of frames and occurrences by a label, printed most frames first.
class CensusTable {
 public:
  void Add(const std::string& label, long frames);
  void Print(const std::string& title, long allFrames, std::size_t top) const;

 private:
  struct Entry {
    long frames = 0;
    long times = 0;
  };
  std::map<std::string, Entry> entries;
};

// A phone of the truth: espeak-ng's IPA ("_" for a pause) and its time in the clip.
struct SpokenPhone {
  double start;
  double end;
  std::string ipa;
};

// The census over many recordings: by the edit and its shapes, by the phones the truth and the
// keys had there, and by the word with the reading the aligner chose and the truth's phones.
class SequenceCensus {
 public:
  void AddClip(const std::vector<int>& truth, const std::vector<int>& keyed,
               const std::vector<SpokenPhone>& truePhones,
               const std::vector<lipsync::HeardPhone>& heard, const std::vector<std::string>& names,
               double fps);
  void Print(std::size_t top) const;

 private:
  long frames = 0;
  long wrong = 0;
  long edges = 0;
  CensusTable byEdit;
  CensusTable byPhone;
  CensusTable byWord;
};
