#include "ipaTables.h"

#include <cstring>

#include "EspeakPhonemizer.h"

namespace lipsync {

namespace {

struct Entry {
  const char* ipa;
  const char* modelPhones;  // space-separated; "R|HH": either
  const char* shapes;       // space-separated, one per model phone
};

// Each phone keys its own shape, not the shape of the English phone it is aligned as: a front
// rounded vowel aligns as an English vowel but shows rounded lips.
constexpr Entry kTable[] = {
    // Vowels.
    {"i", "IY", "E"},
    {"ɪ", "IH", "E"},
    {"e", "EY", "E"},
    {"ɛ", "EH", "E"},
    {"æ", "AE", "AI"},
    // An open [a] aligned as the English AE leaves some Spanish and Italian clips unaligned.
    {"a", "AA", "AI"},
    {"ɑ", "AA", "AI"},
    {"ɐ", "AH", "AI"},
    {"ɒ", "AO", "O"},
    {"ɔ", "AO", "O"},
    {"o", "OW", "O"},
    {"ʊ", "UH", "U"},
    {"u", "UW", "U"},
    {"ʌ", "AH", "AI"},
    {"ə", "AH", "AI"},
    {"ɜ", "ER", "E"},
    {"ɚ", "ER", "E"},
    {"ɝ", "ER", "E"},
    {"y", "UW", "U"},
    {"ʏ", "UH", "U"},
    {"ø", "ER", "O"},
    {"œ", "ER", "O"},
    {"ɵ", "UH", "O"},
    {"ɨ", "IH", "E"},
    {"ɯ", "UW", "U"},
    {"ʉ", "UW", "U"},
    {"ɤ", "AH", "AI"},
    {"ɘ", "AH", "E"},
    {"ɞ", "ER", "O"},
    {"ᵻ", "IH", "E"},
    // Diphthongs espeak-ng writes as one phone.
    {"aɪ", "AY", "AI"},
    {"aʊ", "AW", "AI"},
    {"eɪ", "EY", "E"},
    {"oʊ", "OW", "O"},
    {"əʊ", "OW", "O"},
    {"ɔɪ", "OY", "O"},
    {"eə", "EH", "E"},
    {"ɛə", "EH", "E"},
    {"iə", "IY AH", "E AI"},
    {"ɪə", "IH AH", "E AI"},
    {"ʊə", "UH AH", "U AI"},
    {"aɪə", "AY AH", "AI AI"},
    {"aʊə", "AW AH", "AI AI"},
    // Plosives and affricates.
    {"p", "P", "MBP"},
    {"b", "B", "MBP"},
    {"t", "T", "etc"},
    {"d", "D", "etc"},
    {"k", "K", "etc"},
    {"ɡ", "G", "etc"},
    {"g", "G", "etc"},
    {"c", "K", "etc"},
    {"ɟ", "G", "etc"},
    {"q", "K", "etc"},
    {"ʔ", "T", "etc"},
    {"tʃ", "CH", "etc"},
    {"dʒ", "JH", "etc"},
    {"ts", "T S", "etc etc"},
    {"dz", "D Z", "etc etc"},
    {"pf", "P F", "MBP FV"},
    {"tɕ", "CH", "etc"},
    {"dʑ", "JH", "etc"},
    {"tʂ", "CH", "etc"},
    {"ʈ", "T", "etc"},
    {"ɖ", "D", "etc"},
    // Nasals.
    {"m", "M", "MBP"},
    {"n", "N", "etc"},
    {"ŋ", "NG", "etc"},
    {"ɲ", "N Y", "etc etc"},
    {"ɱ", "M", "MBP"},
    {"ɴ", "NG", "etc"},
    {"ɳ", "N", "etc"},
    // Fricatives.
    {"f", "F", "FV"},
    {"v", "V", "FV"},
    {"θ", "TH", "etc"},
    {"ð", "DH", "etc"},
    {"s", "S", "etc"},
    {"z", "Z", "etc"},
    {"ʃ", "SH", "etc"},
    {"ʒ", "ZH", "etc"},
    {"ç", "HH", "etc"},
    {"x", "HH", "etc"},
    {"χ", "HH", "etc"},
    {"h", "HH", "etc"},
    {"ɦ", "HH", "etc"},
    {"ɣ", "G", "etc"},

    // The uvular r: the model's R finds it better than G, made at nearly the same place.
    {"ʁ", "R", "etc"},
    {"ɕ", "SH", "etc"},
    {"ʑ", "ZH", "etc"},
    {"ʂ", "SH", "etc"},
    {"ʐ", "ZH", "etc"},
    {"ħ", "HH", "etc"},
    {"ʕ", "HH", "etc"},
    // Spanish b/d/g between vowels: the lips still nearly close for [β].
    {"β", "B", "MBP"},
    {"ɸ", "F", "FV"},
    // Approximants, trills, taps, laterals.
    {"j", "Y", "etc"},
    {"ʝ", "Y", "etc"},
    {"w", "W", "WQ"},
    {"ʍ", "W", "WQ"},
    {"ɥ", "W", "WQ"},
    {"ʋ", "V", "FV"},
    {"ɹ", "R", "etc"},
    // A tap is a brief tongue-tip closure: nearer the model's flap (D) than its R.
    {"r", "D", "etc"},
    {"ɾ", "D", "etc"},
    {"ʀ", "R", "etc"},
    {"ɽ", "R", "etc"},
    {"l", "L", "L"},
    {"ɫ", "L", "L"},
    {"ɭ", "L", "L"},
    {"ʟ", "L", "L"},
    // Most Spanish speakers say [ʎ] as [ʝ] (yeísmo): its start heard as L or as Y.
    {"ʎ", "L|Y Y", "L etc"},
    {"ɬ", "L", "L"},
    {"ɮ", "L", "L"},
};

// Where espeak-ng's IPA for a language means another sound: its Russian "y" is ы, the
// unrounded close central vowel, not the front rounded [y] of German and French. A language
// names its voices too: "fr" is fr-fr and fr-be.
struct LanguageEntry {
  const char* language;
  Entry entry;
};
constexpr LanguageEntry kLanguageTable[] = {
    // French [ʁ] is voiced between vowels and voiceless beside voiceless consonants and at
    // phrase ends: the model's R or its HH, whichever fits the occurrence.
    {"fr", {"ʁ", "R|HH", "etc"}},
    // French [y] is a front vowel: the model's front IH finds it better than its back UW.
    {"fr", {"y", "IH", "U"}},
    // The French schwa is rounded, and its nasal [ɔ̃] close, its [ɑ̃] back and rounded.
    {"fr", {"ə", "UH", "AI"}},
    {"fr", {"ɔ̃", "OW", "O"}},
    {"fr", {"ɑ̃", "AO", "AI"}},
    // espeak-ng's Brazilian Portuguese writes its unstressed final [ɪ] ("de", "parque") as
    // "y": a front vowel, IH or IY as each occurrence fits.
    {"pt", {"y", "IH|IY", "U"}},
    // and its unstressed final [ɐ] ("menina") as "æ": the model's AH, not its open AE.
    {"pt", {"æ", "AH", "AI"}},
    // espeak-ng's German schwa is short and fronted, nearer EH than the model's AH.
    {"de", {"ə", "EH", "AI"}},
    // What espeak-ng's German writes [ɾ] is an r after a vowel or in a cluster, spoken as the
    // vowel-like r rather than a tap: the model's R.
    {"de", {"ɾ", "R", "etc"}},
    // Its Russian [e] mostly follows a palatal glide, which the model's EY begins much like.
    {"ru", {"e", "EH", "E"}},
    {"ru", {"y", "IH", "E"}},
    // Its Russian trill: a first tap, heard as the model's flap or as its R, then the R.
    {"ru", {"r", "D|R R", "etc etc"}},
    {"ru", {"yː", "IH", "E"}},
    // espeak-ng's Russian speaks these palatalised consonants as the plain consonant and a
    // palatal glide with an event of its own (keyed like [j]); its [tʲ] and [dʲ] have no such
    // event, but their release glides too, so the glide is aligned apart with their shape.
    {"ru", {"ʲ", "Y", "etc"}},
    // A soft consonant at a word's end ("дверь") releases through a non-syllabic [ɪ], which
    // espeak-ng writes "ɪ^": the same palatal glide.
    {"ru", {"ɪ^", "Y", "etc"}},
    {"ru", {"dʲ", "D Y", "etc etc"}},
    {"ru", {"tʲ", "T Y", "etc etc"}},
    {"ru", {"pʲ", "P Y", "MBP etc"}},
    {"ru", {"bʲ", "B Y", "MBP etc"}},
    {"ru", {"fʲ", "F Y", "FV etc"}},
    {"ru", {"vʲ", "V Y", "FV etc"}},
    {"ru", {"nʲ", "N Y", "etc etc"}},
    {"ru", {"lʲ", "L Y", "L etc"}},
    {"ru", {"ɭʲ", "L Y", "L etc"}},
    {"ru", {"rʲ", "R Y", "etc etc"}},
    {"ru", {"kʲ", "K Y", "etc etc"}},
    {"ru", {"ɡʲ", "G Y", "etc etc"}},
};

// Length, nasal, palatal, syllabic, non-syllabic, aspiration, labial, rhotic, dental,
// voiceless, retracted, raised marks; the quote espeak-ng writes in some Russian vowels.
constexpr const char* kMarks[] = {"ː",  "ˑ",      "\u0303", "ʲ",      "\u0329", "\u032F", "ʰ",
                                  "ʷ",  "˞",      "\u032A", "\u0325", "\u031E", "\u031D", "ˤ",
                                  "\"", "\u0361", ":",      "-",      "ˈ",      "ˌ"};

// For every language but English (not for readings asked with no language either): [o] is a
// pure vowel, which the model's steady AO finds better than its OW, gliding to [ʊ] as English
// [o] does; [r] is a trill of two or three taps, longer than one flap (English voices write it
// for a single tap).
constexpr Entry kOtherLanguages[] = {
    {"o", "AO", "O"},
    {"r", "D D", "etc etc"},
};

bool SpeaksLanguage(const std::string& voice, const char* language) {
  const std::size_t n = std::strlen(language);
  return voice.compare(0, n, language) == 0 && (voice.size() == n || voice[n] == '-');
}

const Entry* FindWhole(const std::string& ipa, const std::string& language) {
  for (const LanguageEntry& l : kLanguageTable) {
    if (SpeaksLanguage(language, l.language) && ipa == l.entry.ipa) return &l.entry;
  }
  if (!language.empty() && !SpeaksLanguage(language, "en")) {
    for (const Entry& e : kOtherLanguages) {
      if (ipa == e.ipa) return &e;
    }
  }
  for (const Entry& e : kTable) {
    if (ipa == e.ipa) return &e;
  }
  return nullptr;
}

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> out;
  std::string word;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == 0) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*p == 0) break;
    } else {
      word += *p;
    }
  }
  return out;
}

void Append(const Entry& e, IpaPhone& out) {
  for (auto& p : Words(e.modelPhones)) out.modelPhones.push_back(p);
  for (auto& s : Words(e.shapes)) out.shapes.push_back(s);
}

}  // namespace

bool MayBeLeftOut(const std::string& ipa, const std::string& language) {
  // espeak-ng's Russian reduces these unstressed vowels to a few milliseconds, shorter than
  // the shortest phone the model can align.
  struct Reduced {
    const char* language;
    const char* vowel;
  };
  constexpr Reduced kReduced[] = {{"ru", "ʌ"}, {"ru", "ə"}, {"ru", "i"}};
  for (const Reduced& r : kReduced) {
    if (SpeaksLanguage(language, r.language) && ipa == r.vowel) return true;
  }
  return false;
}

bool GlideShowsTheVowel(const std::string& ipa, const std::string& language) {
  std::string bare = ipa;
  for (const char* stress : {"ˈ", "ˌ"}) {
    if (bare.rfind(stress, 0) == 0) bare.erase(0, std::strlen(stress));
  }
  return SpeaksLanguage(language, "ru") && (bare == "tʲ" || bare == "dʲ");
}

void DropPalatalGlide(const std::string& ipa, IpaPhone& phone) {
  if (ipa.find("ʲ") == std::string::npos || ipa == "ʲ" || phone.modelPhones.size() < 2 ||
      phone.modelPhones.back() != "Y") {
    return;
  }
  phone.modelPhones.pop_back();
  phone.shapes.pop_back();
}

bool IsOneOfPhones(const std::string& choices, const std::string& phone) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = choices.find('|', from);
    const std::size_t end = bar == std::string::npos ? choices.size() : bar;
    if (choices.compare(from, end - from, phone) == 0) return true;
    if (bar == std::string::npos) return false;
    from = bar + 1;
  }
}

std::string GrammarPhone(const std::string& choices, bool optional) {
  if (choices.find('|') == std::string::npos && !optional) return choices;
  std::string out = optional ? "[ " : "( ";
  for (const char c : choices) out += c == '|' ? std::string(" | ") : std::string(1, c);
  return out + (optional ? " ]" : " )");
}

std::string StripIpaMarks(const std::string& ipa) {
  std::string out = ipa;
  for (const char* mark : kMarks) {
    const std::size_t n = std::strlen(mark);
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark)) {
      out.erase(at, n);
    }
  }
  return out;
}

bool LookUpIpa(const std::string& stressed, IpaPhone& out, const std::string& language) {
  out = {};
  // The stress mark first, so that a stressed phone finds its own entry ("ˈɔ̃" that of [ɔ̃]).
  std::string ipa = stressed;
  for (const char* stress : {"ˈ", "ˌ"}) {
    if (ipa.rfind(stress, 0) == 0) ipa.erase(0, std::strlen(stress));
  }
  // A pause the phrasing suggests: the speaker may make it or read on.
  if (ipa == kIpaPause) {
    out.modelPhones = {"[SIL]"};
    out.shapes = {"rest"};
    return true;
  }
  if (const Entry* e = FindWhole(ipa, language)) {
    Append(*e, out);
    return true;
  }
  const std::string bare = StripIpaMarks(ipa);
  // A mark on its own (Russian palatalisation written after its consonant) is part of the
  // phone before it: no phone of its own.
  if (bare.empty()) return !ipa.empty();
  // Longest known prefix first, so "tʃa" reads as tʃ a and not t ʃ a.
  std::size_t at = 0;
  while (at < bare.size()) {
    const Entry* best = nullptr;
    std::size_t bestLength = 0;
    for (std::size_t n = bare.size() - at; n > 0; --n) {
      if (const Entry* e = FindWhole(bare.substr(at, n), language)) {
        best = e;
        bestLength = n;
        break;
      }
    }
    if (best == nullptr) {
      out = {};
      return false;
    }
    Append(*best, out);
    at += bestLength;
  }
  return true;
}

}  // namespace lipsync
