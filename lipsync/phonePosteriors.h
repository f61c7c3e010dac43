#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace lipsync {

// A phone model's transitions: log a[from][to] between its three states, column 3 the exit to
// the next phone's first state; minus infinity where there is none.
using PhoneTransitions = std::array<std::array<double, 4>, 3>;

// The fewest frames a phone with `transitions` can last, from its first state to its exit; 0
// when it has no way through.
int FewestFrames(const PhoneTransitions& transitions);

// A frame and the posterior that a phone starts there.
struct FramePosterior {
  int frame = 0;
  double posterior = 0;
};

// The forward-backward posteriors of a chain of three-state phones over `frames` frames: for
// each phone, where it starts (the first phone at frame 0). Phone i may only be in frames
// [from[i], to[i]), which keeps the work near a known path. `emit(i, state, frame)` is the log
// likelihood of a frame in a phone's state. Empty when no path passes the whole chain.
std::vector<std::vector<FramePosterior>> PhoneStartPosteriors(
    const std::vector<PhoneTransitions>& phones, const std::vector<int>& from,
    const std::vector<int>& to, int frames,
    const std::function<double(std::size_t, int, int)>& emit);

// The mean frame of `starts`, weighted by their posteriors; `fallback` when they weigh nothing.
double MeanStart(const std::vector<FramePosterior>& starts, double fallback);

// The median frame of `starts`, each frame's posterior spread evenly over the half frame
// either side of it: a frame shows the shape it hears longest, so a start is as likely to fall
// before as after a frame's middle at its median. `fallback` when they weigh nothing.
double MedianStart(const std::vector<FramePosterior>& starts, double fallback);

// How far `starts` spread: their standard deviation in frames, 0 when they weigh nothing.
double StartSpread(const std::vector<FramePosterior>& starts);

// Where a rule looks for an edge near a phone's posterior start (`start` seconds, its spread
// `spreadFrames` frames of `frameSeconds`): a normal curve centred `shift` seconds from the
// start, `spreads` times as wide as the spread and `least` seconds wide at the least.
struct EdgeCurve {
  double centre = 0;
  double width = 0;
};
EdgeCurve EdgeCurveOf(double start, double spreadFrames, double frameSeconds, double shift,
                      double spreads, double least);

// Each phone's start from its posteriors (its median), at most `most` frames from `best` (the
// best path's start) and leaving each phone `least` frames; `best` where a phone has none.
std::vector<double> PosteriorStarts(const std::vector<int>& best,
                                    const std::vector<std::vector<FramePosterior>>& starts,
                                    double most, double least);

}  // namespace lipsync
