#pragma once

#include <string>
#include <vector>

namespace lipsync {

// One IPA phone as the aligner hears it and as the mouth shows it.
struct IpaPhone {
  // Nearest phones of the English acoustic model, each maybe with alternatives ("R|HH").
  std::vector<std::string> modelPhones;
  std::vector<std::string> shapes;  // Preston Blair shapes, one per model phone
};

// An IPA phone of espeak-ng: found whole, after dropping length, nasal, palatal and syllabic
// marks, or split into the longest known phones ("ja" -> j a). False when some part of it is
// in neither table. A lone mark ("ʲ") is found and has no phones: it belongs to the phone
// before it (Russian, whose synthesizer speaks it as a glide of its own, aligns it as one).
// `language` (an espeak-ng voice name) picks the readings peculiar to that language. A stress
// mark in front is dropped. `kIpaPause` reads as an optional silence ("[SIL]") keyed rest.
bool LookUpIpa(const std::string& ipa, IpaPhone& out, const std::string& language = "");

// True for an unstressed vowel (`ipa` as espeak-ng writes it, stress mark in front) that
// `language`'s speech may leave out altogether.
bool MayBeLeftOut(const std::string& ipa, const std::string& language);

// True for a palatalised consonant of `language` whose aligned glide keys the vowel after it:
// Russian [tʲ] and [dʲ] release straight into the vowel, the glide heard while the mouth
// already shows it (other Russian palatalised consonants have a glide of their own).
bool GlideShowsTheVowel(const std::string& ipa, const std::string& language);

// `phone` (LookUpIpa's reading of `ipa`) without the palatal glide a palatalised consonant is
// aligned with: [pʲ] as P alone.
void DropPalatalGlide(const std::string& ipa, IpaPhone& phone);

// True when the aligner's `phone` is `choices`, a model phone, or one of its alternatives
// ("R|HH": the acoustic model picks per occurrence, for a sound between two model phones).
bool IsOneOfPhones(const std::string& choices, const std::string& phone);

// A model phone as the alignment grammar writes it: alternatives ("R|HH") as "( R | HH )";
// `optional`, one the speaker may leave out, in brackets ("[ AH ]", "[ R | HH ]").
std::string GrammarPhone(const std::string& choices, bool optional);

// The diacritics LookUpIpa drops, removed from a phone.
std::string StripIpaMarks(const std::string& ipa);

}  // namespace lipsync
