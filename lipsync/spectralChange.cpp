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

// The bit-reversed order of the window's points and, for each stage of the transform, its
// twiddle factors, each found by the same running product the stage would form itself.
struct TransformTables {
  std::array<std::size_t, kWindow> reversed{};
  std::array<std::complex<double>, kWindow> twiddle{};  // stage of length L: from L / 2
  TransformTables() {
    for (std::size_t i = 1, j = 0; i < reversed.size(); ++i) {
      std::size_t bit = reversed.size() >> 1;
      for (; (j & bit) != 0; bit >>= 1) j ^= bit;
      j ^= bit;
      reversed[i] = j;
    }
    for (std::size_t length = 2; length <= kWindow; length <<= 1) {
      const double angle = -2 * kPi / static_cast<double>(length);
      const std::complex<double> step(std::cos(angle), std::sin(angle));
      std::complex<double> w(1);
      for (std::size_t k = 0; k < length / 2; ++k) {
        twiddle[length / 2 + k] = w;
        w *= step;
      }
    }
  }
};

// The product as std::complex forms it for finite values, without its check for infinities.
std::complex<double> Times(const std::complex<double>& a, const std::complex<double>& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The transform's bins below `bins` (at most half the window: the last stage's other half is
// left undone).
void Transform(std::array<std::complex<double>, kWindow>& a, std::size_t bins) {
  static const TransformTables tables;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::size_t j = tables.reversed[i];
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= a.size(); length <<= 1) {
    const std::size_t half = length / 2;
    const std::complex<double>* w = tables.twiddle.data() + half;
    if (length == a.size() && bins <= half) {
      for (std::size_t k = 0; k < bins && k < half; ++k) a[k] += Times(a[k + half], w[k]);
      break;
    }
    for (std::size_t i = 0; i < a.size(); i += length) {
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = Times(a[i + k + half], w[k]);
        a[i + k] = u + v;
        a[i + k + half] = u - v;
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
void BandEnergies(const std::vector<short>& samples, long centre, double* out) {
  static const Bands bands;
  std::array<std::complex<double>, kWindow> buffer{};
  for (int i = 0; i < kWindow; ++i) {
    const long at = centre - kWindow / 2 + i;
    const double x = at >= 0 && at < static_cast<long>(samples.size())
                         ? samples[static_cast<std::size_t>(at)]
                         : 0.0;
    buffer[static_cast<std::size_t>(i)] = x * bands.hann[static_cast<std::size_t>(i)];
  }
  const std::size_t bins =
      static_cast<std::size_t>(std::max(bands.edge[kBands - 1] + 1, bands.edge[kBands]));
  Transform(buffer, bins);
  for (std::size_t b = 0; b < kBands; ++b) {
    double energy = 0;
    const int last = std::max(bands.edge[b] + 1, bands.edge[b + 1]);
    for (int k = bands.edge[b]; k < last; ++k)
      energy += std::norm(buffer[static_cast<std::size_t>(k)]);
    out[b] = std::log(energy + kEnergyFloor);
  }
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

BandEnergyCache::BandEnergyCache(const std::vector<short>& s)
    : samples(s), hops(static_cast<long>(s.size()) / kHop + 2 * kSpan + 2) {}

const double* BandEnergyCache::AtHop(long hop) {
  // Hops near the piece are kept; a window wholly outside it is silence, found each time.
  const long slot = hop + kSpan + 1;
  if (slot < 0 || slot >= hops) {
    outside.resize(kBands);
    BandEnergies(samples, hop * kHop, outside.data());
    return outside.data();
  }
  if (known.empty()) {
    known.assign(static_cast<std::size_t>(hops), false);
    energies.resize(static_cast<std::size_t>(hops) * kBands);
  }
  double* at = energies.data() + static_cast<std::size_t>(slot) * kBands;
  if (!known[static_cast<std::size_t>(slot)]) {
    BandEnergies(samples, hop * kHop, at);
    known[static_cast<std::size_t>(slot)] = true;
  }
  return at;
}

double StrongestChangeNear(const std::vector<short>& samples, double fromSeconds, double toSeconds,
                           double centre, double width) {
  BandEnergyCache spectrum(samples);
  return StrongestChangeNear(spectrum, fromSeconds, toSeconds, centre, width);
}

namespace {

// The point between `fromSeconds` and `toSeconds` where the band energies change most, weighed
// by nearness to `centre`; with a swing, only its bands moving its way count.
double StrongestNear(BandEnergyCache& spectrum, double fromSeconds, double toSeconds, double centre,
                     double width, const SpectralSwing* swing) {
  // Point f lies between hop f-1 and hop f: hops f-kSpan..f-1 are before it, f..f+kSpan-1 after.
  const long first = static_cast<long>(std::ceil(fromSeconds * kRate / kHop + 0.5));
  const long last = static_cast<long>(std::floor(toSeconds * kRate / kHop + 0.5));
  if (last < first) return fromSeconds;
  static const Bands bands;
  std::array<bool, kBands> counted{};
  for (std::size_t b = 0; b < kBands; ++b) {
    const double middle = (bands.edge[b] + bands.edge[b + 1]) * 0.5 * kRate / kWindow;
    counted[b] = swing == nullptr || (middle >= swing->lowHz && middle < swing->highHz);
  }
  std::vector<std::array<double, kBands>> energies;
  for (long h = first - kSpan; h < last + kSpan; ++h) {
    const double* e = spectrum.AtHop(h);
    energies.emplace_back();
    std::copy(e, e + kBands, energies.back().begin());
  }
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
      if (swing != nullptr && swing->direction * d < 0) continue;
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

}  // namespace

double StrongestChangeNear(BandEnergyCache& spectrum, double fromSeconds, double toSeconds,
                           double centre, double width) {
  return StrongestNear(spectrum, fromSeconds, toSeconds, centre, width, nullptr);
}

double StrongestSwingNear(const std::vector<short>& samples, double fromSeconds, double toSeconds,
                          double centre, double width, const SpectralSwing& swing) {
  BandEnergyCache spectrum(samples);
  return StrongestSwingNear(spectrum, fromSeconds, toSeconds, centre, width, swing);
}

double StrongestSwingNear(BandEnergyCache& spectrum, double fromSeconds, double toSeconds,
                          double centre, double width, const SpectralSwing& swing) {
  return StrongestNear(spectrum, fromSeconds, toSeconds, centre, width, &swing);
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
