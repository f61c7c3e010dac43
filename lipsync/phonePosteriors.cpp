#include "phonePosteriors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lipsync {

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// Values of the chain's states frame by frame, kept only for the phones a frame may hold;
// `none` elsewhere.
class Band {
 public:
  Band(const std::vector<int>& from, const std::vector<int>& to, int frames, double none)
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
    empty = none;
    values.assign(offset.back(), none);
  }
  bool Holds(int t, std::size_t j) const {
    const std::size_t f = static_cast<std::size_t>(t);
    return j >= first[f] && j < first[f] + count[f];
  }
  double Get(int t, std::size_t j) const {
    if (t < 0 || t >= static_cast<int>(first.size()) || !Holds(t, j)) return empty;
    return values[offset[static_cast<std::size_t>(t)] + j - first[static_cast<std::size_t>(t)]];
  }
  double& At(int t, std::size_t j) {
    return values[offset[static_cast<std::size_t>(t)] + j - first[static_cast<std::size_t>(t)]];
  }
  // Frame t's values, the first of them state First(t)'s.
  double* Row(int t) { return values.data() + offset[static_cast<std::size_t>(t)]; }
  std::size_t First(int t) const { return first[static_cast<std::size_t>(t)]; }
  std::size_t End(int t) const {
    return first[static_cast<std::size_t>(t)] + count[static_cast<std::size_t>(t)];
  }

 private:
  std::vector<std::size_t> first;
  std::vector<std::size_t> count;
  std::vector<std::size_t> offset;
  std::vector<double> values;
  double empty = 0;
};

}  // namespace

std::vector<std::vector<FramePosterior>> PhoneStartPosteriors(
    const std::vector<PhoneTransitions>& phones, const std::vector<int>& from,
    const std::vector<int>& to, int frames,
    const std::function<double(std::size_t, int, int)>& emit) {
  const std::size_t n = phones.size();
  if (n == 0 || frames <= 0 || from.size() != n || to.size() != n) return {};
  // Probabilities rather than logs, each frame's forward values scaled to add up to one: a
  // product and a sum for each step where logs would need an exponential and a logarithm.
  // A frame's emissions are taken relative to the likeliest one the forward pass reaches.
  Band emission(from, to, frames, 0.0);
  for (int t = 0; t < frames; ++t) {
    for (std::size_t j = emission.First(t); j < emission.End(t); ++j) {
      emission.At(t, j) = emit(j / 3, static_cast<int>(j % 3), t);
    }
  }
  // moves[j][d]: the probability of going from state j to state j + d in one frame (into the
  // next phone only its first state, from an exit).
  std::vector<std::array<double, 4>> moves(3 * n);
  for (std::size_t j = 0; j < moves.size(); ++j) {
    const PhoneTransitions& a = phones[j / 3];
    for (std::size_t d = 0; d < 4; ++d) {
      const std::size_t to = j % 3 + d;
      const double x = to <= 3 && (to < 3 || j / 3 + 1 < n) ? a[j % 3][to] : kNone;
      moves[j][d] = x == kNone ? 0.0 : std::exp(x);
    }
  }
  const auto exit = [&](std::size_t j) { return moves[j][3 - j % 3]; };
  Band alpha(from, to, frames, 0.0);
  std::vector<double> scale(static_cast<std::size_t>(frames), 1.0);
  if (!alpha.Holds(0, 0)) return {};
  for (std::size_t j = alpha.First(0); j < alpha.End(0); ++j) emission.At(0, j) = 0;
  alpha.At(0, 0) = 1;
  emission.At(0, 0) = 1;
  for (int t = 1; t < frames; ++t) {
    const std::size_t lo = alpha.First(t - 1);
    const std::size_t hi = alpha.End(t - 1);
    const double* before = alpha.Row(t - 1);
    const std::size_t first = alpha.First(t);
    const std::size_t end = alpha.End(t);
    double* now = alpha.Row(t);
    double* e = emission.Row(t);
    double likeliest = kNone;
    for (std::size_t k = first; k < end; ++k) {
      double sum = 0;
      const std::size_t lowest = std::max(k >= 3 ? k - 3 : 0, lo);
      for (std::size_t j = lowest; j <= k && j < hi; ++j) {
        const double b = before[j - lo];
        if (b > 0) sum += b * moves[j][k - j];
      }
      now[k - first] = sum;
      if (sum > 0) likeliest = std::max(likeliest, e[k - first]);
    }
    if (likeliest == kNone || !std::isfinite(likeliest)) return {};
    double total = 0;
    for (std::size_t k = 0; k < end - first; ++k) {
      e[k] = now[k] > 0 ? std::exp(e[k] - likeliest) : 0.0;
      now[k] *= e[k];
      total += now[k];
    }
    if (!(total > 0) || !std::isfinite(total)) return {};
    scale[static_cast<std::size_t>(t)] = total;
    for (std::size_t k = 0; k < end - first; ++k) now[k] /= total;
  }
  Band beta(from, to, frames, 0.0);
  const std::size_t lastPhone = 3 * (n - 1);
  double whole = 0;
  for (std::size_t j = lastPhone; j < 3 * n; ++j) {
    if (!beta.Holds(frames - 1, j)) continue;
    const double out = phones[j / 3][j % 3][3] == kNone ? 0.0 : std::exp(phones[j / 3][j % 3][3]);
    beta.At(frames - 1, j) = out;
    whole += alpha.Get(frames - 1, j) * out;
  }
  if (!(whole > 0) || !std::isfinite(whole)) return {};
  for (int t = frames - 2; t >= 0; --t) {
    const double next = scale[static_cast<std::size_t>(t) + 1];
    const std::size_t lo = beta.First(t + 1);
    const std::size_t hi = beta.End(t + 1);
    const double* after = beta.Row(t + 1);
    const double* e = emission.Row(t + 1);
    const std::size_t first = beta.First(t);
    const std::size_t end = beta.End(t);
    double* now = beta.Row(t);
    for (std::size_t j = first; j < end; ++j) {
      double sum = 0;
      for (std::size_t k = std::max(j, lo); k <= j + 3 && k < hi; ++k) {
        const double x = e[k - lo];
        if (x == 0) continue;
        const double move = moves[j][k - j];
        if (move > 0) sum += move * x * after[k - lo];
      }
      now[j - first] = sum / next;
    }
  }
  std::vector<std::vector<FramePosterior>> out(n);
  out[0].push_back({0, 1.0});
  for (std::size_t i = 1; i < n; ++i) {
    const std::size_t k = 3 * i;
    for (int t = std::max(1, from[i]); t < std::min(frames, to[i]); ++t) {
      const double entry = emission.Get(t, k) * beta.Get(t, k);
      if (!(entry > 0)) continue;
      double sum = 0;
      for (std::size_t j = k - 3; j < k; ++j) sum += alpha.Get(t - 1, j) * exit(j);
      const double posterior = sum * entry / (scale[static_cast<std::size_t>(t)] * whole);
      if (posterior > 0 && std::isfinite(posterior)) out[i].push_back({t, posterior});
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

int FewestFrames(const PhoneTransitions& transitions) {
  // frames[j]: the fewest frames to be in state j (the exit after the last frame).
  constexpr int kNever = std::numeric_limits<int>::max();
  std::array<int, 4> frames = {1, kNever, kNever, kNever};
  // A later state is entered only from an earlier one or itself, so one sweep in order finds
  // every shortest way.
  for (std::size_t from = 0; from < 3; ++from) {
    if (frames[from] == kNever) continue;
    for (std::size_t to = from + 1; to < 4; ++to) {
      if (!(transitions[from][to] > -std::numeric_limits<double>::infinity())) continue;
      const int next = frames[from] + (to < 3 ? 1 : 0);
      frames[to] = std::min(frames[to], next);
    }
  }
  return frames[3] == kNever ? 0 : frames[3];
}

}  // namespace lipsync
