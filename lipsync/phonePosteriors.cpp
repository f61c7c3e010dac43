#include "phonePosteriors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lipsync {

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

double LogAdd(double a, double b) {
  if (a == kNone) return b;
  if (b == kNone) return a;
  return a > b ? a + std::log1p(std::exp(b - a)) : b + std::log1p(std::exp(a - b));
}

// Log values of the chain's states frame by frame, kept only for the phones a frame may hold.
class Band {
 public:
  Band(const std::vector<int>& from, const std::vector<int>& to, int frames)
      : first(static_cast<std::size_t>(frames)),
        count(static_cast<std::size_t>(frames)),
        offset(static_cast<std::size_t>(frames) + 1) {
    std::size_t lo = 0;
    for (int t = 0; t < frames; ++t) {
      const std::size_t f = static_cast<std::size_t>(t);
      while (lo < to.size() && to[lo] <= t) ++lo;
      std::size_t hi = lo;
      while (hi < from.size() && from[hi] <= t) ++hi;
      first[f] = 3 * lo;
      count[f] = hi > lo ? 3 * (hi - lo) : 0;
      offset[f + 1] = offset[f] + count[f];
    }
    values.assign(offset.back(), kNone);
  }
  bool Holds(int t, std::size_t j) const {
    const std::size_t f = static_cast<std::size_t>(t);
    return j >= first[f] && j < first[f] + count[f];
  }
  double Get(int t, std::size_t j) const {
    if (t < 0 || t >= static_cast<int>(first.size()) || !Holds(t, j)) return kNone;
    return values[offset[static_cast<std::size_t>(t)] + j - first[static_cast<std::size_t>(t)]];
  }
  double& At(int t, std::size_t j) {
    return values[offset[static_cast<std::size_t>(t)] + j - first[static_cast<std::size_t>(t)]];
  }
  std::size_t First(int t) const { return first[static_cast<std::size_t>(t)]; }
  std::size_t End(int t) const {
    return first[static_cast<std::size_t>(t)] + count[static_cast<std::size_t>(t)];
  }
  void Clear() { std::fill(values.begin(), values.end(), kNone); }

 private:
  std::vector<std::size_t> first;
  std::vector<std::size_t> count;
  std::vector<std::size_t> offset;
  std::vector<double> values;
};

}  // namespace

std::vector<std::vector<FramePosterior>> PhoneStartPosteriors(
    const std::vector<PhoneTransitions>& phones, const std::vector<int>& from,
    const std::vector<int>& to, int frames,
    const std::function<double(std::size_t, int, int)>& emit) {
  const std::size_t n = phones.size();
  if (n == 0 || frames <= 0 || from.size() != n || to.size() != n) return {};
  Band emission(from, to, frames);
  for (int t = 0; t < frames; ++t) {
    for (std::size_t j = emission.First(t); j < emission.End(t); ++j) {
      emission.At(t, j) = emit(j / 3, static_cast<int>(j % 3), t);
    }
  }
  const auto a = [&](std::size_t j, int to) {
    return phones[j / 3][j % 3][static_cast<std::size_t>(to)];
  };
  // Log probability of going from state j to state k in one frame (k == j + 1 across phones
  // only from an exit).
  const auto step = [&](std::size_t j, std::size_t k) {
    if (k < j) return kNone;
    const std::size_t s = j % 3;
    if (k / 3 == j / 3) return a(j, static_cast<int>(k % 3));
    if (k == 3 * (j / 3 + 1)) return a(j, 3);
    (void)s;
    return kNone;
  };
  Band alpha(from, to, frames);
  if (emission.Holds(0, 0)) alpha.At(0, 0) = emission.Get(0, 0);
  for (int t = 1; t < frames; ++t) {
    for (std::size_t k = alpha.First(t); k < alpha.End(t); ++k) {
      double sum = kNone;
      const std::size_t lowest = k >= 3 ? k - 3 : 0;
      for (std::size_t j = lowest; j <= k; ++j) {
        const double before = alpha.Get(t - 1, j);
        if (before == kNone) continue;
        const double move = step(j, k);
        if (move != kNone) sum = LogAdd(sum, before + move);
      }
      alpha.At(t, k) = sum == kNone ? kNone : sum + emission.Get(t, k);
    }
  }
  Band beta(from, to, frames);
  const std::size_t lastPhone = 3 * (n - 1);
  double total = kNone;
  for (std::size_t j = lastPhone; j < 3 * n; ++j) {
    if (!beta.Holds(frames - 1, j)) continue;
    beta.At(frames - 1, j) = a(j, 3);
    total = LogAdd(total, alpha.Get(frames - 1, j) + a(j, 3));
  }
  if (total == kNone || !std::isfinite(total)) return {};
  for (int t = frames - 2; t >= 0; --t) {
    for (std::size_t j = beta.First(t); j < beta.End(t); ++j) {
      double sum = kNone;
      for (std::size_t k = j; k <= j + 3 && k < 3 * n; ++k) {
        const double move = step(j, k);
        if (move == kNone) continue;
        const double after = beta.Get(t + 1, k);
        if (after == kNone) continue;
        sum = LogAdd(sum, move + emission.Get(t + 1, k) + after);
      }
      beta.At(t, j) = sum;
    }
  }
  std::vector<std::vector<FramePosterior>> out(n);
  out[0].push_back({0, 1.0});
  for (std::size_t i = 1; i < n; ++i) {
    const std::size_t k = 3 * i;
    for (int t = std::max(1, from[i]); t < std::min(frames, to[i]); ++t) {
      const double entry = emission.Get(t, k) + beta.Get(t, k);
      if (entry == kNone) continue;
      double sum = kNone;
      for (std::size_t j = k - 3; j < k; ++j) {
        const double before = alpha.Get(t - 1, j);
        if (before != kNone && a(j, 3) != kNone) sum = LogAdd(sum, before + a(j, 3));
      }
      if (sum == kNone) continue;
      const double p = std::exp(sum + entry - total);
      if (p > 0) out[i].push_back({t, p});
    }
  }
  return out;
}

double MeanStart(const std::vector<FramePosterior>& starts, double fallback) {
  double weight = 0;
  double sum = 0;
  for (const FramePosterior& s : starts) {
    weight += s.posterior;
    sum += s.posterior * s.frame;
  }
  return weight > 0 && std::isfinite(sum / weight) ? sum / weight : fallback;
}

double MedianStart(const std::vector<FramePosterior>& starts, double fallback) {
  double weight = 0;
  for (const FramePosterior& s : starts) weight += s.posterior;
  if (!(weight > 0) || !std::isfinite(weight)) return fallback;
  const double half = 0.5 * weight;
  double below = 0;
  for (const FramePosterior& s : starts) {
    if (s.posterior > 0 && below + s.posterior >= half) {
      return s.frame - 0.5 + (half - below) / s.posterior;
    }
    below += s.posterior;
  }
  return fallback;
}

double StartSpread(const std::vector<FramePosterior>& starts) {
  double weight = 0;
  double sum = 0;
  for (const FramePosterior& s : starts) {
    weight += s.posterior;
    sum += s.posterior * s.frame;
  }
  if (!(weight > 0) || !std::isfinite(sum / weight)) return 0;
  const double mean = sum / weight;
  double squares = 0;
  for (const FramePosterior& s : starts)
    squares += s.posterior * (s.frame - mean) * (s.frame - mean);
  return std::sqrt(squares / weight);
}

EdgeCurve EdgeCurveOf(double start, double spreadFrames, double frameSeconds, double shift,
                      double spreads, double least) {
  return {start + shift, spreads * std::max(least, spreadFrames * frameSeconds)};
}

std::vector<double> PosteriorStarts(const std::vector<int>& best,
                                    const std::vector<std::vector<FramePosterior>>& starts,
                                    double most, double least) {
  std::vector<double> at(best.size());
  for (std::size_t i = 0; i < best.size(); ++i) {
    const double own = best[i];
    const double median = i < starts.size() ? MedianStart(starts[i], own) : own;
    at[i] = std::clamp(median, own - most, own + most);
  }
  for (std::size_t i = 1; i < at.size(); ++i) at[i] = std::max(at[i], at[i - 1] + least);
  for (std::size_t i = at.size(); i-- > 1;) at[i - 1] = std::min(at[i - 1], at[i] - least);
  return at;
}

}  // namespace lipsync
