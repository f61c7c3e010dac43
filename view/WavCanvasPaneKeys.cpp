#include "WavCanvasPane.h"

int WavCanvasPane::ReplaceKeysInRange(int firstFrame, int endFrame,
                                      const std::vector<PhonemeKey>& keys) {
  // Edits of the visible cells are part of the track until they are replaced.
  if (CommitWindow(windowOrigin) != 0) return 1;
  Pdata replaced;
  for (int i = 0; i < track.KeyCount(); ++i) {
    if (track.KeyFrameAt(i) < firstFrame &&
        replaced.Append(track.KeyFrameAt(i), track.KeyPhonemeAt(i)) != 0)
      return 1;
  }
  for (const PhonemeKey& key : keys) {
    if (key.frame >= firstFrame && key.frame < endFrame &&
        replaced.Append(key.frame, key.phoneme) != 0)
      return 1;
  }
  for (int i = 0; i < track.KeyCount(); ++i) {
    if (track.KeyFrameAt(i) >= endFrame &&
        replaced.Append(track.KeyFrameAt(i), track.KeyPhonemeAt(i)) != 0)
      return 1;
  }
  track.ReplaceKeys(std::move(replaced));
  ReloadWindow();
  return 0;
}
