// Any 44 bytes and data as a WAV file: checks sum up, and sample access stays in the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Pelkowaves.h"
#include "frameMath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/pelko-fuzz-" + std::to_string(getpid()) + ".wav";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  Pelkowaves clip;
  if (clip.Load(path) == 0 && clip.blockAlign > 0) {
    const std::uint32_t frames = clip.dataSize / static_cast<std::uint32_t>(clip.blockAlign);
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{1}, std::int64_t{frames} - 1,
                           std::int64_t{frames}, std::int64_t{frames} + 7}) {
      const int v = clip.GetSample(i);
      if (v < -340 || v > 340) __builtin_trap();
    }
    (void)FrameCountOf(frames, clip.sampleRate, 25.0f);
  }
  return 0;
}
