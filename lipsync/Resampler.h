#pragma once

#include <cstddef>
#include <vector>

namespace lipsync {

struct ClipAudio;

// The sample frames [first, end) of the clip as 16 kHz mono, 16-bit. False when the converter
// fails.
bool ResampleTo16kMono(const ClipAudio& audio, std::size_t first, std::size_t end,
                       std::vector<short>& out);

}  // namespace lipsync
