#pragma once

#include <string>
#include <vector>

namespace lipsync {

// One IPA phone as the aligner hears it and as the mouth shows it.
struct IpaPhone {
  std::vector<std::string> modelPhones;  // nearest phones of the English acoustic model
  std::vector<std::string> shapes;       // Preston Blair shapes, one per model phone
};

// An IPA phone of espeak-ng: found whole, after dropping length, nasal, palatal and syllabic
// marks, or split into the longest known phones ("ja" -> j a). False when some part of it is
// in neither table. A lone mark ("ʲ") is found and has no phones: it belongs to the phone
// before it (Russian, whose synthesizer speaks it as a glide of its own, aligns it as one).
// `language` (an espeak-ng voice name) picks the readings peculiar to that language. A stress
// mark in front is dropped.
bool LookUpIpa(const std::string& ipa, IpaPhone& out, const std::string& language = "");

// True for an unstressed vowel (`ipa` as espeak-ng writes it, stress mark in front) that
// `language`'s speech may leave out altogether.
bool MayBeLeftOut(const std::string& ipa, const std::string& language);

// `phone` (LookUpIpa's reading of `ipa`) without the palatal glide a palatalised consonant is
// aligned with: [pʲ] as P alone.
void DropPalatalGlide(const std::string& ipa, IpaPhone& phone);

// The diacritics LookUpIpa drops, removed from a phone.
std::string StripIpaMarks(const std::string& ipa);

}  // namespace lipsync
