#pragma once

#include <cstddef>
#include <cstdint>

#include "WaveOut.h"

// How far the sound of a play has come, from what the device reports. Pure, so the tick, the
// tests and the sync harness agree on every byte.

// Sample frames of one device buffer: the smallest power of two that holds 5 ms of sound, so the
// device hands sound over often and holds little (256 at 44.1 and 48 kHz, 64 at 8 to 11 kHz).
std::uint16_t DeviceBufferSamples(std::uint32_t sampleRate);

// Seconds of the written buffer heard at counter `now` (`frequency` counts a second): the
// reported bytes, then real time from the report's instant, never past what the device had
// taken by then. For a report with `at` 0 the answer is 0.
double HeardSeconds(const WavePosition& position, std::int64_t now, std::int64_t frequency,
                    double bytesPerSecond);

// True once all `length` bytes have been heard (never for a report with `at` 0).
bool HeardAll(const WavePosition& position, std::int64_t now, std::int64_t frequency,
              double bytesPerSecond, std::size_t length);
