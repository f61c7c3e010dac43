#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the decoder found in a recording.
struct RecordingInfo {
  int channels = 0;
  int sampleRate = 0;
  std::int64_t sampleFrames = 0;
};

enum ConvertResult : int {
  convertDone = 0,
  convertUnreadable = 1,   // the decoder does not know the file
  convertCannotWrite = 2,  // the copy cannot be created, written or put in place
  convertReadFailed = 3,   // the file broke off while being decoded
  convertTooLong = 4,      // more data than a canonical header can describe
  convertStopped = 5,      // the progress callback asked to stop
};

// Told how far the work is (0 to 1); answers false to stop it.
using ConvertProgress = std::function<bool(double fraction)>;

// 0 when the decoder reads the file and it holds at least one sample frame, else
// convertUnreadable.
int ProbeRecording(const std::string& path, RecordingInfo& info);

// Decodes `source` (WAVE of any layout, AIFF, FLAC, Ogg, MP3, ...) into a canonical 16-bit PCM
// WAVE file at `target`, at the source's rate, with its channels (more than two mixed down to
// two). The copy appears whole or not at all. A ConvertResult.
int ConvertToPcm16Wave(const std::string& source, const std::string& target,
                       const ConvertProgress& progress);
