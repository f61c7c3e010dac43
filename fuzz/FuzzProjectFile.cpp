// Any bytes as a project file: the reader returns a code and stages only what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ProjectFile.h"
#include "SheetState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SheetState.phonemeCount = 10;
  const WaveLoader loader = [](const std::string& name, float fps, int& frames) {
    if (name.empty() || !(fps > 0)) return 1;
    frames = 50;
    return 0;
  };
  ProjectFileData staged;
  const int code = ReadProjectText(std::string_view(reinterpret_cast<const char*>(data), size), 10,
                                   loader, staged);
  if (code < ProjectRead || code > ProjectWaveUnreadable) __builtin_trap();
  if (code == ProjectRead) {
    for (int i = 0; i < staged.track.KeyCount(); ++i) {
      const int p = staged.track.KeyPhonemeAt(i);
      if (p < 0 || p >= 10) __builtin_trap();
      const int f = staged.track.KeyFrameAt(i);
      if (f < 0 || f >= staged.frameCount) __builtin_trap();
      if (i > 0 && f <= staged.track.KeyFrameAt(i - 1)) __builtin_trap();
    }
    staged.track.LoadWindow(staged.track.KeyCount() > 0 ? staged.track.KeyFrameAt(0) : 0);
  }
  return 0;
}
