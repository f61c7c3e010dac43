/*
 * Builds the alternative pronunciations and weights of words for an alignment grammar, and turns
 * the phones an aligner found back into shape names. Readings come from a dictionary file or from
 * IPA; further steps then add spoken variants and scale weights, and ShapesOfPath later walks the
 * same word list to give each aligned phone its shape. Weights and shapes run parallel to a word's
 * alternatives by index, and an empty weight list means all alike. WithLinkingR adds readings
 * without touching weights, so it belongs before the weighting steps: those reset a list of
 * another length to all 1. The functions keep no state between calls; results travel through their
 * arguments.
 */
#include "pronunciation.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include "SphinxAligner.h"
#include "ipaTables.h"

namespace lipsync {

// Scans the whole file and keeps only the wanted words, so a large dictionary never sits in
// memory. Readings are appended in file order to whatever `found` already holds, and a word
// without an entry simply gets no key.
bool LookUpDictionary(const std::string& path, const std::set<std::string>& words,
                      std::map<std::string, std::vector<Pronunciation>>& found) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string word = line.substr(0, space);
    const std::size_t paren = word.find('(');
    // Cuts the alternative's number, so "word(2)" is looked up and stored as "word" and its
    // reading joins the others of that word.
    if (paren != std::string::npos) word.resize(paren);
    if (words.count(word) == 0) continue;
    std::istringstream phones(line.substr(space + 1));
    Pronunciation p;
    for (std::string phone; phones >> phone;) {
      // Stress digits belong to other dictionaries of the same phone set.
      while (!phone.empty() && phone.back() >= '0' && phone.back() <= '9') phone.pop_back();
      p.push_back(phone);
    }
    if (!p.empty()) found[word].push_back(std::move(p));
  }
  return true;
}

// A later line for the same phone replaces the earlier one, and lines with fewer than two fields
// after the comment is cut are skipped. Entries already in the map stay unless the file names them
// again.
bool ReadPhonemap(const std::string& path, std::map<std::string, std::string>& phoneToShape) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream fields(line);
    std::string phone;
    std::string shape;
    if (fields >> phone >> shape) phoneToShape[phone] = shape;
  }
  return true;
}

std::string OptionalPhoneOf(const std::string& phone) {
  // At least one character must stand between the brackets, so "[]" counts as no optional phone.
  // "[SIL]" has 5 characters and yields the 3 from index 1.
  if (phone.size() < 3 || phone.front() != '[' || phone.back() != ']') return {};
  return phone.substr(1, phone.size() - 2);
}

namespace {

// A grammar phone as a model phone: the brackets of an optional phone dropped, the first of
// its alternatives.
std::string FirstChoiceOf(const std::string& phone) {
  const std::string optional = OptionalPhoneOf(phone);
  const std::string& choices = optional.empty() ? phone : optional;
  return choices.substr(0, choices.find('|'));
}

}  // namespace

void GrammarWordsOfIpa(const std::vector<IpaClause>& clauses, const std::string& language,
                       bool glides, std::vector<GrammarWord>& words,
                       std::vector<std::string>& unknown, bool& glided) {
  for (std::size_t c = 0; c < clauses.size(); ++c) {
    for (std::size_t w = 0; w < clauses[c].size(); ++w) {
      GrammarWord word;
      // The first word of every clause but the first follows a clause break.
      word.pauseBefore = c > 0 && w == 0;
      Pronunciation p;
      std::vector<std::string> shapes;
      std::string spelled;
      bool ok = true;
      // The glide of a consonant before it, to key this phone's shape if it is a vowel.
      std::size_t glideShape = 0;
      bool glideBefore = false;
      for (const std::string& ipa : clauses[c][w]) {
        spelled += ipa;
        IpaPhone phone;
        if (!LookUpIpa(ipa, phone, language)) {
          // The word is lost, but the loop goes on so that its spelling for `unknown` is complete.
          ok = false;
          continue;
        }
        // DropPalatalGlide reports nothing, so a glide is recognised by the phone list getting
        // shorter. When glides are wanted, a second lookup restores the full phone; `glided` is
        // only ever raised, so it can gather over several calls.
        const std::size_t withGlide = phone.modelPhones.size();
        DropPalatalGlide(ipa, phone);
        if (phone.modelPhones.size() < withGlide) {
          if (glides) LookUpIpa(ipa, phone, language);
          glided = glided || glides;
        }
        if (phone.modelPhones.empty()) continue;
        // Brackets go only around a phone that maps to a single model phone, since each bracket
        // makes just one phone optional, not a whole sequence.
        if (phone.modelPhones.size() == 1 && MayBeLeftOut(ipa, language)) {
          phone.modelPhones[0] = "[" + phone.modelPhones[0] + "]";
        }
        // The vowel's first shape replaces the one stored for the glide just before it, so the
        // glide already shows the vowel to come. FirstChoiceOf is needed because the vowel may
        // have just been bracketed or may list alternatives, as in "[AH|IH]", which is tested as
        // AH.
        if (glideBefore && IsModelVowel(FirstChoiceOf(phone.modelPhones[0]))) {
          shapes[glideShape] = phone.shapes[0];
        }
        glideBefore = false;
        p.insert(p.end(), phone.modelPhones.begin(), phone.modelPhones.end());
        shapes.insert(shapes.end(), phone.shapes.begin(), phone.shapes.end());
        if (glides && p.back() == "Y" && GlideShowsTheVowel(ipa, language)) {
          glideBefore = true;
          // An index rather than a pointer, because the next insert may move the vector's
          // elements. It names the glide only while `shapes` has one entry for each phone in `p`.
          glideShape = shapes.size() - 1;
        }
      }
      // A word whose phones all map to nothing is reported as unknown too, as an alternative
      // without phones would match no sound.
      if (!ok || p.empty()) {
        unknown.push_back("/" + spelled + "/");
        continue;
      }
      word.spelled = "/" + spelled + "/";
      word.alternatives.push_back(std::move(p));
      word.shapes.push_back(std::move(shapes));
      words.push_back(std::move(word));
    }
  }
}

// Depth-first search with backtracking: `atWord` stands at a word boundary, `inWord` walks one
// alternative, and they call each other. Results are written on the way down and overwritten when
// another branch reaches the same phone, so the output means something only when true is returned.
bool ShapesOfPath(const std::vector<GrammarWord>& words, std::size_t first, std::size_t end,
                  const std::vector<std::string>& aligned, const std::string& restShape,
                  std::vector<std::string>& shapes, std::vector<int>* wordOf) {
  const std::size_t n = aligned.size();
  shapes.assign(n, {});
  if (wordOf != nullptr) wordOf->assign(n, -1);
  // Word boundaries known to lead nowhere: the search stays linear in the phones.
  std::set<std::pair<std::size_t, std::size_t>> deadEnds;
  std::function<bool(std::size_t, std::size_t)> atWord;
  const auto shapeOf = [&](const GrammarWord& word, std::size_t a, std::size_t j) {
    return a < word.shapes.size() && j < word.shapes[a].size() ? word.shapes[a][j] : std::string();
  };
  std::function<bool(std::size_t, std::size_t, std::size_t, std::size_t)> inWord =
      [&](std::size_t w, std::size_t a, std::size_t j, std::size_t i) {
        const Pronunciation& phones = words[w].alternatives[a];
        if (j == phones.size()) return atWord(w + 1, i);
        const std::string optional = OptionalPhoneOf(phones[j]);
        const std::string& needed = optional.empty() ? phones[j] : optional;
        // Hearing a phone is tried before leaving it out, so an optional phone claims its match if
        // the rest still fits. A required phone that does not match ends this alternative.
        if (i < n && IsOneOfPhones(needed, aligned[i])) {
          shapes[i] = shapeOf(words[w], a, j);
          if (wordOf != nullptr) (*wordOf)[i] = static_cast<int>(w);
          if (inWord(w, a, j + 1, i + 1)) return true;
        }
        return !optional.empty() && inWord(w, a, j + 1, i);
      };
  atWord = [&](std::size_t w, std::size_t i) {
    if (deadEnds.count({w, i}) != 0) return false;
    // After the last word only silences may remain; with no phones left the loop does not run and
    // the path is complete.
    if (w == end) {
      bool silent = true;
      for (std::size_t k = i; k < n && silent; ++k) {
        silent = aligned[k] == "SIL";
        shapes[k] = restShape;
      }
      if (silent) return true;
    } else {
      for (std::size_t a = 0; a < words[w].alternatives.size(); ++a) {
        if (inWord(w, a, 0, i)) return true;
      }
      if (words[w].optional && atWord(w + 1, i)) return true;
    }
    // Tried last, after the word's own phones and skipping the word. The word index stays put
    // while one silence is consumed, so several silences in a row are accepted.
    if (i < n && aligned[i] == "SIL") {
      shapes[i] = restShape;
      if (atWord(w, i + 1)) return true;
    }
    deadEnds.insert({w, i});
    return false;
  };
  // The range is checked before any word is indexed. An empty range succeeds when the aligned
  // phones are all silences or there are none.
  return first <= end && end <= words.size() && atWord(first, 0);
}

std::vector<int> SyllableWeights(const std::vector<Pronunciation>& alternatives, int fullWeight,
                                 const Pronunciation& accent) {
  std::vector<int> vowels;
  for (const Pronunciation& p : alternatives) {
    vowels.push_back(static_cast<int>(std::count_if(p.begin(), p.end(), IsModelVowel)));
  }
  // No two neighbours differing means all counts are equal, so weights would favour nothing.
  if (vowels.empty() ||
      std::adjacent_find(vowels.begin(), vowels.end(), std::not_equal_to<>()) == vowels.end()) {
    return {};
  }
  const int most = *std::max_element(vowels.begin(), vowels.end());
  std::vector<int> weights;
  for (std::size_t a = 0; a < vowels.size(); ++a) {
    // With vowel counts 3, 2, 3 and a full weight of 5 the result is 5, 1, 5; if the second
    // reading equals the accent's phone for phone, it is 5, 5, 5.
    const bool full = vowels[a] == most || (!accent.empty() && alternatives[a] == accent);
    weights.push_back(full ? fullWeight : 1);
  }
  return weights;
}

// For "the" with DH AH and DH IY, only DH AH is kept. False also comes back when all readings are
// weak already, since nothing would change. `weak` is overwritten as soon as the spelling matches,
// even if the result is false.
bool WeakReadingsOnly(const GrammarWord& word, GrammarWord& weak) {
  if (word.spelled != "a" && word.spelled != "the") return false;
  weak = word;
  weak.alternatives.clear();
  weak.weights.clear();
  weak.shapes.clear();
  for (std::size_t i = 0; i < word.alternatives.size(); ++i) {
    const Pronunciation& a = word.alternatives[i];
    bool reduced = false;
    bool full = false;
    for (const std::string& phone : a) {
      if (!IsModelVowel(phone)) continue;
      (phone == "AH" ? reduced : full) = true;
    }
    if (!reduced || full) continue;
    weak.alternatives.push_back(a);
    // Weights and shapes may be shorter than the alternatives or empty, and then stay so;
    // otherwise they are filtered by the same index to remain parallel.
    if (i < word.weights.size()) weak.weights.push_back(word.weights[i]);
    if (i < word.shapes.size()) weak.shapes.push_back(word.shapes[i]);
  }
  return !weak.alternatives.empty() && weak.alternatives.size() < word.alternatives.size();
}

bool LinksToNextVowel(const std::string& spelled, const std::vector<Pronunciation>& next) {
  const bool finalR =
      spelled.size() > 1 &&
      (spelled.back() == 'r' || (spelled.back() == 'e' && spelled[spelled.size() - 2] == 'r'));
  // Every reading of the next word must begin with a vowel. No readings, or an empty one, gives no
  // link, as the vowel is then not certain.
  if (!finalR || next.empty()) return false;
  for (const Pronunciation& p : next) {
    if (p.empty() || !IsModelVowel(p.front())) return false;
  }
  return true;
}

std::vector<Pronunciation> WithLinkingR(const std::string& spelled,
                                        const std::vector<Pronunciation>& alternatives,
                                        const std::vector<Pronunciation>& next) {
  if (!LinksToNextVowel(spelled, next)) return alternatives;
  std::vector<Pronunciation> out = alternatives;
  for (const Pronunciation& p : alternatives) {
    if (p.empty() || !IsModelVowel(p.back())) continue;
    Pronunciation linked = p;
    linked.push_back("R");
    // A reading the list already has is not added twice: M AO beside M AO R gains nothing, while M
    // AO alone becomes M AO and M AO R. The original readings keep their positions.
    if (std::find(out.begin(), out.end(), linked) == out.end()) out.push_back(linked);
  }
  return out;
}

// For M AO and M AO R with no weights and a linked weight of 4, the result is 1, 4.
std::vector<int> LinkedReadingWeights(const std::vector<Pronunciation>& alternatives,
                                      std::vector<int> weights, int linkedWeight) {
  const auto endsInR = [](const Pronunciation& p) { return !p.empty() && p.back() == "R"; };
  const auto linked = std::count_if(alternatives.begin(), alternatives.end(), endsInR);
  if (linked == 0 || linked == static_cast<std::ptrdiff_t>(alternatives.size())) return weights;
  if (weights.size() != alternatives.size()) weights.assign(alternatives.size(), 1);
  for (std::size_t a = 0; a < alternatives.size(); ++a) {
    if (endsInR(alternatives[a])) weights[a] *= linkedWeight;
  }
  return weights;
}

bool StartsWithConsonant(const std::vector<Pronunciation>& alternatives) {
  // The emptiness test matters because all_of is true for an empty list. SIL is excluded by name,
  // since it is no vowel and would otherwise pass as a consonant.
  return !alternatives.empty() &&
         std::all_of(alternatives.begin(), alternatives.end(), [](const Pronunciation& p) {
           return !p.empty() && !IsModelVowel(p.front()) && p.front() != "SIL";
         });
}

bool IsSpelledPastTense(const std::string& spelled) {
  // The length test keeps short words such as "red" and "bed" out.
  return spelled.size() > 3 && spelled.compare(spelled.size() - 2, 2, "ed") == 0;
}

void WithDroppedFinalStops(std::vector<Pronunciation>& alternatives, std::vector<int>& weights,
                           int keptWeight) {
  // After r the stop stays ("heart", "word"); after its own kind there is no cluster.
  const auto drops = [](const Pronunciation& p) {
    if (p.size() < 3 || (p.back() != "T" && p.back() != "D")) return false;
    const std::string& before = p[p.size() - 2];
    return !IsModelVowel(before) && before != "R" && before != "T" && before != "D";
  };
  if (std::none_of(alternatives.begin(), alternatives.end(), drops)) return;
  if (weights.size() != alternatives.size()) weights.assign(alternatives.size(), 1);
  // The count is fixed before the loop, so readings appended below are not examined themselves.
  const std::size_t read = alternatives.size();
  for (std::size_t a = 0; a < read; ++a) {
    if (!drops(alternatives[a])) continue;
    Pronunciation dropped(alternatives[a].begin(), alternatives[a].end() - 1);
    const int source = weights[a];
    // L AE S T with weight 1 and a kept weight of 3 ends at 3, and the added L AE S gets the
    // source's 1. The product is formed in a wider type and capped, so it cannot overflow an int.
    // A shortened reading already listed keeps its own weight.
    const long long kept = static_cast<long long>(source) * keptWeight;
    weights[a] = static_cast<int>(std::min<long long>(kept, std::numeric_limits<int>::max()));
    if (std::find(alternatives.begin(), alternatives.end(), dropped) == alternatives.end()) {
      alternatives.push_back(std::move(dropped));
      weights.push_back(source);
    }
  }
}

bool IsNonRhoticAccent(const std::string& language) {
  return language == "en-gb" || language == "en-gb-x-rp" || language == "en-gb-x-gbcwmd";
}

std::vector<int> NonRhoticWeights(const std::vector<Pronunciation>& alternatives,
                                  std::vector<int> weights, bool linked, int weight) {
  std::vector<int> unsaid;
  for (const Pronunciation& p : alternatives) {
    int n = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
      // An R inside the word counts when no vowel follows it; a final R has no next phone here, so
      // `linked` decides. Unlinked, M AO R and M AO count 1 and 0, and a weight of 3 gives 1, 3;
      // linked, both count 0 and the weights stay as they are.
      if (p[k] == "R" && (k + 1 < p.size() ? !IsModelVowel(p[k + 1]) : !linked)) ++n;
    }
    unsaid.push_back(n);
  }
  if (unsaid.empty()) return weights;
  const int fewest = *std::min_element(unsaid.begin(), unsaid.end());
  if (fewest == *std::max_element(unsaid.begin(), unsaid.end())) return weights;
  if (weights.size() != alternatives.size()) weights.assign(alternatives.size(), 1);
  for (std::size_t a = 0; a < alternatives.size(); ++a) {
    if (unsaid[a] == fewest) weights[a] *= weight;
  }
  return weights;
}

bool AccentReadingOfIpa(const IpaWord& ipa, AccentReading& reading) {
  reading = {};
  for (const std::string& phone : ipa) {
    IpaPhone found;
    if (!LookUpIpa(phone, found)) {
      // Clears the phones gathered so far, so a failure never leaves half a reading behind.
      reading = {};
      return false;
    }
    reading.phones.insert(reading.phones.end(), found.modelPhones.begin(), found.modelPhones.end());
    reading.shapes.insert(reading.shapes.end(), found.shapes.begin(), found.shapes.end());
  }
  return true;
}

namespace {

// Vowels and consonants in order: "V C C V" for "on the".
std::vector<bool> VowelPattern(const Pronunciation& phones) {
  std::vector<bool> pattern;
  for (const std::string& phone : phones) pattern.push_back(IsModelVowel(phone));
  return pattern;
}

// The words espeak-ng reads as one, at most.
constexpr std::size_t kMostJoinedWords = 3;

}  // namespace

std::vector<AccentReading> ReadingsInContext(const std::vector<AccentReading>& spoken,
                                             const std::vector<AccentReading>& alone) {
  std::vector<AccentReading> out(alone.size());
  // With equal counts the words are paired by position, without comparing their phones.
  if (spoken.size() == alone.size()) {
    for (std::size_t i = 0; i < alone.size(); ++i) out[i] = spoken[i];
    return out;
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < alone.size() && j < spoken.size()) {
    const std::vector<bool> pattern = VowelPattern(spoken[j].phones);
    std::size_t joined = 1;
    for (std::size_t n = 2; n <= kMostJoinedWords && i + n <= alone.size(); ++n) {
      std::vector<bool> together;
      for (std::size_t k = i; k < i + n; ++k) {
        const std::vector<bool> own = VowelPattern(alone[k].phones);
        together.insert(together.end(), own.begin(), own.end());
      }
      // "on" is V C and "the" is C V, so a spoken V C C V is taken as both. A spoken word whose
      // pattern already fits the first word alone is never split.
      if (together == pattern && pattern != VowelPattern(alone[i].phones)) {
        joined = n;
        break;
      }
    }
    std::size_t at = 0;
    for (std::size_t k = i; k < i + joined; ++k) {
      // A single word takes all spoken phones, even if their number differs from its reading
      // alone. Joined words take their own lengths, which add up to the spoken length because the
      // patterns were equal, so the ranges stay within it.
      const std::size_t length = joined == 1 ? spoken[j].phones.size() : alone[k].phones.size();
      const auto from = static_cast<std::ptrdiff_t>(at);
      const auto to = static_cast<std::ptrdiff_t>(at + length);
      out[k].phones.assign(spoken[j].phones.begin() + from, spoken[j].phones.begin() + to);
      if (spoken[j].shapes.size() == spoken[j].phones.size()) {
        out[k].shapes.assign(spoken[j].shapes.begin() + from, spoken[j].shapes.begin() + to);
      }
      at += length;
    }
    i += joined;
    ++j;
  }
  // The sentence read more or fewer words than there are: none of it can be trusted.
  if (i != alone.size() || j != spoken.size()) return std::vector<AccentReading>(alone.size());
  return out;
}

std::vector<std::string> AccentVowelShapes(const Pronunciation& dictionary,
                                           const AccentReading& accent) {
  if (accent.shapes.size() != accent.phones.size()) return {};
  // Each vowel's shape; with `glides`, a vowel gliding into the next (West Midlands [ʌʊ] for
  // the dictionary's OW) one vowel of both shapes.
  const auto vowelShapes = [&](bool glides) {
    std::vector<std::string> out;
    bool after = false;
    for (std::size_t i = 0; i < accent.phones.size(); ++i) {
      const bool vowel = IsModelVowel(accent.phones[i]);
      // `after` is set only once a vowel has been stored, so `out` has a last element here. Equal
      // shapes are not repeated, as there would be no movement to show.
      if (vowel && glides && after) {
        if (out.back() != accent.shapes[i]) out.back() += kShapeGlide + accent.shapes[i];
      } else if (vowel) {
        out.push_back(accent.shapes[i]);
      }
      after = vowel;
    }
    return out;
  };
  const std::size_t vowels =
      static_cast<std::size_t>(std::count_if(dictionary.begin(), dictionary.end(), IsModelVowel));
  std::vector<std::string> ownShapes = vowelShapes(false);
  // Merging is tried only when the plain count differs, so neighbouring vowels that the dictionary
  // also counts separately stay separate. For G OW against two accent vowels AI and U, the plain
  // count is 2, the merged one 1, and the result is an empty name and "AI+U".
  if (ownShapes.size() != vowels) ownShapes = vowelShapes(true);
  if (ownShapes.size() != vowels) return {};
  std::vector<std::string> shapes;
  std::size_t vowel = 0;
  for (const std::string& phone : dictionary) {
    shapes.push_back(IsModelVowel(phone) ? ownShapes[vowel++] : std::string());
  }
  return shapes;
}

std::vector<std::string> ShapesOfGlide(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = name.find(kShapeGlide); at != std::string::npos;
       at = name.find(kShapeGlide, from)) {
    parts.push_back(name.substr(from, at - from));
    from = at + 1;
  }
  // The rest after the last separator, or the whole name if there was none, so the result has at
  // least one element.
  parts.push_back(name.substr(from));
  return parts;
}

}  // namespace lipsync
