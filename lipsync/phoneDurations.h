#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "phonePosteriors.h"

namespace lipsync {

// How long a model phone lasts in read speech: its median in seconds and the standard
// deviation of the logarithm of its length (phone lengths are skewed: a log-normal fits).
struct DurationPrior {
  double median = 0;
  double logSpread = 0;
};

// The prior of a model phone; a median of 0 (no prior) for silence and unknown phones.
DurationPrior DurationPriorOf(const std::string& phone);

// The log of a log-normal prior's density at `seconds`, less its peak's: 0 at the median,
// -0.5 one spread away. 0 where the prior has no median.
double DurationLogPrior(const DurationPrior& prior, double seconds);

// How many spreads `seconds` lies from the prior's median, either way (the log's distance);
// 0 where the prior has no median.
double SpreadsFromMedian(const DurationPrior& prior, double seconds);

// How many spreads `seconds` lies past the prior's median scaled to a speaker `pace` times as
// quick as read speech (the median over `pace`): positive where the phone is held longer, negative
// where shorter; 0 where the prior has no median.
double StretchPastPace(const DurationPrior& prior, double seconds, double pace);

// A run of phones [first, end) of the path whose starts moved the same way.
struct DriftedStretch {
  std::size_t first = 0;
  std::size_t end = 0;
};

// The runs of at least `least` phones in a row, the first phone never among them, whose
// `moved` start lies `shift` frames or more from its `starts` the same way (all later or all
// earlier): where a whole stretch of the path sits off the likeliest one.
std::vector<DriftedStretch> DriftedStretches(const std::vector<int>& starts,
                                             const std::vector<int>& moved, std::size_t least,
                                             int shift);

// The range a path's pace is taken within when its lengths are judged (`SpeakingRate`'s bounds):
// from half of read speech's pace to two and a half times it.
constexpr double kSlowestPace = 0.5;
constexpr double kFastestPace = 2.5;

// How much faster than the priors a speaker talks: the priors' medians over `phones`, as many
// as have one, against the `seconds` they last, clamped to [`slowest`, `fastest`]; 1 where no
// phone has a prior.
double SpeakingRate(const std::vector<std::string>& phones, const std::vector<double>& seconds,
                    double slowest, double fastest);

// How plausible a path's phone lengths are at its own pace (`SpeakingRate` within [`slowest`,
// `fastest`]): the sum of each phone's log prior (`DurationLogPrior`) at its length, the priors'
// medians scaled to that pace; phones without a prior add nothing.
double LengthsLogPrior(const std::vector<std::string>& phones, const std::vector<double>& seconds,
                       double slowest, double fastest);

// The likeliest starts of a chain of three-state phones over `frames` frames (the first phone
// at frame 0, the last ending at the last frame) with each phone's length weighed too: a
// Viterbi over whole phones, phone i within frames [from[i], to[i]) and lasting `longest[i]`
// frames at most. `emit(i, state, frame)` is a frame's log likelihood in a phone's state,
// `length(i, frames)` the log weight of phone i lasting that many frames. Empty when no path
// passes the whole chain.
std::vector<int> DurationWeighedStarts(const std::vector<PhoneTransitions>& phones,
                                       const std::vector<int>& from, const std::vector<int>& to,
                                       int frames, const std::vector<int>& longest,
                                       const std::function<double(std::size_t, int, int)>& emit,
                                       const std::function<double(std::size_t, int)>& length);

}  // namespace lipsync
