#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Pdata.h"

class vJobControl;

// What the auto-key said, as the editor names it.
enum class AutoKeyOutcome {
  Ok = 0,
  EmptyText,
  NoFrames,
  UnknownWords,
  NoAlignment,
  Cancelled,
  ModelMissing,
  UnknownLanguage
};

// Everything the auto-key reads, copied or pointed to before the work leaves the GUI thread.
struct AutoKeyRequest {
  const unsigned char* data = nullptr;  // the clip's PCM, unchanged while the job runs
  std::size_t bytes = 0;
  int sampleRate = 0;
  int channels = 1;
  int bitsPerSample = 16;
  std::string text;
  float fps = 25;
  int firstFrame = 0;
  int endFrame = 0;  // exclusive
  int lead = 0;
  int exposure = 1;
  std::string language = "en-us";
  std::vector<std::string> shapeNames;  // index = phoneme index
  std::string phonemapPath;
};

struct AutoKeyAnswer {
  AutoKeyOutcome outcome = AutoKeyOutcome::Ok;
  std::vector<PhonemeKey> keys;
  std::vector<std::string> unknownWords;
  std::vector<std::string> skippedShapes;
  std::string detail;
};

// The aligner behind Edit > Auto Key; tests put a scripted one in its place.
class AutoKeyEngine {
 public:
  virtual ~AutoKeyEngine() = default;
  // Runs off the GUI thread: reads only the request, never the track or a widget.
  virtual AutoKeyAnswer Run(const AutoKeyRequest& request, vJobControl& control) = 0;
  // The languages offered: (voice name, display name).
  virtual std::vector<std::pair<std::string, std::string>> Languages() = 0;
};

// The program's own engine (AutoKeyBinding.cpp, or AutoKeyNoEngine.cpp when the program is
// built without the lip-sync library).
std::unique_ptr<AutoKeyEngine> MakeAutoKeyEngine();
