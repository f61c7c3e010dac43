#include "utterances.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lipsync {

std::vector<SampleRange> SplitAtPauses(const std::vector<short>& samples, std::size_t maxSamples,
                                       std::size_t rate) {
  std::vector<SampleRange> ranges;
  const std::size_t hop = std::max<std::size_t>(1, rate / 100);
  std::size_t start = 0;
  while (samples.size() - start > maxSamples) {
    // Look for the quietest 200 ms in the second half of the allowed stretch.
    const std::size_t from = start + maxSamples / 2;
    const std::size_t to = start + maxSamples - 20 * hop;
    std::size_t best = to;
    double bestEnergy = -1;
    for (std::size_t at = from; at + 20 * hop <= to + 20 * hop && at < to; at += hop) {
      double energy = 0;
      for (std::size_t i = at; i < at + 20 * hop && i < samples.size(); ++i) {
        energy += static_cast<double>(samples[i]) * samples[i];
      }
      if (bestEnergy < 0 || energy < bestEnergy) {
        bestEnergy = energy;
        best = at + 10 * hop;
      }
    }
    ranges.push_back({start, best});
    start = best;
  }
  ranges.push_back({start, samples.size()});
  return ranges;
}

std::vector<std::size_t> SplitWordsByShare(const std::vector<double>& weights,
                                           const std::vector<double>& shares,
                                           const std::vector<bool>& preferred, std::size_t slack) {
  std::vector<std::size_t> cuts;
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  const double shareTotal = std::accumulate(shares.begin(), shares.end(), 0.0);
  if (weights.size() < 2 || shareTotal <= 0) return cuts;
  double target = 0;
  std::size_t previous = 0;
  for (std::size_t u = 0; u + 1 < shares.size(); ++u) {
    target += shares[u] / shareTotal * total;
    double sum = 0;
    std::size_t cut = previous + 1;
    for (std::size_t w = 0; w < weights.size(); ++w) {
      if (sum + weights[w] / 2 > target) {
        cut = w;
        break;
      }
      sum += weights[w];
      cut = w + 1;
    }
    // A nearby pause in the text is the likelier place of the recording's pause.
    std::size_t bestCut = cut;
    for (std::size_t d = 0; d <= slack; ++d) {
      if (cut >= d && cut - d > previous && cut - d > 0 && preferred[cut - d - 1]) {
        bestCut = cut - d;
        break;
      }
      if (cut + d < weights.size() && cut + d > previous && cut + d > 0 && preferred[cut + d - 1]) {
        bestCut = cut + d;
        break;
      }
    }
    bestCut = std::clamp(bestCut, previous + 1, weights.size() - 1);
    if (bestCut <= previous || bestCut >= weights.size()) continue;
    cuts.push_back(bestCut);
    previous = bestCut;
  }
  return cuts;
}

}  // namespace lipsync
