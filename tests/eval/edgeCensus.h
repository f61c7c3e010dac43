#pragma once

#include <string>
#include <vector>

// Where the auto-key's wrong frames sit: each wrong frame set against the true change of shape
// it belongs to, and whether the keyed change came late or early there.

enum class EdgeMiss { Late, Early, Other };

struct WrongFrame {
  int frame = 0;
  // The true change the frame belongs to: the first frame of its new shape; -1 when none.
  int change = -1;
  EdgeMiss miss = EdgeMiss::Other;
  int off = 0;  // frames from the change, 1 for the frame beside it
};

// Every frame where `predicted` is not `truth`: late when it still shows the shape before the
// last true change at or before it, early when it already shows the shape after the next one
// (the nearer of the two when both hold), other otherwise (set against the nearest change).
std::vector<WrongFrame> WrongFramesOf(const std::vector<int>& truth,
                                      const std::vector<int>& predicted);

// A true phone's span in seconds, its shape and its class ("vowel", "nasal", "sil", ...).
struct TruePhone {
  double start = 0;
  double end = 0;
  int shape = 0;
  std::string kind;
};

// The class of a phone of the acoustic model: "vowel", "nasal", "stop", "affricate",
// "fricative", "hh", "glide", "liquid", or "sil" for SIL; alternatives ("R|HH") by their first.
std::string PhoneClass(const std::string& modelPhone);

// The phone classes either side of the true change of shape at frame `change` ("vowel>nasal"):
// the edge between two phones of different shapes nearest to the frame's start, within
// `reachFrames`; "?" when there is none.
std::string ChangeClass(const std::vector<TruePhone>& phones, int change, double fps,
                        int reachFrames);
