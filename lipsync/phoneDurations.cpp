#include "phoneDurations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace lipsync {

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// Median lengths of the phones of read American English (TIMIT's hand-marked phones; a stop is
// its closure and release together), in seconds. Phone lengths spread about 0.45 in the log
// whatever the phone.
constexpr double kLogSpread = 0.45;
const std::map<std::string, double>& Medians() {
  static const std::map<std::string, double> medians = {
      {"AA", 0.115}, {"AE", 0.125}, {"AH", 0.070}, {"AO", 0.120}, {"AW", 0.150}, {"AY", 0.145},
      {"EH", 0.085}, {"ER", 0.100}, {"EY", 0.120}, {"IH", 0.075}, {"IY", 0.095}, {"OW", 0.120},
      {"OY", 0.160}, {"UH", 0.070}, {"UW", 0.095}, {"P", 0.085},  {"B", 0.070},  {"T", 0.075},
      {"D", 0.060},  {"K", 0.085},  {"G", 0.070},  {"CH", 0.110}, {"JH", 0.090}, {"F", 0.095},
      {"V", 0.055},  {"TH", 0.085}, {"DH", 0.040}, {"S", 0.110},  {"Z", 0.080},  {"SH", 0.115},
      {"ZH", 0.075}, {"HH", 0.060}, {"M", 0.065},  {"N", 0.055},  {"NG", 0.065}, {"L", 0.060},
      {"R", 0.060},  {"W", 0.055},  {"Y", 0.055}};
  return medians;
}

}  // namespace

DurationPrior DurationPriorOf(const std::string& phone) {
  const auto found = Medians().find(phone);
  if (found == Medians().end()) return {};
  return {found->second, kLogSpread};
}

double DurationLogPrior(const DurationPrior& prior, double seconds) {
  if (!(prior.median > 0) || !(prior.logSpread > 0)) return 0;
  if (!(seconds > 0)) return kNone;
  const double z = std::log(seconds / prior.median) / prior.logSpread;
  return -0.5 * z * z;
}

double SpreadsFromMedian(const DurationPrior& prior, double seconds) {
  if (!(prior.median > 0) || !(prior.logSpread > 0) || !(seconds > 0)) return 0;
  return std::abs(std::log(seconds / prior.median)) / prior.logSpread;
}

double StretchPastPace(const DurationPrior& prior, double seconds, double pace) {
  if (!(prior.median > 0) || !(prior.logSpread > 0) || !(seconds > 0) || !(pace > 0)) return 0;
  return std::log(seconds * pace / prior.median) / prior.logSpread;
}

std::vector<DriftedStretch> DriftedStretches(const std::vector<int>& starts,
                                             const std::vector<int>& moved, std::size_t least,
                                             int shift) {
  std::vector<DriftedStretch> out;
  if (starts.size() != moved.size() || shift <= 0) return out;
  const auto way = [&](std::size_t i) {
    const int d = moved[i] - starts[i];
    return d >= shift ? 1 : d <= -shift ? -1 : 0;
  };
  for (std::size_t a = 1; a < starts.size();) {
    const int w = way(a);
    std::size_t b = a + 1;
    if (w != 0) {
      while (b < starts.size() && way(b) == w) ++b;
      if (b - a >= least) out.push_back({a, b});
    }
    a = b;
  }
  return out;
}

double SpeakingRate(const std::vector<std::string>& phones, const std::vector<double>& seconds,
                    double slowest, double fastest) {
  double expected = 0;
  double heard = 0;
  for (std::size_t i = 0; i < phones.size() && i < seconds.size(); ++i) {
    const DurationPrior prior = DurationPriorOf(phones[i]);
    if (!(prior.median > 0)) continue;
    expected += prior.median;
    heard += seconds[i];
  }
  if (!(expected > 0) || !(heard > 0)) return 1;
  return std::clamp(expected / heard, slowest, fastest);
}

double LengthsLogPrior(const std::vector<std::string>& phones, const std::vector<double>& seconds,
                       double slowest, double fastest) {
  const double pace = SpeakingRate(phones, seconds, slowest, fastest);
  double sum = 0;
  for (std::size_t i = 0; i < phones.size() && i < seconds.size(); ++i) {
    DurationPrior prior = DurationPriorOf(phones[i]);
    prior.median /= pace;
    sum += DurationLogPrior(prior, seconds[i]);
  }
  return sum;
}

std::vector<int> DurationWeighedStarts(const std::vector<PhoneTransitions>& phones,
                                       const std::vector<int>& from, const std::vector<int>& to,
                                       int frames, const std::vector<int>& longest,
                                       const std::function<double(std::size_t, int, int)>& emit,
                                       const std::function<double(std::size_t, int)>& length) {
  const std::size_t n = phones.size();
  if (n == 0 || frames <= 0 || from.size() != n || to.size() != n || longest.size() != n) {
    return {};
  }
  // Boundary i (phone i's start; n the chain's end) may fall on frames [lo[i], hi[i]].
  std::vector<int> lo(n + 1);
  std::vector<int> hi(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    lo[i] = std::max(0, from[i]);
    hi[i] = std::min(frames, to[i]) - 1;
  }
  lo[n] = frames;
  hi[n] = frames;
  if (lo[0] != 0 || hi[0] < 0) return {};
  std::vector<std::vector<double>> best(n + 1);
  std::vector<std::vector<int>> back(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const std::size_t width = hi[i] >= lo[i] ? static_cast<std::size_t>(hi[i] - lo[i] + 1) : 0;
    best[i].assign(width, kNone);
    back[i].assign(width, -1);
  }
  best[0][0] = 0;
  std::vector<std::array<double, 3>> e;
  std::vector<double> weight;
  for (std::size_t i = 0; i < n; ++i) {
    if (best[i].empty() || best[i + 1].empty()) return {};
    const int first = lo[i];
    const int end = std::min(frames, to[i]);
    e.assign(static_cast<std::size_t>(std::max(0, end - first)), {});
    for (int f = first; f < end; ++f) {
      for (int s = 0; s < 3; ++s)
        e[static_cast<std::size_t>(f - first)][static_cast<std::size_t>(s)] = emit(i, s, f);
    }
    const int most = std::max(0, std::min(longest[i], end - first));
    weight.assign(static_cast<std::size_t>(most) + 1, kNone);
    for (int d = 1; d <= most; ++d) weight[static_cast<std::size_t>(d)] = length(i, d);
    const PhoneTransitions& a = phones[i];
    for (int t = lo[i]; t <= hi[i]; ++t) {
      const double before = best[i][static_cast<std::size_t>(t - lo[i])];
      if (before == kNone) continue;
      std::array<double, 3> v = {e[static_cast<std::size_t>(t - first)][0], kNone, kNone};
      const int last = std::min(end, t + most);
      for (int f = t; f < last; ++f) {
        if (f > t) {
          std::array<double, 3> next{};
          for (std::size_t k = 0; k < 3; ++k) {
            double m = kNone;
            for (std::size_t j = 0; j <= k; ++j) {
              if (v[j] != kNone && a[j][k] != kNone) m = std::max(m, v[j] + a[j][k]);
            }
            next[k] = m == kNone ? kNone : m + e[static_cast<std::size_t>(f - first)][k];
          }
          v = next;
        }
        const int stop = f + 1;
        if (stop < lo[i + 1] || stop > hi[i + 1]) continue;
        double out = kNone;
        for (std::size_t j = 0; j < 3; ++j) {
          if (v[j] != kNone && a[j][3] != kNone) out = std::max(out, v[j] + a[j][3]);
        }
        const double w = weight[static_cast<std::size_t>(stop - t)];
        if (out == kNone || w == kNone) continue;
        const double score = before + out + w;
        double& cell = best[i + 1][static_cast<std::size_t>(stop - lo[i + 1])];
        if (score > cell) {
          cell = score;
          back[i + 1][static_cast<std::size_t>(stop - lo[i + 1])] = t;
        }
      }
    }
  }
  if (best[n][0] == kNone) return {};
  std::vector<int> starts(n, 0);
  int at = frames;
  for (std::size_t i = n; i > 0; --i) {
    at = back[i][static_cast<std::size_t>(at - lo[i])];
    if (at < 0) return {};
    starts[i - 1] = at;
  }
  return starts;
}

}  // namespace lipsync
