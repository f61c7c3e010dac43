#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "spectralChange.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Sound { Vowel, Hiss, Closure, Murmur };

// One second at 16 kHz over a faint room noise: `first` up to `switchSeconds`, `second` after.
// A vowel: harmonics of 140 Hz up to 4 kHz; a hiss: loud high noise; a closure: the room alone;
// a murmur: the vowel's harmonics below 400 Hz.
std::vector<short> TwoSounds(Sound first, Sound second, double switchSeconds) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<short> s(16000);
  double previous = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / 16000;
    const Sound sound = t < switchSeconds ? first : second;
    double x = 20 * noise(random);
    if (sound == Sound::Vowel) {
      for (int k = 1; k * 140 < 4000; ++k) x += 3000.0 / k * std::sin(2 * kPi * 140 * k * t);
    } else if (sound == Sound::Murmur) {
      // A nasal's murmur: the voice's harmonics below 400 Hz alone.
      for (int k = 1; k * 140 < 400; ++k) x += 3000.0 / k * std::sin(2 * kPi * 140 * k * t);
    } else if (sound == Sound::Hiss) {
      const double white = 2000 * noise(random);
      x += white - previous;  // mostly above 4 kHz
      previous = white;
    }
    s[i] = static_cast<short>(std::clamp(x, -32000.0, 32000.0));
  }
  return s;
}

}  // namespace

TEST(SpectralChange, TheStrongestChangeIsWhereTheSoundChanges) {
  struct Case {
    Sound first, second;
    double switchSeconds, from, to, want;
  };
  const Case cases[] = {
      {Sound::Vowel, Sound::Hiss, 0.5, 0.47, 0.51, 0.5},
      {Sound::Vowel, Sound::Closure, 0.4, 0.37, 0.41, 0.4},
      {Sound::Closure, Sound::Vowel, 0.6, 0.57, 0.61, 0.6},
      // The change just past the span: the span's nearest end.
      {Sound::Vowel, Sound::Closure, 0.415, 0.37, 0.41, 0.41},
      // A span of one point.
      {Sound::Vowel, Sound::Hiss, 0.3, 0.35, 0.35, 0.35},
  };
  for (const Case& c : cases) {
    const double found =
        lipsync::StrongestChange(TwoSounds(c.first, c.second, c.switchSeconds), c.from, c.to);
    EXPECT_NEAR(found, c.want, 0.004) << c.switchSeconds << " in " << c.from << "-" << c.to;
    EXPECT_GE(found, c.from - 1e-9);
    EXPECT_LE(found, c.to + 1e-9);
  }
}

TEST(SpectralChange, NearnessIsANormalCurveAroundItsCentre) {
  struct Case {
    double t, centre, width, want;
  };
  const Case cases[] = {
      {0.30, 0.30, 0.01, 1.0},
      {0.31, 0.30, 0.01, std::exp(-0.5)},
      {0.28, 0.30, 0.01, std::exp(-2.0)},
      {0.34, 0.30, 0.02, std::exp(-2.0)},
      {0.90, 0.30, 0.0, 1.0},  // no width: every point alike
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(lipsync::Nearness(c.t, c.centre, c.width), c.want, 1e-12) << c.t << " " << c.width;
  }
}

TEST(SpectralChange, TheChangeWeighedByNearnessLeansToTheCentre) {
  const std::vector<short> s = TwoSounds(Sound::Vowel, Sound::Closure, 0.40);
  struct Case {
    double centre, width, want;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.40},       // unweighed: the change itself
      {0.42, 1.0, 0.40},      // a wide curve: still the change
      {0.38, 0.05, 0.40},     // the change near enough wins
      {0.425, 0.002, 0.425},  // a narrow curve far from it: its centre
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(lipsync::StrongestChangeNear(s, 0.37, 0.43, c.centre, c.width), c.want, 0.004)
        << c.centre << " " << c.width;
  }
  EXPECT_DOUBLE_EQ(lipsync::StrongestChangeNear(s, 0.37, 0.43, 0.0, 0.0),
                   lipsync::StrongestChange(s, 0.37, 0.43));
}

TEST(SpectralChange, ASwingCountsOnlyItsBandsAndDirection) {
  // A vowel into a murmur at 0.3 s, back into the vowel at 0.45 and into a hiss at 0.6: the
  // upper bands fall at 0.3 and rise at 0.45, the low ones fall at 0.6.
  std::vector<short> s = TwoSounds(Sound::Vowel, Sound::Hiss, 0.6);
  const std::vector<short> murmur = TwoSounds(Sound::Murmur, Sound::Murmur, 0.0);
  std::copy(murmur.begin() + 4800, murmur.begin() + 7200, s.begin() + 4800);
  struct Case {
    double from, to;
    lipsync::SpectralSwing swing;
    double want;
  };
  const Case cases[] = {
      {0.25, 0.50, {1000, 8000, 1}, 0.45},   // the upper bands rise with the vowel
      {0.25, 0.50, {1000, 8000, -1}, 0.30},  // and fall with the murmur
      {0.25, 0.65, {0, 1000, -1}, 0.60},     // the low bands fall most into the hiss
      {0.40, 0.65, {1000, 8000, 1}, 0.45},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(lipsync::StrongestSwingNear(s, c.from, c.to, 0, 0, c.swing), c.want, 0.004)
        << c.from << " " << c.swing.lowHz << "-" << c.swing.highHz << " " << c.swing.direction;
  }
  // Every band both ways is the plain strongest change, weighed alike.
  EXPECT_DOUBLE_EQ(lipsync::StrongestSwingNear(s, 0.25, 0.65, 0.46, 0.01, {0, 8000, 0}),
                   lipsync::StrongestChangeNear(s, 0.25, 0.65, 0.46, 0.01));
  EXPECT_DOUBLE_EQ(lipsync::StrongestSwingNear(s, 0.25, 0.65, 0, 0, {0, 8000, 0}),
                   lipsync::StrongestChange(s, 0.25, 0.65));
}

TEST(SpectralChange, AVowelEndIsLookedForNearItsAlignedEndInsideBothPhones) {
  struct Case {
    double vowelStart, alignedEnd, nextEnd;
    double wantFrom, wantTo;
  };
  const Case cases[] = {
      {0.10, 0.30, 0.40, 0.27, 0.31},    // 30 ms back, 10 ms ahead
      {0.27, 0.30, 0.40, 0.28, 0.31},    // a short vowel keeps 10 ms
      {0.10, 0.30, 0.315, 0.27, 0.305},  // a short consonant keeps 10 ms
      {0.295, 0.30, 0.305, 0.30, 0.30},  // no room: the aligned end stays
  };
  for (const Case& c : cases) {
    const lipsync::SearchSpan span =
        lipsync::VowelEndSpan(c.vowelStart, c.alignedEnd, c.nextEnd, 0.03, 0.01, 0.01);
    EXPECT_NEAR(span.from, c.wantFrom, 1e-9) << c.vowelStart << " " << c.nextEnd;
    EXPECT_NEAR(span.to, c.wantTo, 1e-9) << c.vowelStart << " " << c.nextEnd;
  }
}

// The cached band energies against a plain discrete Fourier transform of each window: the 16
// mel-spaced bands from 100 Hz to 7 kHz of a 128-point Hann window, each the log of its bins'
// power over a floor of 1000.
TEST(SpectralChange, CachedBandEnergiesAreThoseOfAPlainTransform) {
  const std::vector<short> s = TwoSounds(Sound::Vowel, Sound::Hiss, 0.5);
  const auto mel = [](double hz) { return 2595 * std::log10(1 + hz / 700); };
  const auto hz = [](double m) { return 700 * (std::pow(10, m / 2595) - 1); };
  std::vector<int> edge;
  for (int b = 0; b <= 16; ++b) {
    const double m = mel(100) + (mel(7000) - mel(100)) * b / 16;
    edge.push_back(std::max(1, static_cast<int>(std::lround(hz(m) * 128 / 16000))));
  }
  lipsync::BandEnergyCache cache(s);
  // Hops inside, at the ends (half the window outside) and wholly outside the sound, some
  // asked for twice.
  for (const long hop : {-5L, 0L, 1L, 150L, 200L, 201L, 150L, 399L, 400L, 0L, 405L}) {
    std::vector<double> re(128, 0), im(128, 0);
    for (int k = 0; k < 128; ++k) {
      for (int n = 0; n < 128; ++n) {
        const long at = hop * 40 - 64 + n;
        const double x =
            at >= 0 && at < static_cast<long>(s.size())
                ? s[static_cast<std::size_t>(at)] * (0.5 - 0.5 * std::cos(2 * kPi * n / 127))
                : 0.0;
        re[static_cast<std::size_t>(k)] += x * std::cos(2 * kPi * k * n / 128);
        im[static_cast<std::size_t>(k)] -= x * std::sin(2 * kPi * k * n / 128);
      }
    }
    const double* got = cache.AtHop(hop);
    for (std::size_t b = 0; b < 16; ++b) {
      double energy = 0;
      for (int k = edge[b]; k < std::max(edge[b] + 1, edge[b + 1]); ++k) {
        energy += re[static_cast<std::size_t>(k)] * re[static_cast<std::size_t>(k)] +
                  im[static_cast<std::size_t>(k)] * im[static_cast<std::size_t>(k)];
      }
      EXPECT_NEAR(got[b], std::log(energy + 1e3), 1e-9) << "hop " << hop << " band " << b;
    }
  }
}

// One cache shared by many searches finds what each search finds on its own, whatever order
// the spans come in.
TEST(SpectralChange, ASharedCacheFindsWhatEachSearchFindsAlone) {
  const std::vector<short> s = TwoSounds(Sound::Closure, Sound::Vowel, 0.6);
  struct Case {
    double from, to, centre, width;
  };
  const Case cases[] = {
      {0.57, 0.61, 0, 0},        {0.58, 0.62, 0.6, 0.01},   {0.0, 0.02, 0, 0},
      {0.985, 1.01, 0, 0},       {0.30, 0.34, 0.31, 0.005}, {0.59, 0.60, 0, 0},
      {0.57, 0.61, 0.58, 0.002},
  };
  lipsync::BandEnergyCache cache(s);
  for (const Case& c : cases) {
    EXPECT_EQ(lipsync::StrongestChangeNear(cache, c.from, c.to, c.centre, c.width),
              lipsync::StrongestChangeNear(s, c.from, c.to, c.centre, c.width))
        << c.from << "-" << c.to;
  }
}
