#pragma once

#include <cstddef>
#include <vector>

#include "SphinxAligner.h"
#include "keyTiming.h"
#include "pronunciation.h"

namespace lipsync {

// Sample ranges [start, end) of a recording split at its quietest stretches so that none is
// longer than `maxSamples` (energy in 10 ms frames; the split falls mid-pause).
struct SampleRange {
  std::size_t start;
  std::size_t end;
};
std::vector<SampleRange> SplitAtPauses(const std::vector<short>& samples, std::size_t maxSamples,
                                       std::size_t rate);

// Splits `weights` (expected length of each word) into consecutive groups whose shares follow
// `shares` (length of each utterance): the first word of each group after the first.
// `preferred` marks words after which a pause is likely; a cut moves to one within `slack`.
std::vector<std::size_t> SplitWordsByShare(const std::vector<double>& weights,
                                           const std::vector<double>& shares,
                                           const std::vector<bool>& preferred, std::size_t slack);

// How many of `words` (each its alternative pronunciations; an `optional` one may be left out)
// the aligned phones read from the first on, silences left out: the aligner may end an
// utterance at any of several words. -1 when they read no whole words.
int WordsRead(const std::vector<std::vector<Pronunciation>>& words,
              const std::vector<bool>& optional, const std::vector<AlignedPhone>& phones);

// The first and one past the last 10 ms frame (160 samples at 16 kHz) of `samples` whose
// energy stands `aboveFloorDb` over the recording's noise floor (its quietest tenth) for three
// frames running, and, with `belowLevelDb`, no more than that under the speech's level (its
// loudest tenth): a room's reverberation keeps the sound over the floor long after the
// speech; {0, 0} when none does.
struct SpeechSpan {
  std::size_t first = 0;
  std::size_t end = 0;
};
SpeechSpan FindSpeech(const std::vector<short>& samples, double aboveFloorDb,
                      double belowLevelDb = 0);
// The same from the frames' energies already measured (`FrameEnergiesDb`).
SpeechSpan FindSpeechInEnergies(const std::vector<double>& db, double aboveFloorDb,
                                double belowLevelDb = 0);

// The energy of each 10 ms frame (160 samples at 16 kHz) in dB.
std::vector<double> FrameEnergiesDb(const std::vector<short>& samples);

// The first and last spoken phones start and end within frames [first, end) when the aligner
// stretched them over the silence beyond: there a quiet consonant and the pause sound alike.
// The silence beside them takes the rest, a silence added where the grammar left none.
void TrimToSpeech(std::vector<AlignedPhone>& phones, int first, int end);

// The aligner gives every phone three frames at least and squeezes a lip closure it hears
// little of (a stop's silent closure, a quiet murmur) to that after the sound before it: a
// closure (M, B, P, F, V) inside speech shorter than `minFrames` starts earlier, taking frames
// from the phone before, which keeps `keepFrames`.
void LengthenShortClosures(std::vector<AlignedPhone>& phones, int minFrames, int keepFrames);

// The lips stay shut longer than the aligner's shortest path: an M, B or P between two phones
// (no pause beside it) shorter than `minFrames` ends later, taking frames from the phone after,
// which keeps `keepFrames`.
void HoldLipsShut(std::vector<AlignedPhone>& phones, int minFrames, int keepFrames);

// Before a pause the silence takes an obstruent's release (a stop's burst, a fricative's
// fading end): one shorter than `minFrames` ends later, taking frames from the silence after,
// which keeps `keepFrames`.
void LengthenFinalObstruents(std::vector<AlignedPhone>& phones, int minFrames, int keepFrames);

// Before a pause a stop (B, P, T, D, K, G) lasts `maxFrames` at most, the silence after taking
// the rest: in a room the echo of the vowel and the burst holds the aligner on the stop long
// after the speaker's release.
void EndFinalStops(std::vector<AlignedPhone>& phones, int maxFrames);

// Before a pause a voiced phone (vowel, nasal, liquid, glide) ends where its sound
// (`frameDb`, 10 ms frames) falls `dropDb` under its own median, from its third frame on: a
// room's reverberant tail is not part of it. A hummed M ("Hmm"), whose quiet murmur the
// silence model takes, may also grow to there; the silence after keeps `keepFrames`.
void EndWhereTheSoundFalls(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                           double dropDb, int keepFrames);

// A room's echo carries a vowel on over the lips' closure after it, and the aligner hears the
// vowel until the closure's release: an M, B or P after a vowel starts where the sound
// (`frameDb`, 10 ms frames) first falls `dropDb` under the vowel's loudest frame after it, the
// vowel keeping `keepFrames`. With `vowelPairs`, where that vowel's own sound does not fall so
// far and a vowel comes before it, the loudest frame is the two vowels' (the aligner stretching
// the first over the second and the second over the closure), the second keeping `keepFrames`
// before the closure and the first a frame.
void CloseLipsWhereTheSoundDips(std::vector<AlignedPhone>& phones,
                                const std::vector<double>& frameDb, double dropDb, int keepFrames,
                                bool vowelPairs = false);

// A high voice in a room: the aligner hears an M, B or P between vowels on the first vowel's
// loudest frames and takes the murmur of the lips' closure for the vowel after (or the l of
// "Bumble"). Where the sound after the closure's vowel falls `dropDb` under that vowel's
// loudest frame for `minDipFrames` running and rises again within the voiced stretch after the
// closure, ending more than a frame after the aligned closure, the closure (moved to the dip
// when the dip starts after it) ends where the sound rises; the phones after it keep
// `keepFrames`.
void CloseLipsThroughTheDip(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                            double dropDb, double loudDb, int minDipFrames, int keepFrames);

// The other way round: an M, B or P between two vowels, aligned where the sound stays within
// `shallowDb` of the quieter vowel's loudest frame, moves onto a dip inside the vowel after it,
// under the loudest sound on either side within the closure and that vowel by `dipDb` and by
// `marginDb` more than the aligned closure's own depth, and quieter than the aligned closure's
// lowest frame (a formant's fall in a loud vowel is not the lips): the closure takes the frames
// within `spanDb` of the dip's lowest, the vowel before the time up to it.
void CloseLipsAtALaterDip(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                          double dipDb, double marginDb, double shallowDb, double spanDb);

// A room's echo fills the murmur of a lips' closure between vowels and the aligner runs on late:
// it stretches a vowel before over the closure's dip and keys the closure on the vowel after. An
// M, B or P between two vowels, aligned where the sound stays within `shallowDb` of the quieter
// vowel's loudest frame, moves to a dip `dipDb` deep (under the loudest sound on either side of
// it) found on an aligned vowel within `reachFrames` before the vowel before the closure reaches
// its loudest, no pause between, and touching no other closure of the lips (that closure's own
// dip, "bubble"): the closure takes the frames within `spanDb` of the dip's lowest, the phones
// between share what lies before it, a frame each at least, and the vowel after the closure takes
// the rest.
void CloseLipsAtAnEarlierDip(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                             double dipDb, double shallowDb, double spanDb, int reachFrames);

// In a room the echo smears where the sound falls but not where it rises: a lips' release stays
// a sharp rise. An M, B or P between two vowels, aligned where the sound stays within
// `shallowDb` of the quieter vowel's loudest frame and whose aligned release (from 3 frames
// before the vowel after it to 1 after) rises `marginDb` less than a rise inside the vowel
// before it, that rise `riseDb` or more over 2 frames, out of a dip `dipDb` under the vowel's
// loudest frame after it, with sound within `loudBeforeDb` of that loudest in the
// `beforeFrames` before the dip, is the aligner running on: the closure takes the deepest such
// dip (the frames within `spanDb` of its lowest, the vowel keeping a frame) up to the rise, and
// the vowel after it the time up to where it was. Not where the vowel follows a stop, HH, a
// nasal or a pause, whose release the vowel's own start is.
void CloseLipsAtASharpRise(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                           double riseDb, double marginDb, double dipDb, double shallowDb,
                           double loudBeforeDb, int beforeFrames, double spanDb);

// A quick speaker in a room: the aligner stretches a vowel over the lips' closure after it and
// keys the closure on the syllable after, whose sound rises again out of the closure's dip. An
// M, B or P after a vowel (or a vowel and an r, "poor baby", the dip then on the r) starts at
// the deepest frame after the vowel's loudest that lies `dipDb` under that loudest and that the
// sound rises `riseDb` from again before the closure, the closure's first aligned frame as loud
// as that (the frames before within `spanDb` of the dip too), the phone before keeping
// `keepFrames`.
void CloseLipsWhereTheVowelDipsAndRises(std::vector<AlignedPhone>& phones,
                                        const std::vector<double>& frameDb, double dipDb,
                                        double riseDb, double spanDb, int keepFrames);

// Where the text has punctuation and the aligner heard no pause (a room's echo fills it), the
// words pause where the sound (`frameDb`, 10 ms frames) stays `dropDb` under the louder of the
// two phones beside the words' edge for `minFrames` running: a silence goes in there, each
// phone keeping `keepFrames`. `wordOf`: each phone's word (-1 for a silence, kept in step with
// `phones`); `pauseBefore`:
// per word, whether punctuation stands before it. `shapes` (each phone's) gets the silence's
// `restShape` in the same place. Returns how many pauses went in.
int PauseAtPunctuation(std::vector<AlignedPhone>& phones, std::vector<std::string>& shapes,
                       std::vector<int>& wordOf, const std::vector<bool>& pauseBefore,
                       const std::vector<double>& frameDb, double dropDb, int minFrames,
                       int keepFrames, const std::string& restShape);

// An English l after the dictionary's reduced vowel AH and before no vowel is a syllable of
// its own ("apple", "bottle", "Bumble"), not a dark l after a full vowel. With `wordOf` (each
// phone's word, -1 for a silence) the AH must follow another vowel of its word: the
// dictionary writes the full vowel of "bulb" as AH too.
bool IsSyllabicL(const std::vector<AlignedPhone>& phones, std::size_t at,
                 const std::vector<int>& wordOf = {});

// A syllabic l ending at `end`, the vowel before it last in `timed`: the syllable shows the
// open mouth for its first half and the tongue (`lShape`, when the table has it) for the rest;
// the aligner's edge between the two is little more than a guess, its l being dark and its AH
// any short vowel.
void KeySyllabicL(std::vector<TimedShape>& timed, double end, int lShape);

// The most the sound (`frameDb`, 10 ms frames) falls from one frame to the frame `frames` on;
// 0 when it never falls. A dry room's speech stops at once, a reverberant one's dies away.
double SteepestFallDb(const std::vector<double>& frameDb, int frames);

// A nasal (M, N, NG), a glide (W, Y) or R at `at` followed, with no gap, by a vowel; an L too
// when `withL`. The mouth opens on the vowel at once, but the murmur and the formants glide, so
// the model's windows hear the vowel before it starts.
bool IsSonorantIntoVowel(const std::vector<AlignedPhone>& phones, std::size_t at, bool withL);

// An h, th or dh after a pause (edges `starts`, `ends` in seconds) lasts `least` seconds at
// least, the pause before it keeping `keep`: they are about as quiet as a room's noise, so the
// aligner and the trim to speech start them late ("Hello", "Thank you" after a pause).
void HoldOpeningBreaths(const std::vector<AlignedPhone>& phones, double least, double keep,
                        std::vector<double>& starts, std::vector<double>& ends);

// A T, D, K or G after a pause is heard from its release only: its closure is as silent as the
// pause, so the mouth shows the pause until then. Such a stop (edges `starts`, `ends` in
// seconds, one per phone) starts `most` seconds before the phone after it at the latest, the
// pause before it taking the time.
void StartOpeningStopsAtRelease(const std::vector<AlignedPhone>& phones, double most,
                                std::vector<double>& starts, std::vector<double>& ends);

}  // namespace lipsync
