#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "adaptation.h"

namespace lipsync {

enum class AutoKeyCode {
  Ok = 0,
  EmptyText,
  NoFrames,
  UnknownWords,
  NoAlignment,
  Cancelled,
  ModelMissing,
  UnknownLanguage
};

// The clip's PCM as the editor holds it: 8-bit unsigned or 16-bit signed little-endian,
// interleaved channels.
struct ClipAudio {
  const unsigned char* data = nullptr;
  std::size_t bytes = 0;
  int sampleRate = 0;
  int channels = 1;
  int bitsPerSample = 16;
};

struct AutoKeyOptions {
  float fps = 25;
  int firstFrame = 0;
  int endFrame = 0;  // exclusive
  int lead = 0;
  int exposure = 1;  // 1, 2 or 3
  std::string language = "en-us";
  // The acoustic model folder and its context-independent model definition; empty: the
  // installed model and the definition made from it at build time.
  std::string modelDir;
  std::string mdefPath;
  // The model moved to each utterance's speaker and room (adaptation.h): for the posteriors
  // of the phone edges, and in English for a second search of the utterances whose path
  // drifted (a handful of the tuning utterances; none of the 40 s recordings).
  SpeakerAdaptation adaptToSpeaker = SpeakerAdaptation::SearchWhereDrifted;
};

struct AutoKeyKey {
  int frame;
  int phoneme;
};

// A phone as the aligner heard it, for a look at where the keys go wrong: its time in the clip,
// the model phone, the word of the dialogue it belongs to (empty for a pause between words)
// and that word's place in the dialogue (-1 for a pause).
struct HeardPhone {
  double start;
  double end;
  std::string phone;
  std::string word;
  int wordIndex;
};

struct AutoKeyResult {
  AutoKeyCode code = AutoKeyCode::Ok;
  std::vector<AutoKeyKey> keys;
  std::vector<std::string> unknownWords;   // words that could not be phonemised
  std::vector<std::string> skippedShapes;  // shape names the table lacks
  std::string detail;                      // one line for a notice
  double startCpuSeconds = 0;     // CPU of the one-time start: models, dictionary, phonemizer
  std::vector<HeardPhone> heard;  // every aligned phone, in order
};

class AutoKeyProgress {
 public:
  virtual ~AutoKeyProgress() = default;
  virtual void Report(double fraction) = 0;
  virtual bool Cancelled() const = 0;
};

// shapeNames: the loaded phoneme table's short names, index = phoneme index. phonemapPath:
// Phonemap.txt. Thread-safe to call off the GUI thread; calls are serialised inside.
AutoKeyResult AutoKey(const ClipAudio& audio, const std::string& text,
                      const AutoKeyOptions& options, const std::vector<std::string>& shapeNames,
                      const std::string& phonemapPath, AutoKeyProgress* progress);

// espeak-ng's languages: (voice name, display name), sorted by display name.
std::vector<std::pair<std::string, std::string>> Languages();

// True when `language` is one of Languages() or another name espeak-ng knows for one ("fr").
bool KnownLanguage(const std::string& language);

// The adaptation the aligner takes when `asked` for in `language`: other languages' phones
// are aligned as their nearest English ones, and a second search where their paths drifted
// changed nothing on their tuning sets at the English share (and gained and lost voice by
// voice at lower ones), so they keep the first path and its CPU.
SpeakerAdaptation AdaptationFor(SpeakerAdaptation asked, const std::string& language);

// The notice line of a result code.
std::string AutoKeyCodeText(AutoKeyCode code);

}  // namespace lipsync
