#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace lipsync {

struct ClipAudio;

// The sample frames [first, end) of the clip as 16 kHz mono, 16-bit. False when the converter
// fails or `step(fraction done)`, asked between blocks, answers false.
bool ResampleTo16kMono(
    const ClipAudio& audio, std::size_t first, std::size_t end, std::vector<short>& out,
    const std::function<bool(double)>& step = [](double) { return true; });

// A converted value in [-32768, 32767] rounded to a sample, half away from zero; 0 for NaN.
short RoundedSample(float v);

}  // namespace lipsync
