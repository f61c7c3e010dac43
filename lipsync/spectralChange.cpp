#include "spectralChange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace lipsync {

namespace {

constexpr int kRate = 16000;
constexpr int kHop = 40;      // 2.5 ms
constexpr int kWindow = 128;  // 8 ms: a longer window smears a loud sound into a quiet one
constexpr int kSpan = 4;      // hops on each side: 10 ms
constexpr int kBands = 16;
constexpr double kLowHz = 100;
constexpr double kHighHz = 7000;
// Keeps the log of near-silence from swinging on noise.
constexpr double kEnergyFloor = 1e3;
constexpr double kPi = 3.14159265358979323846;

void Transform(std::array<std::complex<double>, kWindow>& a) {
  for (std::size_t i = 1, j = 0; i < a.size(); ++i) {
    std::size_t bit = a.size() >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= a.size(); length <<= 1) {
    const double angle = -2 * kPi / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < a.size(); i += length) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
        w *= step;
      }
    }
  }
}

struct Bands {
  std::array<int, kBands + 1> edge{};
  std::array<double, kWindow> hann{};
  Bands() {
    const auto mel = [](double hz) { return 2595 * std::log10(1 + hz / 700); };
    const auto hz = [](double m) { return 700 * (std::pow(10, m / 2595) - 1); };
    for (int b = 0; b <= kBands; ++b) {
      const double m = mel(kLowHz) + (mel(kHighHz) - mel(kLowHz)) * b / kBands;
      edge[static_cast<std::size_t>(b)] =
          std::max(1, static_cast<int>(std::lround(hz(m) * kWindow / kRate)));
    }
    for (int i = 0; i < kWindow; ++i) {
      hann[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2 * kPi * i / (kWindow - 1));
    }
  }
};

// The log band energies of the window centred on sample `centre`.
std::array<double, kBands> BandEnergies(const std::vector<short>& samples, long centre) {
  static const Bands bands;
  std::array<std::complex<double>, kWindow> buffer{};
  for (int i = 0; i < kWindow; ++i) {
    const long at = centre - kWindow / 2 + i;
    const double x = at >= 0 && at < static_cast<long>(samples.size())
                         ? samples[static_cast<std::size_t>(at)]
                         : 0.0;
    buffer[static_cast<std::size_t>(i)] = x * bands.hann[static_cast<std::size_t>(i)];
  }
  Transform(buffer);
  std::array<double, kBands> out{};
  for (std::size_t b = 0; b < out.size(); ++b) {
    double energy = 0;
    const int last = std::max(bands.edge[b] + 1, bands.edge[b + 1]);
    for (int k = bands.edge[b]; k < last; ++k)
      energy += std::norm(buffer[static_cast<std::size_t>(k)]);
    out[b] = std::log(energy + kEnergyFloor);
  }
  return out;
}

}  // namespace

double StrongestChange(const std::vector<short>& samples, double fromSeconds, double toSeconds) {
  return StrongestChangeNear(samples, fromSeconds, toSeconds, 0, 0);
}

double Nearness(double t, double centre, double width) {
  if (!(width > 0)) return 1;
  const double z = (t - centre) / width;
  return std::exp(-0.5 * z * z);
}

double StrongestChangeNear(const std::vector<short>& samples, double fromSeconds, double toSeconds,
                           double centre, double width) {
  // Point f lies between hop f-1 and hop f: hops f-kSpan..f-1 are before it, f..f+kSpan-1 after.
  const long first = static_cast<long>(std::ceil(fromSeconds * kRate / kHop + 0.5));
  const long last = static_cast<long>(std::floor(toSeconds * kRate / kHop + 0.5));
  if (last < first) return fromSeconds;
  std::vector<std::array<double, kBands>> energies;
  for (long h = first - kSpan; h < last + kSpan; ++h)
    energies.push_back(BandEnergies(samples, h * kHop));
  long best = first;
  double bestChange = -1;
  for (long f = first; f <= last; ++f) {
    const std::size_t at = static_cast<std::size_t>(f - first + kSpan);
    double change = 0;
    for (std::size_t b = 0; b < kBands; ++b) {
      double before = 0;
      double after = 0;
      for (std::size_t k = 0; k < kSpan; ++k) {
        before += energies[at - 1 - k][b];
        after += energies[at + k][b];
      }
      const double d = (after - before) / kSpan;
      change += d * d;
    }
    change *= Nearness((static_cast<double>(f) - 0.5) * kHop / kRate, centre, width);
    if (change > bestChange) {
      bestChange = change;
      best = f;
    }
  }
  return (static_cast<double>(best) - 0.5) * kHop / kRate;
}

double StrongestSwingNear(const std::vector<short>& samples, double fromSeconds, double toSeconds,
                          double centre, double width, const SpectralSwing& swing) {
  const long first = static_cast<long>(std::ceil(fromSeconds * kRate / kHop + 0.5));
  const long last = static_cast<long>(std::floor(toSeconds * kRate / kHop + 0.5));
  if (last < first) return fromSeconds;
  static const Bands bands;
  std::array<bool, kBands> counted{};
  for (std::size_t b = 0; b < kBands; ++b) {
    const double middle = (bands.edge[b] + bands.edge[b + 1]) * 0.5 * kRate / kWindow;
    counted[b] = middle >= swing.lowHz && middle < swing.highHz;
  }
  std::vector<std::array<double, kBands>> energies;
  for (long h = first - kSpan; h < last + kSpan; ++h)
    energies.push_back(BandEnergies(samples, h * kHop));
  long best = first;
  double bestChange = -1;
  for (long f = first; f <= last; ++f) {
    const std::size_t at = static_cast<std::size_t>(f - first + kSpan);
    double change = 0;
    for (std::size_t b = 0; b < kBands; ++b) {
      if (!counted[b]) continue;
      double before = 0;
      double after = 0;
      for (std::size_t k = 0; k < kSpan; ++k) {
        before += energies[at - 1 - k][b];
        after += energies[at + k][b];
      }
      const double d = (after - before) / kSpan;
      if (swing.direction * d < 0) continue;
      change += d * d;
    }
    change *= Nearness((static_cast<double>(f) - 0.5) * kHop / kRate, centre, width);
    if (change > bestChange) {
      bestChange = change;
      best = f;
    }
  }
  return (static_cast<double>(best) - 0.5) * kHop / kRate;
}

SearchSpan VowelEndSpan(double vowelStart, double alignedEnd, double nextEnd, double back,
                        double ahead, double keep) {
  SearchSpan span;
  span.from = std::max(vowelStart + keep, alignedEnd - back);
  span.to = std::min(nextEnd - keep, alignedEnd + ahead);
  if (span.to < span.from) span.from = span.to = alignedEnd;
  return span;
}

}  // namespace lipsync
