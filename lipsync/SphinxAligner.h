#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adaptation.h"
#include "phonePosteriors.h"

namespace lipsync {

// A phone the aligner placed: its name and its 10 ms frames [start, end). `posteriorStart`
// is its median start under the model's posteriors, in frames (a fraction between), and
// `posteriorSpread` their standard deviation, good while `start` is still `posteriorOf`: a
// rule that moves the edge leaves the best path's frame.
struct AlignedPhone {
  std::string phone;
  int start = 0;
  int end = 0;
  double posteriorStart = 0;
  int posteriorOf = -1;
  double posteriorSpread = 0;
};

// A path's phones and how long each lasts in seconds, as the phone-length priors
// (`phoneDurations`) read them.
struct PathLengths {
  std::vector<std::string> phones;
  std::vector<double> seconds;
};
PathLengths LengthsOf(const std::vector<AlignedPhone>& path);

enum class AlignResult { Ok, NoAlignment, Cancelled, ModelMissing };

// The best path's frames follow `starts` (each phone's posterior start, in frames): each edge
// moves to the nearest frame where both phones beside it keep one, so that the rules on
// frames see it; each phone notes its posterior start against its new frame.
void FollowPosteriorStarts(std::vector<AlignedPhone>& path, const std::vector<double>& starts);

// How far one pass of the phone edges' posteriors reaches: each phone within `reach` frames
// of its frames on the path, its start moved `most` frames at most.
struct PosteriorPass {
  int reach = 0;
  double most = 0;
};

// The path's frames follow the posterior starts of `passes` in turn (the chain `phones` over
// `frames` frames, `emit` as `PhoneStartPosteriors` takes them), each pass around the frames
// the last one left: a stretch drifted further than one pass may move it comes back over the
// next. Each phone notes its spread under the last pass. False, the path as the last pass that
// found one left it, when a pass finds no path through the chain. `firstDrift`, when given,
// takes how far the first pass moved the starts (`DriftOf`): the later passes undo much of it.
bool FollowPosteriorPasses(std::vector<AlignedPhone>& path,
                           const std::vector<PhoneTransitions>& phones, int frames,
                           const std::vector<PosteriorPass>& passes,
                           const std::function<double(std::size_t, int, int)>& emit,
                           StartDrift* firstDrift = nullptr);

// Each phone's start and end in seconds, frames `frameSeconds` apart and `offsetSeconds` on:
// its posterior start where that still holds, else its frame; a phone ends where the next
// one starts.
void EdgeSeconds(const std::vector<AlignedPhone>& phones, double frameSeconds, double offsetSeconds,
                 std::vector<double>& starts, std::vector<double>& ends);

// True for the model's vowels.
bool IsModelVowel(const std::string& phone);

// True for the model's stops: P, B, T, D, K, G.
bool IsModelStop(const std::string& phone);

// An English l after a vowel and before a consonant, a pause or the end is dark: the tongue
// lifts out of sight and the lips go on showing the vowel, so it keys no shape of its own.
bool IsDarkL(const std::vector<AlignedPhone>& phones, std::size_t at);

// A stop (P, B, T, D, K, G) at `at` followed, with no gap, by a vowel.
bool IsStopIntoVowel(const std::vector<AlignedPhone>& phones, std::size_t at);

// A fricative (F, V, TH, DH, S, Z, SH, ZH, CH, JH, HH) at `at` followed, with no gap, by a
// vowel.
bool IsFricativeIntoVowel(const std::vector<AlignedPhone>& phones, std::size_t at);

// An M, B or P that opens speech (first, or after a pause) before a vowel ends `least` seconds
// after its start at the earliest, the vowel keeping `keep`: on voices of other languages the
// English model lets the lips open too soon, and the single frame left would be held back into
// the pause. `starts` and `ends` are the phones' edges in seconds.
void HoldOpeningClosures(const std::vector<AlignedPhone>& phones, double least, double keep,
                         std::vector<double>& starts, std::vector<double>& ends);

// A pause starts `by` seconds sooner than aligned, the phone before it keeping `keep`: the
// silence model wants a window that is silent throughout, so it takes over half a window after
// the sound fades. Lip closures and F/V before a pause keep their time.
void StartPausesSooner(const std::vector<AlignedPhone>& phones, double by, double keep,
                       std::vector<double>& starts, std::vector<double>& ends);

// An l before a vowel ends `by` seconds later than aligned, the vowel keeping `keep`: a clear
// l opens into its vowel gradually, and the English model, whose l is mostly dark, hears the
// vowel early.
void DelayLIntoVowels(const std::vector<AlignedPhone>& phones, double by, double keep,
                      std::vector<double>& starts, std::vector<double>& ends);

// A vowel's end into an l `by` seconds later than aligned, the l keeping `keep`: the English
// model's l is dark and takes over before a clear l is heard.
void DelayVowelsIntoL(const std::vector<AlignedPhone>& phones, double by, double keep,
                      std::vector<double>& starts, std::vector<double>& ends);

// The edge from a stop into a vowel `by` seconds sooner than placed, the stop keeping `keep`:
// in a room the echo of the sound before fills the stop and the model hears the release late.
void StartVowelsAfterStopsSooner(const std::vector<AlignedPhone>& phones, double by, double keep,
                                 std::vector<double>& starts, std::vector<double>& ends);

// PocketSphinx run as a forced aligner over a phone grammar: every phone of the model is a
// word of its own, so the grammar is the utterance's phone sequence.
class SphinxAligner {
 public:
  SphinxAligner();
  ~SphinxAligner();
  SphinxAligner(const SphinxAligner&) = delete;
  SphinxAligner& operator=(const SphinxAligner&) = delete;

  AlignResult Load(const std::string& modelDir, const std::string& mdefPath);
  // `samples`: 16 kHz mono. `step(fraction)` is asked between blocks of audio and stops the
  // work when it answers false.
  AlignResult Align(const std::vector<short>& samples, const std::string& jsgf,
                    const std::function<bool(double)>& step, std::vector<AlignedPhone>& out);

  // How far the model is moved to the speaker and room heard on each utterance's path;
  // none by default.
  void AdaptToSpeaker(SpeakerAdaptation how) { adapt = how; }

  // How far the last utterance's posterior starts moved from its best path (adapted only).
  StartDrift LastDrift() const { return pathDrift; }

  // The phones the model knows, silence included.
  static const std::vector<std::string>& ModelPhones();

 private:
  struct Decoder;
  struct PhoneScorer;
  std::unique_ptr<Decoder> decoder;
  std::unique_ptr<PhoneScorer> scorer;
  // The phones' starts from the posteriors of the model's own scores of `cepstra`.
  void SetPosteriorStarts(const std::vector<std::vector<float>>& cepstra,
                          std::vector<AlignedPhone>& path);
  AlignResult Decode(const std::vector<short>& samples, const std::string& jsgf,
                     const std::function<bool(double)>& step, std::vector<AlignedPhone>& out);
  bool Start(double beam);
  std::string modelDir;
  std::string mdefPath;
  SpeakerAdaptation adapt = SpeakerAdaptation::None;
  // The transforms the last path's posteriors were scored with; empty when unadapted.
  std::vector<MeanTransform> pathTransforms;
  // How far the last path's posterior starts moved.
  StartDrift pathDrift;
  // The search's model under `transforms` (identities restore it).
  bool SearchWith(const std::vector<MeanTransform>& transforms);
};

}  // namespace lipsync
