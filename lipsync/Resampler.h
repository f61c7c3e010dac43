#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace lipsync {

struct ClipAudio;

// The sample frames [first, end) of the clip as 16 kHz mono, 16-bit. False when the converter
// fails or `step(fraction done)`, asked between blocks, answers false. The common downward
// rates go through `DesignLowPass`'s filter, the others through libsamplerate.
bool ResampleTo16kMono(
    const ClipAudio& audio, std::size_t first, std::size_t end, std::vector<short>& out,
    const std::function<bool(double)>& step = [](double) { return true; });

// The same through libsamplerate's converter at every rate.
bool ResampleTo16kMonoByLibrary(
    const ClipAudio& audio, std::size_t first, std::size_t end, std::vector<short>& out,
    const std::function<bool(double)>& step = [](double) { return true; });

// A converted value in [-32768, 32767] rounded to a sample, half away from zero; 0 for NaN.
short RoundedSample(float v);

// A low-pass that turns `rate` into 16 kHz: output sample n lies at input sample n * down / up,
// and is the dot product of the `width` taps of row (n * down) % up with the input from
// n * down / up - halfTaps + 1 on. A Kaiser-windowed sinc with the fall of libsamplerate's
// fastest converter, which the auto-key's settings were chosen with: flat to 5.4 kHz, 6 dB down
// at 6.65 kHz and 80 dB from 7.9 kHz. Written here because the library computes each tap from
// its table per sample (about 2,000 instructions an output at 22050 Hz, 4,000 at 48 kHz); this
// one keeps a row of taps for each phase and sums eight at once. Each row's taps sum to 1; a
// row's taps past 2 * halfTaps are 0.
struct PolyphaseLowPass {
  int up = 1;
  int down = 1;
  int halfTaps = 0;
  int width = 0;
  std::vector<float> taps;  // up rows of width
};

// The filter for `rate`, or none (no taps) where libsamplerate converts: rates up to 16 kHz,
// and rates whose ratio to 16 kHz needs more than 640 rows.
PolyphaseLowPass DesignLowPass(int rate);

}  // namespace lipsync
