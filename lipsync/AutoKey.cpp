#include "AutoKey.h"

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "EspeakPhonemizer.h"
#include "Resampler.h"
#include "SphinxAligner.h"
#include "frameMath.h"
#include "ipaTables.h"
#include "keyTiming.h"
#include "phoneDurations.h"
#include "pronunciation.h"
#include "spectralChange.h"
#include "textWords.h"
#include "utterances.h"

#ifndef PELKO_SPHINX_MODEL
#define PELKO_SPHINX_MODEL "/usr/share/pocketsphinx/model/en-us/en-us"
#endif
#ifndef PELKO_SPHINX_DICT
#define PELKO_SPHINX_DICT "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict"
#endif
#ifndef PELKO_CI_MDEF
#define PELKO_CI_MDEF ""
#endif

namespace lipsync {

namespace {

// The phone set made at build time: once installed, in the shared data folder beside the
// program (libexec/pelko/pelko and bin/pelko-autokey both reach share/pelko); else in the build
// tree.
std::string DefaultMdefPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    for (const char* relative : {"../../share/pelko/mdef.ci", "../share/pelko/mdef.ci"}) {
      const std::filesystem::path candidate = program.parent_path() / relative;
      if (std::filesystem::exists(candidate, error)) return candidate.lexically_normal().string();
    }
  }
  return PELKO_CI_MDEF;
}

// Utterances stay under 30 s so the search's memory and time stay linear in the recording.
constexpr double kMaxUtteranceSeconds = 25.0;
// An utterance may end at punctuation this many words from where the words' phone counts put
// its end: the aligner reads which of them the recording's pause follows (4 misses it in the
// long tuning recordings, 12 alike).
constexpr std::size_t kUtteranceEndSlackWords = 8;
// The aligner's frames are 10 ms apart, each a 25.6 ms window: a change between two frames
// lies between their windows' centres, some 8 ms after the later frame's start. In a room the
// echo holds the last phone in the window, so the model hears the change later: 4 ms after the
// frame's start there, 12 ms in a dry room (`kDryFallDb`). Chosen on the tuning sets (rooms 3
// to 5 ms alike, dry rooms 10 to 15; 6 ms for both scored a point less in dry rooms).
constexpr double kAlignerFrameSeconds = 0.01;
constexpr double kAlignerOffsetSeconds = 0.004;
constexpr double kDryAlignerOffsetSeconds = 0.012;
// A speaker this much quicker than read speech may say "a" and "the" weak though the aligner
// heard them strong. At every pace it mended one closure more but cost a 50 s recording 8% more
// CPU for a second search and lost frames in slower rooms.
constexpr double kQuickPace = 1.15;
// There the weak path is kept unless the strong one's lengths are likelier by this much in the
// log (a quick speaker reduces them; 0 mended one closure less).
constexpr double kWeakReadingMargin = 0.5;
// At any pace, a strong "a" or "the" whose vowel lasts 0.3 spreads or more past its length at
// the speaker's pace is searched again weak the same way: in a room the aligner holds a strong
// vowel on over the closure after it ("on the bench"). Chosen on the tuning sets (0.25 to 0.35
// alike; 0 and 0.1 lose frames in reverb-high-tune, 0.45 and 0.5 mend a closure less; at every
// length, more frames lost and a second search in many more utterances).
constexpr double kStretchedWeakVowelSpreads = 0.3;
// The aligner lets a vowel run on into the consonant after it (a room's echo, a consonant the
// model knows from another language): its end is looked for again from 30 ms before to 10 ms
// after, leaving each phone 10 ms. Chosen on the tuning sets (20 to 40 ms back alike).
constexpr double kVowelEndBackSeconds = 0.03;
constexpr double kVowelEndAheadSeconds = 0.01;
constexpr double kPhoneKeepSeconds = 0.01;
// Within that span, the change counts the more the nearer it lies to 10 ms before the
// consonant's posterior start, on a curve twice as wide as the posterior (5 ms at the least):
// a change the posterior puts far off is less likely the vowel's end. Chosen on the tuning sets
// (1.5 to 2.5 times, 5 to 10 ms before alike; once as wide, or centred on the start, less).
// In a dry room (below) the curve is centred on the start itself: no echo carries the vowel on
// (0 to 5 ms alike).
constexpr double kVowelEndShiftSeconds = -0.01;
constexpr double kDryVowelEndShiftSeconds = 0.0;
constexpr double kEdgeCurveSpreads = 2.0;
constexpr double kEdgeCurveLeastSeconds = 0.005;
// A vowel's end into a stop's closure is where the sound falls: only the bands' falls count
// there (a rise is the stop's burst or the room's echo). Chosen on the tuning sets (10 to 15 ms
// before the posterior start alike; the upper or lower bands alone, or falls at the end of
// every vowel, less).
constexpr SpectralSwing kIntoClosureSwing = {0, 8000, -1};
// A fricative's hiss gives way to its vowel at a sharp change of the spectrum that the model's
// 10 ms frames blur: the edge moves to the strongest change within 30 ms of the vowel's
// posterior start, weighed on the same curve centred there. Chosen on the tuning sets (20 to
// 40 ms, 1 to 3 times as wide alike; 10 ms, or half as wide, less). Stops, nasals and liquids
// into vowels lose by it; fricatives into other consonants or pauses gain nothing.
constexpr double kFricativeReleaseSeconds = 0.03;
// In an English recording in a room the curve is centred 10 ms before that start: the echo of
// the hiss blurs the vowel's first frames for the model. Chosen on the English tuning sets (5 ms
// before a little less); other languages lose by it.
constexpr double kRoomFricativeReleaseShiftSeconds = -0.01;
// In English, T, D, K and G are released with a breath, and the vowel after starts where the
// voice does: at the strongest change within 20 ms of the vowel's posterior start, weighed on
// the curve centred 10 ms after it. Chosen on the English tuning sets (within 20 to 30 ms,
// 10 ms after best; 20 ms after, or P and B too, less); other languages lose by it.
constexpr double kBreathReleaseSeconds = 0.02;
constexpr double kBreathReleaseShiftSeconds = 0.01;
// A nasal, glide or r (and in English an l) opens into its vowel where the bands above 1 kHz
// rise most, from the vowel's posterior start to 20 ms after it, weighed on the posterior's
// curve centred 30 ms after that start: the murmur or glide carries little energy up there, and
// the model hears the vowel early, so a later rise counts more. Chosen on the tuning sets (15 to
// 25 ms searched, 1 to 3 times as wide alike; centred 20 ms after alike, 10 ms less, 50 ms less
// in other languages; searching 10 ms back as well, or every band, or rises and falls alike
// lose). Other languages delay their l already.
constexpr double kSonorantReleaseSeconds = 0.02;
constexpr double kSonorantReleaseShiftSeconds = 0.03;
constexpr SpectralSwing kSonorantReleaseSwing = {1000, 8000, 1};
// A nasal's curve is centred 100 ms after that start, far past the 20 ms searched: the latest
// strong rise there wins, as the murmur runs on under the vowel's first frames. Chosen on the
// tuning sets (60 to 120 ms alike; 20 to 40 ms, or no search and a fixed 10 to 20 ms, less).
constexpr double kNasalReleaseShiftSeconds = 0.10;
// In a room, a stop's release into its vowel comes 5 ms sooner than placed, the stop keeping
// 10 ms. Chosen on the tuning sets (2.5 ms less, 10 ms loses); a fricative's release loses by it.
constexpr double kRoomStopReleaseSoonerSeconds = 0.005;
// In languages other than English, the edge between a stop and the vowel after it moves to
// where the spectrum changes most within 10 ms of it: their stops are not aspirated, so the
// vowel starts at the release, where the English model expects a breath. Chosen on the
// languages' tuning sets (15 ms alike, 5 before and 15 after less).
constexpr double kStopReleaseSeconds = 0.01;
// In languages other than English, a lip closure that opens speech lasts 80 ms at least, the
// vowel after it keeping 30 ms: chosen on the languages' tuning sets (70 to 90 alike, 50 and 60
// less); English keys no better for it.
constexpr double kOpeningClosureSeconds = 0.08;
constexpr double kVowelAfterClosureSeconds = 0.03;
// In languages other than English, an l before a vowel ends 20 ms later than aligned, the vowel
// keeping 30 ms: chosen on the languages' tuning sets (10 and 30 a little less, 40 less again);
// English loses a little for it.
constexpr double kLIntoVowelSeconds = 0.02;
// In languages other than English, a vowel ends into an l 10 ms later than placed, the l keeping
// 10 ms: chosen on the languages' tuning sets (20 ms less; an r after a vowel loses by it).
constexpr double kVowelIntoLSeconds = 0.01;
// An h, th or dh after a pause lasts 70 ms at least, the pause keeping 30 ms: chosen on the
// tuning sets (40 to 70 ms gain, 85 and more lose in the closures' and the long recordings).
constexpr double kOpeningBreathSeconds = 0.07;
// In languages other than English, a T, D, K or G after a pause starts 20 ms before the phone
// after it at the latest: their stops are not aspirated, so nothing of them is heard before
// the release. Chosen on the languages' tuning sets (10 to 30 ms alike); English, whose stops
// breathe into their vowel, gains nothing by it.
constexpr double kOpeningStopSeconds = 0.02;
// A pause starts 25 ms sooner than aligned, 5 ms in a dry room, the phone before it keeping
// 30 ms: chosen on the tuning sets (rooms 20 to 30 alike, 15 less; dry rooms 5 to 10 alike, 15
// less).
constexpr double kPauseSoonerSeconds = 0.025;
constexpr double kDryPauseSoonerSeconds = 0.005;
// A recording whose sound falls 22 dB or more within 50 ms somewhere is from a dry room: in a
// reverberant one the echo decays slowly after the voice stops (its falls measured 10 to 21 dB
// on the tuning sets' rooms, 24 and more in their dry recordings, noisy ones among them).
constexpr double kDryFallDb = 22.0;
constexpr int kDryFallFrames = 5;
constexpr double kBeforePauseKeepSeconds = 0.03;
// Sound this far over the noise floor is speech: chosen on the tuning set (1 to 4 dB alike);
// and no further under the speech's level (25 worse, 30 and 35 alike, a little better than
// none in the rooms of the languages' tuning sets).
constexpr double kSpeechAboveFloorDb = 3.0;
constexpr double kSpeechBelowLevelDb = 35.0;
// Lip closures the aligner squeezes, in its 10 ms frames, chosen on the tuning sets together:
// inside speech starting 50 ms before their end at least (40 and 60 score worse), M, B and P
// lasting 60 ms at least (70 and 80 worse), the phone beside keeping 30 ms; an obstruent before a
// pause at least 100 ms (80 worse, 90 to 110 alike); a voiced phone before a pause ending 8 dB
// under its median (4 to 8 alike, 12 and 16 worse); the pause keeping 50 ms.
constexpr int kShortClosureFrames = 5;
constexpr int kShutLipsFrames = 6;
constexpr int kKeepBesideClosureFrames = 3;
constexpr int kFinalObstruentFrames = 10;
// A stop before a pause lasts 120 ms at most: chosen on the tuning sets (140 and 160 gain less,
// 100 loses in clean speech; the lips' stops alone alike).
constexpr int kFinalStopMostFrames = 12;
constexpr double kVoicedEndDropDb = 8.0;
constexpr int kKeepPauseFrames = 5;
// An M, B or P after a vowel starts where the sound falls 10 dB under the vowel's loudest
// frame: chosen on the tuning sets (8 to 10 alike, 6 and 7 lose in clean speech, 15 finds
// nearly nothing); F and V gain nothing by it.
constexpr double kLipsDipDb = 10.0;
// An M, B or P aligned on sound 3 dB or more over that 10 dB line, with the sound after it
// under the line for 80 ms and rising again, closes over that dip: chosen on the tuning sets
// (2 dB alike, 5 finds fewer; 60 to 100 ms alike; 30 ms and no loudness test move closures
// that were right).
constexpr double kLoudClosureDb = 3.0;
constexpr int kClosureDipFrames = 8;
// An M, B or P between vowels aligned within 6 dB of the quieter vowel's loudest frame moves to a
// dip 10 dB deep on the vowel before, within 200 ms of that vowel's loudest frame, taking the
// frames within 3 dB of the dip's lowest: chosen on the tuning sets (12 dB deep, 300 ms and
// 5 dB alike; 4 dB shallow finds nothing; 8 deep and 8 shallow lose closures in the languages'
// rooms; a dip on any phone but a stop or closure loses closures that were right).
constexpr double kEarlierDipDb = 10.0;
constexpr double kShallowClosureDb = 6.0;
constexpr double kDipSpanDb = 3.0;
constexpr int kEarlierDipReachFrames = 20;
// The other way, onto a dip 6 dB deep inside the vowel after and 2 dB deeper than where the
// closure was aligned: chosen on the tuning sets (5 dB deep loses frames in room-drift-tune; no
// margin moves closures that were right at the vowel's start; margins of 2 and 2.5 dB alike).
constexpr double kLaterDipDb = 6.0;
constexpr double kLaterDipMarginDb = 2.0;
// A closure whose aligned release rises 2 dB less than a rise of 5 dB over 20 ms inside the
// vowel before it, out of a dip 10 dB under that vowel's loudest after, with sound within 5 dB
// of that loudest in the 80 ms before the dip, moves to that dip: chosen on the tuning sets
// (rises of 4 to 5 dB, margins of 1 to 3 dB and 5 to 8 dB before the dip alike; no sound
// asked for before the dip, or the vowel after a stop or a breath, moves closures that were
// right onto the vowel's own start).
constexpr double kSharpRiseDb = 5.0;
constexpr double kSharpRiseMarginDb = 2.0;
constexpr double kLoudBeforeRiseDb = 5.0;
constexpr int kBeforeRiseFrames = 8;
// An M, B or P after a vowel (or a vowel and r) starts at a dip 8 dB under the vowel's loudest
// frame that the sound rises 3 dB from again before the aligned closure, the closure aligned on
// that risen sound: chosen on the tuning sets (dips of 6 to 8 dB alike; rises of 4 and 5 dB
// less in reverb-tune, 6 dB a closure less in room-drift-tune).
constexpr double kRisingDipDb = 8.0;
constexpr double kRiseAgainDb = 3.0;
// Where the text has punctuation and the aligner heard no pause, the words pause where the
// sound stays 10 dB under the phones beside for 100 ms, each keeping 20 ms: chosen on the
// tuning sets (8 dB, or 50 to 60 ms, pause where readers ran on; 15 and 25 dB find less).
constexpr double kPunctuationPauseDropDb = 10.0;
constexpr int kPunctuationPauseFrames = 10;
constexpr int kKeepBesidePauseFrames = 2;

// A reading that drops a syllable ("probably" as P R AA B L IY) is taken only where the sound
// is much clearer for it: a room's echo fills the short vowel's place. Chosen on the tuning sets
// (10 to 1000 a little less, none least).
constexpr int kFullReadingWeight = 100000;

// A word spelled with a final r before a vowel ("timber is", "were at") is read with its r
// 100 times likelier than without: the r of a rhotic speaker, the linking r of a British one,
// which a room's echo or a quick speaker's blur leaves the aligner little sound to hear.
// Chosen on the tuning sets (3 to 100 gain, 1000 loses lip closures in rooms).
constexpr int kLinkingRWeight = 100;

// In a non-rhotic accent a word's readings without an r before a consonant or a pause are 10
// times likelier than the dictionary's American ones with it ("before the"): chosen on the
// tuning sets (10 and 100 alike).
constexpr int kNonRhoticWeight = 10;

// A final t or d after a consonant, before a word that starts with one ("last month"), may be
// left out as running speech does, the reading that keeps it weighing 100 times as much so that
// a speaker who says it keeps it. Chosen on the tuning sets (10 and 30 gain frames more where
// speakers drop it but lose frames within one where they do not; 1000 gains a little less).
constexpr int kDroppedStopKeptWeight = 100;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The edge between phones i - 1 and i moved to the strongest change of the spectrum from `back`
// before it to `ahead` after it, each phone keeping its least time; with a `width`, the
// change weighed by its nearness to `centre` (StrongestChangeNear).
void MoveEdgeToStrongestChange(BandEnergyCache& spectrum, std::size_t i, double back, double ahead,
                               std::vector<double>& starts, std::vector<double>& ends,
                               const EdgeCurve& curve = {}, const SpectralSwing* swing = nullptr) {
  const SearchSpan span =
      VowelEndSpan(starts[i - 1], ends[i - 1], ends[i], back, ahead, kPhoneKeepSeconds);
  if (span.to <= span.from) return;
  const double moved =
      swing == nullptr
          ? StrongestChangeNear(spectrum, span.from, span.to, curve.centre, curve.width)
          : StrongestSwingNear(spectrum, span.from, span.to, curve.centre, curve.width, *swing);
  ends[i - 1] = moved;
  starts[i] = moved;
}

// Each edge from a stop into a vowel to the strongest change of the spectrum near it.
void MoveStopReleases(BandEnergyCache& spectrum, const std::vector<AlignedPhone>& phones,
                      std::vector<double>& starts, std::vector<double>& ends) {
  for (std::size_t i = 1; i < phones.size(); ++i) {
    if (!IsStopIntoVowel(phones, i - 1)) continue;
    MoveEdgeToStrongestChange(spectrum, i, kStopReleaseSeconds, kStopReleaseSeconds, starts, ends);
  }
}

// The curve around phone i's posterior start (`starts[i]`), while that start holds; no curve
// (width 0) otherwise.
EdgeCurve PosteriorCurve(const std::vector<AlignedPhone>& phones, std::size_t i,
                         const std::vector<double>& starts, double shift) {
  const AlignedPhone& p = phones[i];
  if (p.posteriorOf != p.start) return {};
  return EdgeCurveOf(starts[i], p.posteriorSpread, kAlignerFrameSeconds, shift, kEdgeCurveSpreads,
                     kEdgeCurveLeastSeconds);
}

// Each edge from a fricative into a vowel to the strongest change near `shift` after the
// vowel's posterior start, where it holds.
void MoveFricativeReleases(BandEnergyCache& spectrum, const std::vector<AlignedPhone>& phones,
                           double shift, std::vector<double>& starts, std::vector<double>& ends) {
  for (std::size_t i = 1; i < phones.size(); ++i) {
    if (!IsFricativeIntoVowel(phones, i - 1)) continue;
    const EdgeCurve curve = PosteriorCurve(phones, i, starts, shift);
    if (curve.width <= 0) continue;
    MoveEdgeToStrongestChange(spectrum, i, kFricativeReleaseSeconds, kFricativeReleaseSeconds,
                              starts, ends, curve);
  }
}

// Each edge from T, D, K or G into a vowel to the strongest change near where the voice starts,
// where the vowel's posterior start holds.
void MoveBreathReleases(BandEnergyCache& spectrum, const std::vector<AlignedPhone>& phones,
                        std::vector<double>& starts, std::vector<double>& ends) {
  for (std::size_t i = 1; i < phones.size(); ++i) {
    if (!IsStopIntoVowel(phones, i - 1)) continue;
    if (phones[i - 1].phone == "P" || phones[i - 1].phone == "B") continue;
    const EdgeCurve curve = PosteriorCurve(phones, i, starts, kBreathReleaseShiftSeconds);
    if (curve.width <= 0) continue;
    MoveEdgeToStrongestChange(spectrum, i, kBreathReleaseSeconds, kBreathReleaseSeconds, starts,
                              ends, curve);
  }
}

// Each edge from a nasal, glide or r (or an English l) into a vowel to the strongest rise of
// the upper bands at or after the vowel's posterior start, where that start holds.
void MoveSonorantReleases(BandEnergyCache& spectrum, const std::vector<AlignedPhone>& phones,
                          bool english, std::vector<double>& starts, std::vector<double>& ends) {
  for (std::size_t i = 1; i < phones.size(); ++i) {
    if (!IsSonorantIntoVowel(phones, i - 1, english)) continue;
    const std::string& murmur = phones[i - 1].phone;
    const bool nasal = murmur == "M" || murmur == "N" || murmur == "NG";
    const EdgeCurve curve = PosteriorCurve(
        phones, i, starts, nasal ? kNasalReleaseShiftSeconds : kSonorantReleaseShiftSeconds);
    if (curve.width <= 0) continue;
    MoveEdgeToStrongestChange(spectrum, i, 0, kSonorantReleaseSeconds, starts, ends, curve,
                              &kSonorantReleaseSwing);
  }
}

// Phone edges in seconds from the utterance's start (`dry`: a recording with no room to speak of),
// each vowel's end (with an English dark l
// after it) moved to where the spectrum changes most on the way into a consonant, a
// fricative's release into a vowel likewise, an English stop's where the voice starts, pauses
// started sooner, a nasal's, glide's or r's release where the upper bands rise, an h, th or dh
// after a pause its least time; in other languages a tongue stop after a pause heard from its
// release, a stop's release into a vowel at the strongest change near it, a lip closure opening
// speech held its least time and an l's release into a vowel later.
void PlacePhoneEdges(const std::vector<short>& piece, const std::vector<AlignedPhone>& phones,
                     bool english, bool dry, std::vector<double>& starts,
                     std::vector<double>& ends) {
  EdgeSeconds(phones, kAlignerFrameSeconds, dry ? kDryAlignerOffsetSeconds : kAlignerOffsetSeconds,
              starts, ends);
  BandEnergyCache spectrum(piece);
  for (std::size_t i = 1; i < phones.size(); ++i) {
    const std::string& next = phones[i].phone;
    if (next == "SIL" || IsModelVowel(next) || (english && IsDarkL(phones, i))) continue;
    if (phones[i - 1].end != phones[i].start) continue;
    const bool afterVowel =
        IsModelVowel(phones[i - 1].phone) || (english && IsDarkL(phones, i - 1));
    if (!afterVowel) continue;
    MoveEdgeToStrongestChange(
        spectrum, i, kVowelEndBackSeconds, kVowelEndAheadSeconds, starts, ends,
        PosteriorCurve(phones, i, starts, dry ? kDryVowelEndShiftSeconds : kVowelEndShiftSeconds),
        IsModelStop(next) ? &kIntoClosureSwing : nullptr);
  }
  if (!english) DelayVowelsIntoL(phones, kVowelIntoLSeconds, kPhoneKeepSeconds, starts, ends);
  MoveFricativeReleases(spectrum, phones, english && !dry ? kRoomFricativeReleaseShiftSeconds : 0.0,
                        starts, ends);
  if (english) MoveBreathReleases(spectrum, phones, starts, ends);
  StartPausesSooner(phones, dry ? kDryPauseSoonerSeconds : kPauseSoonerSeconds,
                    kBeforePauseKeepSeconds, starts, ends);
  MoveSonorantReleases(spectrum, phones, english, starts, ends);
  if (!dry) {
    StartVowelsAfterStopsSooner(phones, kRoomStopReleaseSoonerSeconds, kPhoneKeepSeconds, starts,
                                ends);
  }
  HoldOpeningBreaths(phones, kOpeningBreathSeconds, kBeforePauseKeepSeconds, starts, ends);
  if (!english) {
    StartOpeningStopsAtRelease(phones, kOpeningStopSeconds, starts, ends);
    MoveStopReleases(spectrum, phones, starts, ends);
    HoldOpeningClosures(phones, kOpeningClosureSeconds, kVowelAfterClosureSeconds, starts, ends);
    DelayLIntoVowels(phones, kLIntoVowelSeconds, kVowelAfterClosureSeconds, starts, ends);
  }
}

bool IsEnglish(const std::string& language) {
  return language == "en" || language.rfind("en-", 0) == 0;
}

std::string JoinPhones(const Pronunciation& p) {
  std::string out;
  for (const std::string& phone : p) {
    const std::string optional = OptionalPhoneOf(phone);
    if (!out.empty()) out += ' ';
    out += GrammarPhone(optional.empty() ? phone : optional, !optional.empty());
  }
  return out;
}

// A word's alternatives, each with its weight when the word has weights.
std::string AlternativesOf(const GrammarWord& word) {
  std::string out;
  for (std::size_t a = 0; a < word.alternatives.size(); ++a) {
    out += a == 0 ? " " : " | ";
    if (a < word.weights.size()) out += "/" + std::to_string(word.weights[a]) + "/ ";
    out += JoinPhones(word.alternatives[a]);
  }
  return out;
}

// A pause where the text has punctuation is likelier than none: a room's reverberation fills
// it with sound that the silence model finds less like itself than the phone before. Weighted
// 10000 to 1, chosen on the tuning sets (1 to 100 no gain, a million loses more where the
// speaker does not pause).
std::string PunctuationPause() {
  return " ( /10000/ SIL | /1/ <NULL> )";
}

// The phone grammar of words [first, end): optional silence at the ends and where the text
// has punctuation, or with `everyWord` between all words. `moreEnds`: later words the
// utterance may also reach, each end's words optional within the one before.
std::string GrammarOf(const std::vector<GrammarWord>& words, std::size_t first, std::size_t end,
                      bool everyWord, const std::vector<std::size_t>& moreEnds = {}) {
  std::string body = "[ SIL ]";
  std::size_t groups = 0;
  std::size_t groupEnd = end;
  for (std::size_t w = first; w < groupEnd || groups < moreEnds.size(); ++w) {
    if (w == groupEnd) {
      body += " [";
      groupEnd = moreEnds[groups++];
    }
    const GrammarWord& word = words[w];
    if (word.pauseBefore && w > first && !everyWord) {
      body += PunctuationPause();
    } else if ((everyWord || word.mayPauseBefore) && w > first) {
      body += " [ SIL ]";
    }
    if (word.alternatives.size() == 1) {
      body += word.optional ? " [ " : " ";
      body += JoinPhones(word.alternatives[0]);
      if (word.optional) body += " ]";
    } else {
      body += (word.optional ? " [" : " (") + AlternativesOf(word) + (word.optional ? " ]" : " )");
    }
  }
  for (std::size_t g = 0; g < groups; ++g) body += " ]";
  body += " [ SIL ]";
  return "#JSGF V1.0;\ngrammar align;\npublic <utterance> = " + body + " ;\n";
}

// Where the aligner's timing of lip closures is known to fall short (utterances.h); `db`: the
// utterance's loudness in 10 ms frames, `dry`: a recording with no room's echo.
void MendClosures(std::vector<AlignedPhone>& phones, const std::vector<double>& db, bool english,
                  bool dry) {
  // English reads "the" and "a" strong before a vowel, two vowels the echo runs together.
  const bool vowelPairs = english && !dry;
  LengthenShortClosures(phones, kShortClosureFrames, kKeepBesideClosureFrames);
  HoldLipsShut(phones, kShutLipsFrames, kKeepBesideClosureFrames);
  LengthenFinalObstruents(phones, kFinalObstruentFrames, kKeepPauseFrames);
  EndFinalStops(phones, kFinalStopMostFrames);
  EndWhereTheSoundFalls(phones, db, kVoicedEndDropDb, kKeepPauseFrames);
  CloseLipsWhereTheSoundDips(phones, db, kLipsDipDb, kKeepBesideClosureFrames, vowelPairs);
  CloseLipsWhereTheVowelDipsAndRises(phones, db, kRisingDipDb, kRiseAgainDb, kDipSpanDb,
                                     kKeepBesideClosureFrames);
  CloseLipsThroughTheDip(phones, db, kLipsDipDb, kLoudClosureDb, kClosureDipFrames,
                         kKeepBesideClosureFrames);
  CloseLipsAtAnEarlierDip(phones, db, kEarlierDipDb, kShallowClosureDb, kDipSpanDb,
                          kEarlierDipReachFrames);
  CloseLipsAtALaterDip(phones, db, kLaterDipDb, kLaterDipMarginDb, kShallowClosureDb, kDipSpanDb);
  CloseLipsAtASharpRise(phones, db, kSharpRiseDb, kSharpRiseMarginDb, kLipsDipDb, kShallowClosureDb,
                        kLoudBeforeRiseDb, kBeforeRiseFrames, kDipSpanDb);
}

// The cached aligner: loading the model costs more than a short clip's alignment.
struct Engine {
  std::string modelDir;
  std::string mdefPath;
  SphinxAligner aligner;
};

std::mutex& CallLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<Engine>& CachedEngine() {
  static std::unique_ptr<Engine> engine;
  return engine;
}

class Work {
 public:
  Work(const AutoKeyOptions& o, AutoKeyProgress* p) : options(o), progress(p) {}
  AutoKeyResult Run(const ClipAudio& audio, const std::string& text,
                    const std::vector<std::string>& shapeNames, const std::string& phonemapPath);

 private:
  bool Cancelled() const { return progress != nullptr && progress->Cancelled(); }
  // Progress never goes back, not even while a failed alignment is tried again.
  void Report(double f) {
    shown = std::max(shown, f);
    if (progress != nullptr) progress->Report(shown);
  }
  bool WordsOfEnglish(const std::string& text, AutoKeyResult& result);
  bool WordsOfLanguage(const std::string& text, AutoKeyResult& result);
  AlignResult AlignWeakReadings(SphinxAligner& aligner, const std::vector<short>& piece,
                                std::size_t first, std::size_t end,
                                const std::vector<std::size_t>& moreEnds,
                                const std::function<bool(double)>& step,
                                std::vector<AlignedPhone>& phones);
  AutoKeyCode AlignWords(SphinxAligner& aligner, const std::vector<short>& samples,
                         std::size_t first, std::uint32_t rate, int rest,
                         std::vector<TimedShape>& timed, AutoKeyResult& result);
  // Where utterance may end: the estimate `cut` and the punctuation near it, leaving a word
  // for each of the `later` utterances.
  std::vector<std::size_t> UtteranceEnds(std::size_t first, std::size_t cut,
                                         std::size_t later) const;
  // One past the last word the aligned phones read from `first`, within [least, most].
  std::size_t LastWordRead(std::size_t first, std::size_t least, std::size_t most,
                           const std::vector<AlignedPhone>& phones) const;
  int FindShape(const std::string& name) const;
  // The index of a shape; a shape the table lacks is reported and -1.
  int ShapeIndex(const std::string& name, AutoKeyResult& result);

  const AutoKeyOptions& options;
  AutoKeyProgress* progress;
  double shown = 0;
  bool glides = true;   // palatalised consonants aligned with their glide
  bool glided = false;  // some were
  std::vector<GrammarWord> words;
  std::map<std::string, std::string> phonemap;
  std::vector<std::string> names;
};

std::vector<std::size_t> Work::UtteranceEnds(std::size_t first, std::size_t cut,
                                             std::size_t later) const {
  if (words.size() < first + later + 1) return {};
  const std::size_t most = words.size() - later;
  // The utterance before may have read past this one's estimate.
  cut = std::clamp(cut, first + 1, most);
  std::vector<std::size_t> ends;
  for (std::size_t e = first + 1; e <= most; ++e) {
    const std::size_t distance = e > cut ? e - cut : cut - e;
    if (e == cut ||
        (distance <= kUtteranceEndSlackWords && e < words.size() && words[e].pauseBefore)) {
      ends.push_back(e);
    }
  }
  return ends;
}

std::size_t Work::LastWordRead(std::size_t first, std::size_t least, std::size_t most,
                               const std::vector<AlignedPhone>& phones) const {
  std::vector<std::vector<Pronunciation>> alternatives;
  std::vector<bool> optional;
  for (std::size_t w = first; w < most; ++w) {
    alternatives.push_back(words[w].alternatives);
    optional.push_back(words[w].optional);
  }
  const int read = WordsRead(alternatives, optional, phones);
  if (read < 0) return least;
  return std::clamp(first + static_cast<std::size_t>(read), least, most);
}

int Work::FindShape(const std::string& name) const {
  const auto at = std::find(names.begin(), names.end(), name);
  if (at != names.end()) return static_cast<int>(at - names.begin());
  // A sheet cell shows three characters: "res" is the table's "rest".
  const auto label = std::find(names.begin(), names.end(), name.substr(0, 3));
  if (name.size() > 3 && label != names.end()) return static_cast<int>(label - names.begin());
  return -1;
}

int Work::ShapeIndex(const std::string& name, AutoKeyResult& result) {
  const int found = FindShape(name);
  if (found >= 0) return found;
  if (std::find(result.skippedShapes.begin(), result.skippedShapes.end(), name) ==
      result.skippedShapes.end()) {
    result.skippedShapes.push_back(name);
  }
  return -1;
}

// The chosen accent's reading of each of `split`'s words as they stand in their sentence, with
// the weak forms of running speech ("to" as [tə]); `alone`: each word read on its own.
std::vector<AccentReading> AccentReadingsInSentence(
    const std::string& voice, const std::vector<TextWord>& split,
    const std::map<std::string, AccentReading>& alone) {
  std::string sentence;
  std::vector<AccentReading> own;
  for (const TextWord& w : split) {
    sentence += (sentence.empty() ? "" : w.pauseBefore ? ", " : " ") + w.word;
    const auto found = alone.find(w.word);
    own.push_back(found == alone.end() ? AccentReading() : found->second);
  }
  std::vector<IpaClause> clauses;
  std::vector<AccentReading> spoken;
  if (!PhonemizeIpa(voice, sentence, clauses)) return std::vector<AccentReading>(split.size());
  for (const IpaClause& clause : clauses) {
    for (const IpaWord& ipaWord : clause) {
      AccentReading reading;
      AccentReadingOfIpa(ipaWord, reading);
      spoken.push_back(std::move(reading));
    }
  }
  return ReadingsInContext(spoken, own);
}

bool Work::WordsOfEnglish(const std::string& text, AutoKeyResult& result) {
  const std::vector<TextWord> split = SplitWords(text);
  std::set<std::string> needed;
  for (const TextWord& w : split) needed.insert(w.word);
  std::map<std::string, std::vector<Pronunciation>> found;
  if (!LookUpDictionary(PELKO_SPHINX_DICT, needed, found)) {
    result.code = AutoKeyCode::ModelMissing;
    result.detail = PELKO_SPHINX_DICT;
    return false;
  }
  // Each different word once: a long dialogue repeats most of its words.
  std::map<std::string, std::vector<Pronunciation>> readings;
  std::map<std::string, AccentReading> alone;
  const std::string voice = options.language.empty() ? "en-us" : options.language;
  for (const std::string& spelled : needed) {
    std::vector<Pronunciation> alternatives;
    const auto known = found.find(spelled);
    if (known != found.end()) alternatives = known->second;
    // espeak-ng's reading in the chosen accent is one more alternative ("Bob" [bɒb] in British
    // English), and the only one for words the dictionary lacks.
    std::vector<IpaClause> clauses;
    bool ok = PhonemizeIpa(voice, spelled, clauses);
    AccentReading accent;
    for (const IpaClause& clause : clauses) {
      for (const IpaWord& ipaWord : clause) {
        AccentReading part;
        ok = AccentReadingOfIpa(ipaWord, part) && ok;
        accent.phones.insert(accent.phones.end(), part.phones.begin(), part.phones.end());
        accent.shapes.insert(accent.shapes.end(), part.shapes.begin(), part.shapes.end());
      }
    }
    if (ok && !accent.phones.empty()) {
      if (std::find(alternatives.begin(), alternatives.end(), accent.phones) ==
          alternatives.end()) {
        alternatives.push_back(accent.phones);
      }
      alone[spelled] = std::move(accent);
    }
    if (alternatives.empty()) {
      result.unknownWords.push_back(spelled);
    } else {
      readings[spelled] = std::move(alternatives);
    }
  }
  // Whichever reading the aligner hears, its vowels key the accent's vowels in the sentence:
  // the dictionary is American, and a short vowel's sound tells the model little.
  const std::vector<AccentReading> inSentence = AccentReadingsInSentence(voice, split, alone);
  for (std::size_t i = 0; i < split.size(); ++i) {
    const TextWord& w = split[i];
    const auto reading = readings.find(w.word);
    if (reading == readings.end()) continue;
    GrammarWord word;
    word.spelled = w.word;
    word.pauseBefore = w.pauseBefore;
    word.mayPauseBefore = w.mayPauseBefore;
    word.optional = w.optional;
    word.alternatives = reading->second;
    bool links = false;
    if (i + 1 < split.size() && !split[i + 1].pauseBefore) {
      const auto next = readings.find(split[i + 1].word);
      if (next != readings.end()) {
        word.alternatives = WithLinkingR(w.word, word.alternatives, next->second);
        links = LinksToNextVowel(w.word, next->second);
      }
    }
    const auto own = alone.find(w.word);
    word.weights = SyllableWeights(word.alternatives, kFullReadingWeight,
                                   own == alone.end() ? Pronunciation() : own->second.phones);
    if (links) {
      word.weights = LinkedReadingWeights(word.alternatives, word.weights, kLinkingRWeight);
    }
    if (IsNonRhoticAccent(options.language)) {
      word.weights = NonRhoticWeights(word.alternatives, word.weights, links, kNonRhoticWeight);
    }
    // The stop of a past tense carries the tense and is kept ("rambled through").
    if (i + 1 < split.size() && !split[i + 1].pauseBefore && !IsSpelledPastTense(w.word)) {
      const auto next = readings.find(split[i + 1].word);
      if (next != readings.end() && StartsWithConsonant(next->second)) {
        WithDroppedFinalStops(word.alternatives, word.weights, kDroppedStopKeptWeight);
      }
    }
    for (const Pronunciation& a : word.alternatives) {
      word.shapes.push_back(AccentVowelShapes(a, inSentence[i]));
    }
    words.push_back(std::move(word));
  }
  return true;
}

bool Work::WordsOfLanguage(const std::string& text, AutoKeyResult& result) {
  std::vector<IpaClause> clauses;
  if (!PhonemizeIpa(options.language, text, clauses)) {
    result.code = AutoKeyCode::UnknownLanguage;
    result.detail = options.language;
    return false;
  }
  GrammarWordsOfIpa(clauses, options.language, glides, words, result.unknownWords, glided);
  return true;
}

// The utterance again with "a" and "the" read weak where the path read one of them strong, at
// a quick pace or with that vowel held long for the pace (`StretchPastPace`): in a room the
// aligner can stretch a strong vowel over the closure after it, drifting the stretch that
// follows late. The weak path is kept unless the strong one's phone lengths suit
// its pace clearly better (`LengthsLogPrior`).
AlignResult Work::AlignWeakReadings(SphinxAligner& aligner, const std::vector<short>& piece,
                                    std::size_t first, std::size_t end,
                                    const std::vector<std::size_t>& moreEnds,
                                    const std::function<bool(double)>& step,
                                    std::vector<AlignedPhone>& phones) {
  const PathLengths heard = LengthsOf(phones);
  std::vector<std::string> shapes;
  std::vector<int> wordOf;
  if (!ShapesOfPath(words, first, end, heard.phones, "rest", shapes, &wordOf)) {
    return AlignResult::Ok;
  }
  const double pace = SpeakingRate(heard.phones, heard.seconds, kSlowestPace, kFastestPace);
  std::vector<GrammarWord> weak = words;
  bool strong = false;
  bool stretched = false;
  for (std::size_t w = first; w < weak.size(); ++w) {
    GrammarWord reduced;
    if (!WeakReadingsOnly(words[w], reduced)) continue;
    Pronunciation read;
    double longest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < phones.size(); ++i) {
      if (wordOf[i] != static_cast<int>(w)) continue;
      read.push_back(phones[i].phone);
      if (IsModelVowel(phones[i].phone)) {
        longest = std::max(
            longest, StretchPastPace(DurationPriorOf(phones[i].phone), heard.seconds[i], pace));
      }
    }
    if (!read.empty() && std::find(reduced.alternatives.begin(), reduced.alternatives.end(),
                                   read) == reduced.alternatives.end()) {
      strong = true;
      stretched = stretched || longest >= kStretchedWeakVowelSpreads;
    }
    weak[w] = std::move(reduced);
  }
  if (!strong || (pace < kQuickPace && !stretched)) return AlignResult::Ok;
  std::vector<AlignedPhone> again;
  const AlignResult aligned =
      aligner.Align(piece, GrammarOf(weak, first, end, false, moreEnds), step, again);
  if (aligned != AlignResult::Ok) {
    return aligned == AlignResult::Cancelled ? aligned : AlignResult::Ok;
  }
  const PathLengths weakHeard = LengthsOf(again);
  if (LengthsLogPrior(weakHeard.phones, weakHeard.seconds, kSlowestPace, kFastestPace) >
      LengthsLogPrior(heard.phones, heard.seconds, kSlowestPace, kFastestPace) -
          kWeakReadingMargin) {
    phones = std::move(again);
  }
  return AlignResult::Ok;
}

// The words aligned utterance by utterance; `timed` gets every aligned phone's shape.
AutoKeyCode Work::AlignWords(SphinxAligner& aligner, const std::vector<short>& samples,
                             std::size_t first, std::uint32_t rate, int rest,
                             std::vector<TimedShape>& timed, AutoKeyResult& result) {
  const bool english = IsEnglish(options.language);
  // Long recordings: utterances split at pauses, words shared out by their phone counts.
  const std::vector<SampleRange> ranges =
      SplitAtPauses(samples, static_cast<std::size_t>(kMaxUtteranceSeconds * 16000), 16000);
  std::vector<std::size_t> cuts;
  if (ranges.size() > 1) {
    std::vector<double> weights;
    std::vector<bool> pauseAfter;
    for (std::size_t w = 0; w < words.size(); ++w) {
      weights.push_back(static_cast<double>(words[w].alternatives[0].size()));
      pauseAfter.push_back(w + 1 < words.size() && words[w + 1].pauseBefore);
    }
    std::vector<double> shares;
    for (const SampleRange& r : ranges) shares.push_back(static_cast<double>(r.end - r.start));
    cuts = SplitWordsByShare(weights, shares, pauseAfter, 4);
  }
  cuts.insert(cuts.begin(), 0);
  cuts.push_back(words.size());

  std::vector<bool> pauseBefore;
  // Where the words may pause, a pause the aligner did not hear is looked for in the sound.
  for (const GrammarWord& w : words) pauseBefore.push_back(w.pauseBefore || w.mayPauseBefore);
  timed.clear();
  result.heard.clear();
  const double rangeStart = static_cast<double>(first) / rate;
  std::vector<std::string> ownShapes;
  std::vector<std::string> alignedPhones;
  const std::size_t utterances = std::min(ranges.size(), cuts.size() - 1);
  std::size_t firstWord = 0;
  for (std::size_t u = 0; u < utterances; ++u) {
    const SampleRange range = ranges[u];
    std::size_t lastWord = u + 1 == utterances ? words.size() : cuts[u + 1];
    const std::vector<std::size_t> ends =
        u + 1 == utterances ? std::vector<std::size_t>{}
                            : UtteranceEnds(firstWord, lastWord, utterances - u - 1);
    if (!ends.empty()) lastWord = ends.front();
    if (firstWord >= lastWord) continue;
    const std::vector<short> piece(samples.begin() + static_cast<std::ptrdiff_t>(range.start),
                                   samples.begin() + static_cast<std::ptrdiff_t>(range.end));
    const std::vector<std::size_t> moreEnds(ends.size() > 1 ? ends.begin() + 1 : ends.end(),
                                            ends.end());
    std::vector<AlignedPhone> phones;
    const double done = static_cast<double>(range.start) / samples.size();
    const double share = static_cast<double>(range.end - range.start) / samples.size();
    const auto step = [&](double f) {
      Report(0.05 + 0.95 * (done + share * f));
      return !Cancelled();
    };
    AlignResult aligned =
        aligner.Align(piece, GrammarOf(words, firstWord, lastWord, false, moreEnds), step, phones);
    if (aligned == AlignResult::NoAlignment) {
      // A pause the text does not show can leave no path at all: allow one between any words.
      aligned =
          aligner.Align(piece, GrammarOf(words, firstWord, lastWord, true, moreEnds), step, phones);
    }
    if (aligned == AlignResult::Cancelled) return AutoKeyCode::Cancelled;
    if (aligned != AlignResult::Ok) return AutoKeyCode::NoAlignment;
    if (english) {
      aligned = AlignWeakReadings(aligner, piece, firstWord, lastWord, moreEnds, step, phones);
      if (aligned == AlignResult::Cancelled) return AutoKeyCode::Cancelled;
    }
    if (!moreEnds.empty()) lastWord = LastWordRead(firstWord, lastWord, moreEnds.back(), phones);
    const std::size_t utteranceFirst = firstWord;
    firstWord = lastWord;
    // The utterance's loudness in 10 ms frames, for its speech's span and the rules that
    // follow the sound's level.
    const std::vector<double> db = FrameEnergiesDb(piece);
    const SpeechSpan speech = FindSpeechInEnergies(db, kSpeechAboveFloorDb, kSpeechBelowLevelDb);
    TrimToSpeech(phones, static_cast<int>(speech.first), static_cast<int>(speech.end));
    const bool dry = SteepestFallDb(db, kDryFallFrames) >= kDryFallDb;
    MendClosures(phones, db, english, dry);
    const double offset = rangeStart + static_cast<double>(range.start) / 16000.0;
    // Each phone keys the shape of the grammar's phone it was aligned as.
    alignedPhones.clear();
    for (const AlignedPhone& p : phones) alignedPhones.push_back(p.phone);
    std::vector<int> wordOf;
    if (!ShapesOfPath(words, utteranceFirst, lastWord, alignedPhones, "rest", ownShapes, &wordOf)) {
      ownShapes.assign(phones.size(), {});
      wordOf.assign(phones.size(), -1);
    }
    PauseAtPunctuation(phones, ownShapes, wordOf, pauseBefore, db, kPunctuationPauseDropDb,
                       kPunctuationPauseFrames, kKeepBesidePauseFrames, "rest");
    std::vector<double> starts;
    std::vector<double> stops;
    PlacePhoneEdges(piece, phones, english, dry, starts, stops);
    for (std::size_t i = 0; i < phones.size(); ++i) {
      const AlignedPhone& p = phones[i];
      const double t0 = offset + starts[i];
      const double t1 = offset + stops[i];
      const int w = wordOf[i];
      result.heard.push_back(
          {t0, t1, p.phone, w < 0 ? std::string() : words[static_cast<std::size_t>(w)].spelled, w});
      if (english && !timed.empty() && IsSyllabicL(phones, i, wordOf)) {
        KeySyllabicL(timed, t1, FindShape("L"));
        continue;
      }
      if (english && !timed.empty() && IsDarkL(phones, i)) {
        // The vowel before it goes on showing.
        timed.back().end = t1;
        continue;
      }
      // "rest": a silence between words; empty: the phone map's shape.
      std::string name = ownShapes[i];
      if (name.empty() && p.phone != "SIL") {
        const auto mapped = phonemap.find(p.phone);
        name = mapped == phonemap.end() ? p.phone : mapped->second;
      }
      // A gliding vowel ("AI+U") shows each of its shapes for an equal part of it.
      const std::vector<std::string> parts = ShapesOfGlide(name);
      const double step = (t1 - t0) / static_cast<double>(parts.size());
      for (std::size_t k = 0; k < parts.size(); ++k) {
        const double from = t0 + step * static_cast<double>(k);
        const double to = k + 1 == parts.size() ? t1 : from + step;
        const int shape =
            parts[k].empty() || parts[k] == "rest" ? rest : ShapeIndex(parts[k], result);
        if (shape < 0) {
          // A shape the table lacks: the sound before it goes on showing.
          if (!timed.empty()) timed.back().end = to;
          continue;
        }
        timed.push_back({from, to, shape});
      }
    }
  }
  return AutoKeyCode::Ok;
}

AutoKeyResult Work::Run(const ClipAudio& audio, const std::string& text,
                        const std::vector<std::string>& shapeNames,
                        const std::string& phonemapPath) {
  AutoKeyResult result;
  const double startCpu = ThreadCpuSeconds();
  names = shapeNames;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    result.code = AutoKeyCode::EmptyText;
    return result;
  }
  const int bytesPerSample = audio.bitsPerSample == 8 ? 1 : 2;
  const std::size_t clipFrames =
      audio.channels > 0 ? audio.bytes / static_cast<std::size_t>(audio.channels * bytesPerSample)
                         : 0;
  if (options.endFrame <= options.firstFrame || options.firstFrame < 0 || audio.sampleRate <= 0 ||
      !UsableFrameRate(options.fps) || clipFrames == 0) {
    result.code = AutoKeyCode::NoFrames;
    return result;
  }
  if (!ReadPhonemap(phonemapPath, phonemap)) {
    result.code = AutoKeyCode::ModelMissing;
    result.detail = phonemapPath;
    return result;
  }
  if (!EspeakKnowsLanguage(options.language)) {
    result.code = AutoKeyCode::UnknownLanguage;
    result.detail = "unknown language: " + options.language;
    return result;
  }
  const bool english = IsEnglish(options.language);
  if (!(english ? WordsOfEnglish(text, result) : WordsOfLanguage(text, result))) return result;
  if (!result.unknownWords.empty()) {
    result.code = AutoKeyCode::UnknownWords;
    return result;
  }
  if (words.empty()) {
    result.code = AutoKeyCode::EmptyText;
    return result;
  }

  std::unique_ptr<Engine>& engine = CachedEngine();
  const std::string modelDir = options.modelDir.empty() ? PELKO_SPHINX_MODEL : options.modelDir;
  const std::string mdef = options.mdefPath.empty() ? DefaultMdefPath() : options.mdefPath;
  if (!engine || engine->modelDir != modelDir || engine->mdefPath != mdef) {
    engine = std::make_unique<Engine>();
    engine->modelDir = modelDir;
    engine->mdefPath = mdef;
    if (engine->aligner.Load(modelDir, mdef) != AlignResult::Ok) {
      engine.reset();
      result.code = AutoKeyCode::ModelMissing;
      result.detail = mdef;
      return result;
    }
  }
  engine->aligner.AdaptToSpeaker(AdaptationFor(options.adaptToSpeaker, options.language));
  result.startCpuSeconds = ThreadCpuSeconds() - startCpu;
  Report(0.02);
  if (Cancelled()) {
    result.code = AutoKeyCode::Cancelled;
    return result;
  }

  // The range's own sound, as the sheet shows it frame by frame.
  const auto rate = static_cast<std::uint32_t>(audio.sampleRate);
  const auto sampleOf = [&](int frame) {
    const std::int64_t s = WaveSampleFrame(frame, 0, rate, options.fps);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(s, 0, clipFrames));
  };
  const std::size_t first = sampleOf(options.firstFrame);
  const std::size_t end = sampleOf(options.endFrame);
  std::vector<short> samples;
  const bool resampled = ResampleTo16kMono(audio, first, end, samples, [&](double f) {
    Report(0.02 + 0.03 * f);
    return !Cancelled();
  });
  if (Cancelled()) {
    result.code = AutoKeyCode::Cancelled;
    return result;
  }
  if (!resampled || samples.size() < 1600) {
    result.code = AutoKeyCode::NoAlignment;
    result.detail = "too little sound";
    return result;
  }

  int rest = FindShape("rest");
  if (rest < 0) rest = 0;
  std::vector<TimedShape> timed;
  AutoKeyCode aligned = AlignWords(engine->aligner, samples, first, rate, rest, timed, result);
  if (aligned == AutoKeyCode::NoAlignment && glided) {
    // A palatal glide the speaker left out can leave no path: the consonants alone.
    glides = false;
    glided = false;
    words.clear();
    WordsOfLanguage(text, result);
    aligned = AlignWords(engine->aligner, samples, first, rate, rest, timed, result);
  }
  if (aligned != AutoKeyCode::Ok) {
    result.code = aligned;
    if (aligned == AutoKeyCode::NoAlignment) result.detail = "no alignment";
    return result;
  }

  ShapeRoles roles;
  roles.rest = rest;
  roles.closure.assign(names.size(), false);
  for (const char* closure : {"MBP", "FV"}) {
    const int at = FindShape(closure);
    if (at >= 0) roles.closure[static_cast<std::size_t>(at)] = true;
  }
  std::vector<double> bounds;
  for (int k = options.firstFrame; k <= options.endFrame; ++k) {
    bounds.push_back(static_cast<double>(WaveSampleFrame(k, 0, rate, options.fps)) / rate);
  }
  std::vector<int> frames = FrameShapes(timed, bounds, roles);
  if (options.exposure > 1) {
    frames = ExposeFrames(timed, bounds, frames, std::min(options.exposure, 3), roles);
  } else {
    HoldSingleFrames(frames);
  }
  const std::vector<FrameKey> keys = ApplyLead(KeysOfFrames(frames, options.firstFrame),
                                               std::max(0, options.lead), options.firstFrame);
  for (const FrameKey& k : keys) {
    if (k.frame >= options.firstFrame && k.frame < options.endFrame) {
      result.keys.push_back({k.frame, k.shape});
    }
  }
  Report(1.0);
  return result;
}

}  // namespace

SpeakerAdaptation AdaptationFor(SpeakerAdaptation asked, const std::string& language) {
  if (asked == SpeakerAdaptation::SearchWhereDrifted && !IsEnglish(language)) {
    return SpeakerAdaptation::Posteriors;
  }
  return asked;
}

AutoKeyResult AutoKey(const ClipAudio& audio, const std::string& text,
                      const AutoKeyOptions& options, const std::vector<std::string>& shapeNames,
                      const std::string& phonemapPath, AutoKeyProgress* progress) {
  const std::lock_guard<std::mutex> hold(CallLock());
  Work work(options, progress);
  AutoKeyResult result = work.Run(audio, text, shapeNames, phonemapPath);
  if (result.detail.empty() && result.code != AutoKeyCode::Ok) {
    result.detail = AutoKeyCodeText(result.code);
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> Languages() {
  return EspeakLanguages();
}

bool KnownLanguage(const std::string& language) {
  return EspeakKnowsLanguage(language);
}

std::string AutoKeyCodeText(AutoKeyCode code) {
  switch (code) {
    case AutoKeyCode::Ok:
      return "keyed";
    case AutoKeyCode::EmptyText:
      return "no dialogue text";
    case AutoKeyCode::NoFrames:
      return "the range has no frames";
    case AutoKeyCode::UnknownWords:
      return "words that could not be phonemised";
    case AutoKeyCode::NoAlignment:
      return "the dialogue could not be found in the recording";
    case AutoKeyCode::Cancelled:
      return "cancelled";
    case AutoKeyCode::ModelMissing:
      return "the speech model is missing";
    case AutoKeyCode::UnknownLanguage:
      return "unknown language";
  }
  return {};
}

}  // namespace lipsync
