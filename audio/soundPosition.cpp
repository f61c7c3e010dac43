#include "soundPosition.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMinBufferSamples = 32;
constexpr std::uint32_t kMaxBufferSamples = 32768;

// Real-time seconds from the report's instant, at most the sound it had taken.
double PlayingOn(const WavePosition& p, std::int64_t now, std::int64_t frequency,
                 double bytesPerSecond) {
  if (p.at == 0 || frequency <= 0 || bytesPerSecond <= 0) return 0;
  const double since =
      static_cast<double>(std::max<std::int64_t>(0, now - p.at)) / static_cast<double>(frequency);
  return std::min(since, static_cast<double>(p.taken) / bytesPerSecond);
}

}  // namespace

std::uint16_t DeviceBufferSamples(std::uint32_t sampleRate) {
  // Samples in 5 ms, rounded up: rate / 200.
  const std::uint64_t need = (static_cast<std::uint64_t>(sampleRate) + 199) / 200;
  std::uint32_t samples = kMinBufferSamples;
  while (samples < need && samples < kMaxBufferSamples) samples *= 2;
  return static_cast<std::uint16_t>(samples);
}

double HeardSeconds(const WavePosition& p, std::int64_t now, std::int64_t frequency,
                    double bytesPerSecond) {
  if (p.at == 0 || bytesPerSecond <= 0) return 0;
  return static_cast<double>(p.heard) / bytesPerSecond +
         PlayingOn(p, now, frequency, bytesPerSecond);
}

bool HeardAll(const WavePosition& p, std::int64_t now, std::int64_t frequency,
              double bytesPerSecond, std::size_t length) {
  if (p.at == 0) return false;
  if (p.heard >= length) return true;
  if (p.heard + p.taken < length || frequency <= 0 || bytesPerSecond <= 0) return false;
  // The bytes still to come out of what the device holds, against the time gone since.
  const double left = static_cast<double>(length - p.heard) / bytesPerSecond;
  const double since = static_cast<double>(now - p.at) / static_cast<double>(frequency);
  return since >= left;
}
