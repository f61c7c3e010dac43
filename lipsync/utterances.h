#pragma once

#include <cstddef>
#include <vector>

namespace lipsync {

// Sample ranges [start, end) of a recording split at its quietest stretches so that none is
// longer than `maxSamples` (energy in 10 ms frames; the split falls mid-pause).
struct SampleRange {
  std::size_t start;
  std::size_t end;
};
std::vector<SampleRange> SplitAtPauses(const std::vector<short>& samples, std::size_t maxSamples,
                                       std::size_t rate);

// Splits `weights` (expected length of each word) into consecutive groups whose shares follow
// `shares` (length of each utterance): the first word of each group after the first.
// `preferred` marks words after which a pause is likely; a cut moves to one within `slack`.
std::vector<std::size_t> SplitWordsByShare(const std::vector<double>& weights,
                                           const std::vector<double>& shares,
                                           const std::vector<bool>& preferred, std::size_t slack);

}  // namespace lipsync
