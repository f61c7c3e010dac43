#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "EspeakPhonemizer.h"

namespace lipsync {

using Pronunciation = std::vector<std::string>;

// A word of the alignment grammar: its alternative pronunciations in model phones, a phone in
// brackets ("[SIL]") one the speaker may leave out; for phonemized languages the shape each
// phone keys, per alternative (empty: the phone map's shape).
struct GrammarWord {
  std::vector<Pronunciation> alternatives;
  std::vector<std::vector<std::string>> shapes;
  // The grammar's weight of each alternative; empty: all alike.
  std::vector<int> weights;
  bool pauseBefore = false;
  bool optional = false;
  // A pause before it is possible though the text has no punctuation there (TextWord).
  bool mayPauseBefore = false;
  // The word as the text spells it (in IPA between slashes for phonemized languages).
  std::string spelled;
};

// The phone in the brackets of an optional phone; empty for a phone that must be heard.
std::string OptionalPhoneOf(const std::string& phone);

// A language's words from espeak-ng's IPA: each phone through the IPA tables, palatalised
// consonants with their glide when `glides` (`glided` tells whether any had one), a vowel the
// language may reduce to nothing optional. Words with a phone in no table go to `unknown`,
// spelled in IPA between slashes.
void GrammarWordsOfIpa(const std::vector<IpaClause>& clauses, const std::string& language,
                       bool glides, std::vector<GrammarWord>& words,
                       std::vector<std::string>& unknown, bool& glided);

// The shape each of the aligner's phones keys: `aligned` (the phones of the path through the
// grammar of words [first, end), silences "SIL") matched to the words' own phones. A silence
// between words keys `restShape`. False when the phones are no path through the grammar.
// With `wordOf`, the word each aligned phone belongs to (-1 for a silence).
bool ShapesOfPath(const std::vector<GrammarWord>& words, std::size_t first, std::size_t end,
                  const std::vector<std::string>& aligned, const std::string& restShape,
                  std::vector<std::string>& shapes, std::vector<int>* wordOf = nullptr);

// The grammar's weights of a word's alternatives: those with as many vowels as the fullest
// get `fullWeight`, those dropping a syllable 1 (a room's echo hides a short vowel, and the
// aligner then takes the shorter reading though the speaker said it); empty when all have
// the same count. The chosen accent's own reading of the word (`accent`) weighs as a full
// one whatever its count: "every" [ɛvɹi] is how its speakers say it, not a syllable lost.
std::vector<int> SyllableWeights(const std::vector<Pronunciation>& alternatives, int fullWeight,
                                 const Pronunciation& accent = {});

// An English word spelled with a final r ("timber", "more") before a word that starts with a
// vowel ("is", "and"): its readings ending in a vowel, and each once more with the linking R
// speakers say there ("timber is" [ˈtɪmbəɹ ɪz]); the readings as they are otherwise.
// True where a word spelled with a final r meets the vowel of every reading of the word after
// it: where WithLinkingR links them.
bool LinksToNextVowel(const std::string& spelled, const std::vector<Pronunciation>& next);

std::vector<Pronunciation> WithLinkingR(const std::string& spelled,
                                        const std::vector<Pronunciation>& alternatives,
                                        const std::vector<Pronunciation>& next);

// The weights of a word's readings (`weights`, all alike when empty) where it links to the
// vowel after it: those ending in R weigh `linkedWeight` times as much, as a speaker who says
// the r at all says it before a vowel; as they are when no reading, or every one, ends in R.
std::vector<int> LinkedReadingWeights(const std::vector<Pronunciation>& alternatives,
                                      std::vector<int> weights, int linkedWeight);

// True when every one of a word's readings starts with a consonant.
bool StartsWithConsonant(const std::vector<Pronunciation>& alternatives);

// True for an English word spelled as a regular past tense ("blamed", "rambled"): speakers keep
// its final stop, which carries the tense, far more often than that of other words.
bool IsSpelledPastTense(const std::string& spelled);

// A word's readings that end in a consonant and a T or D ("last" L AE S T, "blamed"
// B L EY M D), before a word that starts with a consonant: each once more without the stop,
// which running speech drops there ("las' month"). Each reading without it weighs as its
// source did (`weights`, all 1 when empty), each that keeps it `keptWeight` times as much, so
// a speaker who says the stop keeps it; as they are when no reading ends so.
void WithDroppedFinalStops(std::vector<Pronunciation>& alternatives, std::vector<int>& weights,
                           int keptWeight);

// An English function word's weak readings: of "a" and "the", whose readings with only the
// reduced vowel AH ("a" AH, "the" DH AH) a quick speaker says, the word with only those (their
// weights and shapes kept alongside); false for any other word or one without both kinds.
bool WeakReadingsOnly(const GrammarWord& word, GrammarWord& weak);

// True for an English accent that says r only before a vowel: British Received Pronunciation,
// the General British of espeak-ng's "en-gb" and the West Midlands'.
bool IsNonRhoticAccent(const std::string& language);

// The weights of a word's readings (`weights`, all alike when empty) in a non-rhotic accent:
// those with the fewest R not before a vowel ("more" M AO before a consonant; a final R counts
// unless `linked`, the word linking to the vowel after it) weigh `weight` times as much; as
// they are when all have as many.
std::vector<int> NonRhoticWeights(const std::vector<Pronunciation>& alternatives,
                                  std::vector<int> weights, bool linked, int weight);

// A word as the chosen accent reads it: its model phones and the shape each keys.
struct AccentReading {
  Pronunciation phones;
  std::vector<std::string> shapes;
};

// An English word's IPA phones (espeak-ng's reading in an accent) as model phones and shapes;
// false when a phone is in no table.
bool AccentReadingOfIpa(const IpaWord& ipa, AccentReading& reading);

// The words of `alone` (each read on its own) as `spoken` reads them in their sentence, one
// per word of `alone`: espeak-ng reads some pairs of words as one ("on the" as [ɒnðə]), split
// again where the pair's run of vowels and consonants is the two words' own; an empty reading
// where the sentence's words cannot be matched to the words.
std::vector<AccentReading> ReadingsInContext(const std::vector<AccentReading>& spoken,
                                             const std::vector<AccentReading>& alone);

// Between the shapes of a phone that glides from one into the next ("AI+U").
constexpr char kShapeGlide = '+';

// The shapes a phone's shape name shows one after another: "AI+U" as AI and U, any other name
// (empty too) as itself.
std::vector<std::string> ShapesOfGlide(const std::string& name);

// The shapes of a dictionary reading's phones in the accent's reading: each vowel keys the
// shape of the accent's vowel in the same place ("hot" HH AA T in British English keys the
// rounded [ɒ], "to" T UW in a sentence its weak [ə]), every other phone its own (empty). Where
// the accent has a vowel more, two vowels running into each other are one gliding vowel of two
// shapes ("AI+U": West Midlands "go" [ɡʌʊ] for the dictionary's G OW). Empty when the vowels
// still do not match.
std::vector<std::string> AccentVowelShapes(const Pronunciation& dictionary,
                                           const AccentReading& accent);

// Reads the pronunciations of only `words` from a CMU-style dictionary ("word PH PH",
// alternatives as "word(2) ..."). False when the file cannot be read.
bool LookUpDictionary(const std::string& path, const std::set<std::string>& words,
                      std::map<std::string, std::vector<Pronunciation>>& found);

// Phone to shape name, one "PHONE SHAPE" a line; '#' starts a comment. False when unreadable.
bool ReadPhonemap(const std::string& path, std::map<std::string, std::string>& phoneToShape);

}  // namespace lipsync
