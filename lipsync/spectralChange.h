#pragma once

#include <vector>

namespace lipsync {

// Where the spectrum of `samples` (16 kHz mono) changes most between `fromSeconds` and
// `toSeconds`: every 2.5 ms, the log energies of 16 bands (100 Hz to 7 kHz) over the 10 ms
// after the point against the 10 ms before it. `fromSeconds` when the span holds no point.
double StrongestChange(const std::vector<short>& samples, double fromSeconds, double toSeconds);

// The log band energies of a piece of 16 kHz mono sound every 2.5 ms, each found once when
// first asked for: the rules that move phone edges look at the same stretches again.
class BandEnergyCache {
 public:
  explicit BandEnergyCache(const std::vector<short>& samples);
  // The 16 bands of the window centred on hop `hop` (40 samples each), lowest first.
  const double* AtHop(long hop);

 private:
  const std::vector<short>& samples;
  long hops;
  std::vector<bool> known;
  std::vector<double> energies;
  std::vector<double> outside;
};

// As StrongestChange, each point's change weighed by how near it lies to `centre`: a normal
// curve `width` seconds wide (none when `width` is not above 0).
double StrongestChangeNear(const std::vector<short>& samples, double fromSeconds, double toSeconds,
                           double centre, double width);
double StrongestChangeNear(BandEnergyCache& spectrum, double fromSeconds, double toSeconds,
                           double centre, double width);

// Which change of the spectrum counts: the bands whose middle lies from `lowHz` to `highHz`,
// and only their rises (`direction` 1), only their falls (-1) or both (0).
struct SpectralSwing {
  double lowHz = 0;
  double highHz = 8000;
  int direction = 0;
};

// As StrongestChangeNear, counting only the swing's bands and direction: a nasal's release is
// where the bands above its murmur rise, the end of speech where every band falls.
double StrongestSwingNear(const std::vector<short>& samples, double fromSeconds, double toSeconds,
                          double centre, double width, const SpectralSwing& swing);
double StrongestSwingNear(BandEnergyCache& spectrum, double fromSeconds, double toSeconds,
                          double centre, double width, const SpectralSwing& swing);

// The weight of a point `t` seconds into the normal curve of StrongestChangeNear: 1 at its
// centre.
double Nearness(double t, double centre, double width);

// Where the end of a vowel aligned to `alignedEnd` is looked for: from `back` before it to
// `ahead` after it, leaving each of the two phones `keep` seconds.
struct SearchSpan {
  double from = 0;
  double to = 0;
};
SearchSpan VowelEndSpan(double vowelStart, double alignedEnd, double nextEnd, double back,
                        double ahead, double keep);

}  // namespace lipsync
