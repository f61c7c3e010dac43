#include <gtest/gtest.h>

#include <cmath>

#include "AutoKey.h"
#include "EspeakPhonemizer.h"
#include "Resampler.h"
#include "ipaTables.h"
#include "keyTiming.h"
#include "pronunciation.h"
#include "testFiles.h"
#include "textWords.h"
#include "utterances.h"

using namespace lipsync;

namespace {

// Shapes of the shipped table: rest AI E O U FV L MBP WQ etc.
constexpr int kRest = 0, kAI = 1, kE = 2, kO = 3, kFV = 5, kMBP = 7, kEtc = 9;

ShapeRoles Roles() {
  ShapeRoles roles;
  roles.rest = kRest;
  roles.closure.assign(10, false);
  roles.closure[kMBP] = roles.closure[kFV] = true;
  return roles;
}

std::vector<double> Bounds(int frames, double fps) {
  std::vector<double> b;
  for (int k = 0; k <= frames; ++k) b.push_back(k / fps);
  return b;
}

}  // namespace

TEST(TextWords, NumbersAreSpoken) {
  struct Case {
    const char* token;
    const char* spoken;
  };
  const Case cases[] = {
      {"0", "zero"},
      {"42", "forty two"},
      {"100", "one hundred"},
      {"1,000", "one thousand"},
      {"2024", "two thousand twenty four"},
      {"1984", "nineteen eighty four"},
      {"1905", "nineteen oh five"},
      {"1990s", "nineteen nineties"},
      {"3.5", "three point five"},
      {"21st", "twenty first"},
      {"12th", "twelfth"},
      {"1000001", "one million one"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpellNumberToken(c.token), c.spoken) << c.token;
}

TEST(TextWords, PunctuationMarksAPauseBeforeTheNextWord) {
  const std::vector<TextWord> words = SplitWords("Hello, World! Don't 2 go; 50% & \"more\"");
  std::vector<std::string> spelled;
  std::vector<bool> pauses;
  for (const TextWord& w : words) {
    spelled.push_back(w.word);
    pauses.push_back(w.pauseBefore);
  }
  EXPECT_EQ(spelled, (std::vector<std::string>{"hello", "world", "don't", "two", "go", "fifty",
                                               "percent", "and", "more"}));
  EXPECT_EQ(pauses, (std::vector<bool>{false, true, true, false, false, true, false, false, true}));
}

TEST(TextWords, AConjunctionMayHaveAPauseBeforeIt) {
  const std::vector<TextWord> words = SplitWords("Tea and a bun, and cake but or jam. And 1998");
  std::string marked;
  for (const TextWord& w : words) marked += (w.mayPauseBefore ? "|" : " ") + w.word;
  // Not where punctuation already marks a pause, not the first word, not a number's own "and".
  EXPECT_EQ(marked, " tea|and a bun and cake|but|or jam and nineteen hundred and ninety eight");
}

TEST(TextWords, AYearMayBeReadWithHundred) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    std::vector<bool> optional;
  };
  const Case cases[] = {
      {"1998",
       {"nineteen", "hundred", "and", "ninety", "eight"},
       {false, true, true, false, false}},
      {"1905", {"nineteen", "oh", "five"}, {false, false, false}},
      {"1990s", {"nineteen", "nineties"}, {false, false}},
      {"2024", {"two", "thousand", "twenty", "four"}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> spelled;
    std::vector<bool> optional;
    for (const TextWord& w : SplitWords(c.text)) {
      spelled.push_back(w.word);
      optional.push_back(w.optional);
    }
    EXPECT_EQ(spelled, c.words) << c.text;
    EXPECT_EQ(optional, c.optional) << c.text;
  }
}

TEST(IpaTables, EveryPhoneOfTheTestedLanguagesHasAModelPhoneAndAShape) {
  struct Case {
    const char* ipa;
    std::vector<std::string> model;
    std::vector<std::string> shapes;
  };
  const Case cases[] = {
      {"a", {"AA"}, {"AI"}},   // not AE: that leaves some clips unaligned
      {"tː", {"T"}, {"etc"}},  // Italian long consonant
      {"bː", {"B"}, {"MBP"}},
      {"nʲ", {"N"}, {"etc"}},              // Russian palatalisation
      {"ja", {"Y", "AA"}, {"etc", "AI"}},  // iotated vowel split into its parts
      {"ɔ̃", {"AO"}, {"O"}},                // French nasal vowel
      {"y", {"UW"}, {"U"}},                // front rounded vowel keys rounded lips
      {"ø", {"ER"}, {"O"}},
      {"ʁ", {"R"}, {"etc"}},  // uvular r
      {"r", {"D"}, {"etc"}},  // r: a tongue-tip closure like the flap
      {"ɾ", {"D"}, {"etc"}},
      {"ˈa", {"AA"}, {"AI"}},  // a stress mark in front is no phone
      {"ɲ", {"N", "Y"}, {"etc", "etc"}},
      {"ʎ", {"L|Y", "Y"}, {"L", "etc"}},
      {"β", {"B"}, {"MBP"}},
      {"ts", {"T", "S"}, {"etc", "etc"}},
      {"oʊ", {"OW"}, {"O"}},
      {"ɒ", {"AO"}, {"O"}},
  };
  for (const Case& c : cases) {
    IpaPhone p;
    ASSERT_TRUE(LookUpIpa(c.ipa, p)) << c.ipa;
    EXPECT_EQ(p.modelPhones, c.model) << c.ipa;
    EXPECT_EQ(p.shapes, c.shapes) << c.ipa;
  }
  IpaPhone p;
  EXPECT_FALSE(LookUpIpa("ǂ", p));
  // espeak-ng's Russian "y" is the unrounded ы; elsewhere [y] is rounded.
  ASSERT_TRUE(LookUpIpa("y", p, "ru"));
  EXPECT_EQ(p.shapes, std::vector<std::string>{"E"});
  ASSERT_TRUE(LookUpIpa("y", p, "de"));
  EXPECT_EQ(p.shapes, std::vector<std::string>{"U"});
  // French [y] aligns as a front vowel, in every French voice, and still keys rounded lips.
  for (const char* french : {"fr", "fr-fr", "fr-be"}) {
    ASSERT_TRUE(LookUpIpa("y", p, french)) << french;
    EXPECT_EQ(p.modelPhones, std::vector<std::string>{"IH"}) << french;
    EXPECT_EQ(p.shapes, std::vector<std::string>{"U"}) << french;
  }
  ASSERT_TRUE(LookUpIpa("y", p, "pt-br"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"IH|IY"});
  ASSERT_TRUE(LookUpIpa("æ", p, "pt-br"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"AH"});
  EXPECT_EQ(p.shapes, std::vector<std::string>{"AI"});
  ASSERT_TRUE(LookUpIpa("y", p, "frx"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"UW"});
  // French schwa and nasal vowels; a stressed phone finds the same entry.
  struct French {
    const char* ipa;
    const char* model;
    const char* shape;
  };
  for (const French& f : {French{"ə", "UH", "AI"}, French{"ɔ̃", "OW", "O"}, French{"ˈɔ̃", "OW", "O"},
                          French{"ɑ̃", "AO", "AI"}, French{"ˌɑ̃", "AO", "AI"}, French{"ɛ̃", "EH", "E"},
                          French{"ʁ", "R|HH", "etc"}}) {
    ASSERT_TRUE(LookUpIpa(f.ipa, p, "fr-fr")) << f.ipa;
    EXPECT_EQ(p.modelPhones, std::vector<std::string>{f.model}) << f.ipa;
    EXPECT_EQ(p.shapes, std::vector<std::string>{f.shape}) << f.ipa;
  }
  ASSERT_TRUE(LookUpIpa("ɔ̃", p, "pt-br"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"AO"});
  ASSERT_TRUE(LookUpIpa("ə", p, "de"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"EH"});
  EXPECT_EQ(p.shapes, std::vector<std::string>{"AI"});
  ASSERT_TRUE(LookUpIpa("ə", p, "pt-br"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"AH"});
  // German [ɾ] is the vowel-like r; elsewhere a tap.
  ASSERT_TRUE(LookUpIpa("ɾ", p, "de"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"R"});
  EXPECT_EQ(p.shapes, std::vector<std::string>{"etc"});
  ASSERT_TRUE(LookUpIpa("ɾ", p, "es"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"D"});
  ASSERT_TRUE(LookUpIpa("ˈe", p, "ru"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"EH"});
  ASSERT_TRUE(LookUpIpa("e", p, "es"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"EY"});
  // A trill outside English is two taps.
  for (const char* trilled : {"it", "es"}) {
    ASSERT_TRUE(LookUpIpa("r", p, trilled)) << trilled;
    EXPECT_EQ(p.modelPhones, (std::vector<std::string>{"D", "D"})) << trilled;
    EXPECT_EQ(p.shapes, (std::vector<std::string>{"etc", "etc"})) << trilled;
  }
  ASSERT_TRUE(LookUpIpa("r", p, "ru"));
  EXPECT_EQ(p.modelPhones, (std::vector<std::string>{"D|R", "R"}));
  EXPECT_EQ(p.shapes, (std::vector<std::string>{"etc", "etc"}));
  ASSERT_TRUE(LookUpIpa("r", p, "en-gb-scotland"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"D"});
  // A pure [o] outside English; English (and a reading asked with no language) keeps OW.
  struct PureO {
    const char* language;
    const char* model;
  };
  for (const PureO& o : {PureO{"it", "AO"}, PureO{"pt-br", "AO"}, PureO{"ru", "AO"},
                         PureO{"en-gb-scotland", "OW"}, PureO{"en", "OW"}, PureO{"", "OW"}}) {
    ASSERT_TRUE(LookUpIpa("oː", p, o.language)) << o.language;
    EXPECT_EQ(p.modelPhones, std::vector<std::string>{o.model}) << o.language;
    EXPECT_EQ(p.shapes, std::vector<std::string>{"O"}) << o.language;
  }
  // A lone palatalisation mark belongs to the consonant before it; espeak-ng's Russian speaks
  // it as a palatal glide of its own.
  ASSERT_TRUE(LookUpIpa("ʲ", p));
  EXPECT_TRUE(p.modelPhones.empty());
  ASSERT_TRUE(LookUpIpa("ʲ", p, "ru"));
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"Y"});
  ASSERT_TRUE(LookUpIpa("ɪ^", p, "ru"));  // the glide of a soft consonant ending a word
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"Y"});
  EXPECT_EQ(p.shapes, std::vector<std::string>{"etc"});
  // Russian [pʲ] is aligned as [p] and its glide, each with its own shape.
  ASSERT_TRUE(LookUpIpa("pʲ", p, "ru"));
  EXPECT_EQ(p.modelPhones, (std::vector<std::string>{"P", "Y"}));
  EXPECT_EQ(p.shapes, (std::vector<std::string>{"MBP", "etc"}));
  // Without its glide, for a speaker who leaves it out; other phones keep theirs.
  DropPalatalGlide("pʲ", p);
  EXPECT_EQ(p.modelPhones, std::vector<std::string>{"P"});
  EXPECT_EQ(p.shapes, std::vector<std::string>{"MBP"});
  ASSERT_TRUE(LookUpIpa("ɲ", p));
  DropPalatalGlide("ɲ", p);
  EXPECT_EQ(p.modelPhones, (std::vector<std::string>{"N", "Y"}));
}

TEST(IpaTables, EveryPhoneEspeakWritesForTheTestedLanguagesIsInTheTables) {
  struct Case {
    const char* language;
    const char* text;
  };
  // Soft consonants ending words, trills, nasal and front rounded vowels, long consonants.
  const Case cases[] = {
      {"ru", "Закройте дверь. Зверь, тетрадь, царь, ночь, соль, кровь и лень."},
      {"ru", "Мальчик читает интересную книгу; дети играют в мяч."},
      {"de", "Können Sie mir bitte den Weg zum Bahnhof zeigen? Die Blumen blühen."},
      {"fr-fr", "Un bon vin blanc, une brune sœur, deux œufs et le travail du soleil."},
      // A word the language takes from English is spoken, and read, in English.
      {"fr-fr", "Un whisky pour le juge."},
      {"ru", "Я люблю Microsoft и iPhone."},
      {"es", "La señora lleva una falda verde; el perro corre hoy."},
      {"it", "Il gatto dorme sopra la sedia rossa, e la nonna cucina gli gnocchi."},
      {"pt-br", "Minha mãe faz pão; as crianças brincam no parque."},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Numbers, symbols and abbreviations, spoken as each voice speaks them.
  for (const char* language : {"ru", "de", "fr-fr", "es", "it", "pt-br"}) {
    all.push_back({language, "Am 3. Mai 2024 um 17:45, 12,50 € oder 30 % & z.B. Euro, USA, ok?"});
  }
  for (const Case& c : all) {
    std::vector<IpaClause> clauses;
    ASSERT_TRUE(PhonemizeIpa(c.language, c.text, clauses)) << c.language;
    for (const IpaClause& clause : clauses) {
      for (const IpaWord& word : clause) {
        for (const std::string& ipa : word) {
          IpaPhone p;
          EXPECT_TRUE(LookUpIpa(ipa, p, c.language)) << c.language << " " << ipa;
        }
      }
    }
  }
}

TEST(IpaTables, APhoneWithAlternativesIsAnyOfThem) {
  struct Case {
    const char* choices;
    const char* phone;
    bool oneOf;
  };
  const Case cases[] = {
      {"R|HH", "R", true}, {"R|HH", "HH", true}, {"R|HH", "H", false},     {"R|HH", "G", false},
      {"AA", "AA", true},  {"AA", "A", false},   {"AA|AH|AO", "AO", true}, {"R|HH", "R|HH", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOneOfPhones(c.choices, c.phone), c.oneOf) << c.choices << " " << c.phone;
  }
  // As the alignment grammar writes them.
  struct Written {
    const char* choices;
    bool optional;
    const char* grammar;
  };
  const Written written[] = {
      {"AA", false, "AA"},
      {"AH", true, "[ AH ]"},
      {"R|HH", false, "( R | HH )"},
      {"R|HH", true, "[ R | HH ]"},
      {"AA|AH|AO", false, "( AA | AH | AO )"},
  };
  for (const Written& w : written) {
    EXPECT_EQ(GrammarPhone(w.choices, w.optional), w.grammar) << w.choices;
  }
}

TEST(IpaTables, OnlyUnstressedReducedVowelsMayBeLeftOut) {
  struct Case {
    const char* ipa;
    const char* language;
    bool leftOut;
  };
  const Case cases[] = {
      {"ʌ", "ru", true},     {"ə", "ru", true},   {"i", "ru", true},  {"ˈi", "ru", false},
      {"ˌʌ", "ru", false},   {"ɑ", "ru", false},  {"m", "ru", false}, {"ə", "de", false},
      {"ʌ", "en-us", false}, {"i", "rux", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayBeLeftOut(c.ipa, c.language), c.leftOut) << c.ipa << " " << c.language;
  }
}

TEST(EspeakPhonemizer, PhonesKeepTheirStressInFront) {
  EXPECT_EQ(SplitIpaWord("h_ə_l_ˈoʊ"), (IpaWord{"h", "ə", "l", "ˈoʊ"}));
  EXPECT_EQ(SplitIpaWord("k_ˌœ_n_ə_n"), (IpaWord{"k", "ˌœ", "n", "ə", "n"}));
  // Empty phones (espeak-ng's short pauses) and syllable marks are no phones.
  EXPECT_EQ(SplitIpaWord("z_ˈɑ_f_t__r_a"), (IpaWord{"z", "ˈɑ", "f", "t", "r", "a"}));
  EXPECT_EQ(SplitIpaWord("m_a-"), (IpaWord{"m", "a"}));
  // An empty phone after the last: the phrasing pauses after the word; a lone separator at the
  // end is no pause.
  EXPECT_EQ(SplitIpaWord("t_ə_n__"), (IpaWord{"t", "ə", "n", kIpaPause}));
  EXPECT_EQ(SplitIpaWord("k_ˈɔ_s_t_e_t_"), (IpaWord{"k", "ˈɔ", "s", "t", "e", "t"}));
  // A word of another language: the names of the languages switched between are no phones.
  EXPECT_EQ(SplitIpaWord("(en)_w_ˈɪ_s_k_i_(fr)"), (IpaWord{"w", "ˈɪ", "s", "k", "i"}));
  EXPECT_EQ(SplitIpaWord("(en)t_ˈiː_m(de)"), (IpaWord{"t", "ˈiː", "m"}));
}

TEST(KeyTiming, EachFrameShowsTheShapeItHearsLongest) {
  // 10 fps: frame k is [k/10, (k+1)/10).
  const std::vector<TimedShape> shapes = {{0.0, 0.12, kAI}, {0.12, 0.35, kE}, {0.35, 0.5, kO}};
  EXPECT_EQ(FrameShapes(shapes, Bounds(6, 10), Roles()),
            (std::vector<int>{kAI, kE, kE, kO, kO, kRest}));
}

TEST(KeyTiming, AClosureAlwaysGetsTheFrameItTouches) {
  const std::vector<TimedShape> shapes = {{0.0, 0.13, kAI}, {0.13, 0.16, kMBP}, {0.16, 0.4, kO}};
  EXPECT_EQ(FrameShapes(shapes, Bounds(4, 10), Roles()), (std::vector<int>{kAI, kMBP, kO, kO}));
}

TEST(KeyTiming, SingleFramesAreHeldTwoFramesIntoTheLongerNeighbour) {
  struct Case {
    std::vector<int> in;
    std::vector<int> out;
  };
  const Case cases[] = {
      {{kAI, kAI, kAI, kE, kO, kO, kO, kO}, {kAI, kAI, kAI, kE, kE, kO, kO, kO}},
      {{kAI, kAI, kAI, kE, kO, kO}, {kAI, kAI, kE, kE, kO, kO}},
      {{kAI, kAI, kE, kO, kO}, {kAI, kAI, kE, kO, kO}},  // neither neighbour can spare one
      {{kMBP, kAI, kAI, kAI}, {kMBP, kMBP, kAI, kAI}},
  };
  for (const Case& c : cases) {
    std::vector<int> frames = c.in;
    HoldSingleFrames(frames);
    EXPECT_EQ(frames, c.out);
  }
}

TEST(KeyTiming, OnTwosEachExposureShowsItsLongestShapeAndKeepsClosures) {
  const std::vector<TimedShape> shapes = {
      {0.0, 0.12, kAI}, {0.12, 0.4, kE}, {0.4, 0.45, kMBP}, {0.45, 0.6, kO}};
  const std::vector<double> bounds = Bounds(6, 10);
  const std::vector<int> ones = FrameShapes(shapes, bounds, Roles());
  EXPECT_EQ(ExposeFrames(shapes, bounds, ones, 2, Roles()),
            (std::vector<int>{kAI, kAI, kE, kE, kMBP, kMBP}));
  EXPECT_EQ(ExposeFrames(shapes, bounds, ones, 3, Roles()),
            (std::vector<int>{kE, kE, kE, kMBP, kMBP, kMBP}));
}

TEST(KeyTiming, KeysAtChangesAndLeadAppliedLast) {
  const std::vector<int> frames = {kRest, kRest, kAI, kAI, kMBP, kMBP, kEtc};
  const std::vector<FrameKey> keys = KeysOfFrames(frames, 10);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1].frame, 12);
  EXPECT_EQ(keys[3].frame, 16);
  const std::vector<FrameKey> led = ApplyLead(keys, 3, 10);
  // rest at 10 and AI at 12-3 both land on 10: AI wins.
  ASSERT_EQ(led.size(), 3u);
  EXPECT_EQ(led[0].frame, 10);
  EXPECT_EQ(led[0].shape, kAI);
  EXPECT_EQ(led[1].frame, 11);
  EXPECT_EQ(led[2].frame, 13);
}

TEST(Utterances, LongRecordingsSplitInTheirQuietestStretch) {
  // 60 s at 100 Hz of loud sound with a silent gap at 20 s and at 40 s.
  std::vector<short> s(6000, 1000);
  for (int i = 1980; i < 2020; ++i) s[static_cast<std::size_t>(i)] = 0;
  for (int i = 3980; i < 4020; ++i) s[static_cast<std::size_t>(i)] = 0;
  const std::vector<SampleRange> ranges = SplitAtPauses(s, 2500, 100);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_NEAR(static_cast<double>(ranges[0].end), 2000, 25);
  EXPECT_NEAR(static_cast<double>(ranges[1].end), 4000, 25);
  EXPECT_EQ(ranges[2].end, s.size());
  for (const SampleRange& r : ranges) EXPECT_LE(r.end - r.start, 2500u);
}

TEST(Utterances, WordsAreSharedByLengthAndCutAtAPause) {
  const std::vector<double> weights(10, 1.0);
  std::vector<bool> pause(10, false);
  pause[5] = true;  // a full stop after word 6
  EXPECT_EQ(SplitWordsByShare(weights, {1.0, 1.0}, pause, 2), (std::vector<std::size_t>{6}));
  EXPECT_EQ(SplitWordsByShare(weights, {1.0, 1.0}, std::vector<bool>(10, false), 2),
            (std::vector<std::size_t>{5}));
}

TEST(Utterances, AlignedPhonesTellHowManyWordsTheUtteranceRead) {
  // "bob (hundred) ate it": bob has two readings, hundred may be left out.
  const std::vector<std::vector<Pronunciation>> words = {{{"B", "AA", "B"}, {"B", "AO", "B"}},
                                                         {{"HH", "AH", "N", "D", "R", "AH", "D"}},
                                                         {{"EY", "T"}},
                                                         {{"IH", "T"}}};
  const std::vector<bool> optional = {false, true, false, false};
  const auto phones = [](std::vector<std::string> names) {
    std::vector<AlignedPhone> out;
    for (const std::string& n : names) out.push_back({n, 0, 0});
    return out;
  };
  struct Case {
    std::vector<std::string> phones;
    int read;
  };
  const std::vector<Case> cases = {
      {{"SIL", "B", "AO", "B", "SIL", "EY", "T", "SIL"}, 3},
      {{"B", "AA", "B", "HH", "AH", "N", "D", "R", "AH", "D", "EY", "T", "IH", "T"}, 4},
      {{"B", "AA", "B"}, 2},  // the optional word read as left out
      {{"B", "AA"}, -1},
      {{"SIL"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordsRead(words, optional, phones(c.phones)), c.read) << c.phones.size();
  }
  // A phone with alternatives is read as any of them.
  const std::vector<std::vector<Pronunciation>> uvular = {{{"P", "R|HH", "AA"}}, {{"M"}}};
  EXPECT_EQ(WordsRead(uvular, {false, false}, phones({"P", "HH", "AA", "M"})), 2);
  EXPECT_EQ(WordsRead(uvular, {false, false}, phones({"P", "R", "AA"})), 1);
  EXPECT_EQ(WordsRead(uvular, {false, false}, phones({"P", "G", "AA"})), -1);
}

TEST(Utterances, SpeechIsFoundAboveTheNoiseFloor) {
  // 0.3 s of faint noise, 0.2 s of speech, 0.3 s of noise; a click too short to be speech.
  std::vector<short> s(12800);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<short>(i % 7 == 0 ? 40 : -40);
  for (std::size_t i = 4800; i < 8000; ++i) s[i] = static_cast<short>(i % 2 == 0 ? 3000 : -3000);
  for (std::size_t i = 1000; i < 1160; ++i) s[i] = 3000;
  const SpeechSpan span = FindSpeech(s, 3.0);
  EXPECT_EQ(span.first, 30u);
  EXPECT_EQ(span.end, 50u);
  EXPECT_EQ(FindSpeech(std::vector<short>(3200, 5), 3.0).end, 0u);
}

TEST(Utterances, SpeechIsFoundInMeasuredEnergies) {
  struct Case {
    std::vector<double> db;
    std::size_t first;
    std::size_t end;
  };
  const Case cases[] = {
      {{0, 0, 0, 20, 20, 20, 20, 0, 0, 0}, 3, 7},
      {{0, 0, 20, 20, 0, 0, 0, 20, 20, 20, 0}, 7, 10},  // two loud frames are a click
      {{0, 0, 2, 2, 2, 2, 0, 0, 0, 0}, 0, 0},           // under the 3 dB over the floor
      {{0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    const SpeechSpan span = FindSpeechInEnergies(c.db, 3.0);
    EXPECT_EQ(span.first, c.first);
    EXPECT_EQ(span.end, c.end);
  }
}

TEST(Utterances, SpeechEndsUnderItsLevelWhereARoomsTailStaysOverTheFloor) {
  // 0.3 s of digital silence, 0.3 s of speech, then a tail falling 1.5 dB each 10 ms.
  std::vector<short> s(16000);
  for (std::size_t i = 4800; i < 9600; ++i) s[i] = static_cast<short>(i % 2 == 0 ? 3000 : -3000);
  for (std::size_t i = 9600; i < s.size(); ++i) {
    const double gain = std::pow(10.0, -1.5 * static_cast<double>(i - 9600) / 160.0 / 20.0);
    s[i] = static_cast<short>(std::lround((i % 2 == 0 ? 3000 : -3000) * gain));
  }
  EXPECT_GT(FindSpeech(s, 3.0).end, 90u);
  const SpeechSpan span = FindSpeech(s, 3.0, 30.0);
  EXPECT_EQ(span.first, 30u);
  EXPECT_EQ(span.end, 80u);  // 30 dB down: 20 frames into the tail
}

TEST(Utterances, EdgePhonesEndWhereTheSpeechDoes) {
  struct Case {
    std::vector<AlignedPhone> in;
    int first, end;
    std::vector<AlignedPhone> out;
  };
  const std::vector<Case> cases = {
      // A stop stretched over the silence before and a vowel over the silence after.
      {{{"SIL", 0, 10}, {"T", 10, 25}, {"AA", 25, 60}, {"SIL", 60, 70}},
       20,
       50,
       {{"SIL", 0, 20}, {"T", 20, 25}, {"AA", 25, 50}, {"SIL", 50, 70}}},
      // No silence in the path: one is added.
      {{{"S", 0, 30}, {"IY", 30, 40}}, 12, 40, {{"SIL", 0, 12}, {"S", 12, 30}, {"IY", 30, 40}}},
      // Within the speech, or too short to trim: unchanged.
      {{{"SIL", 0, 20}, {"M", 20, 30}, {"SIL", 30, 40}},
       15,
       35,
       {{"SIL", 0, 20}, {"M", 20, 30}, {"SIL", 30, 40}}},
      {{{"SIL", 0, 5}, {"HH", 5, 8}, {"AA", 8, 30}},
       7,
       30,
       {{"SIL", 0, 5}, {"HH", 5, 8}, {"AA", 8, 30}}},
  };
  for (const Case& c : cases) {
    std::vector<AlignedPhone> phones = c.in;
    TrimToSpeech(phones, c.first, c.end);
    ASSERT_EQ(phones.size(), c.out.size());
    for (std::size_t i = 0; i < phones.size(); ++i) {
      EXPECT_EQ(phones[i].phone, c.out[i].phone);
      EXPECT_EQ(phones[i].start, c.out[i].start) << i;
      EXPECT_EQ(phones[i].end, c.out[i].end) << i;
    }
  }
}

struct PhoneCase {
  std::vector<AlignedPhone> in;
  std::vector<AlignedPhone> out;
};

void ExpectPhones(const std::vector<AlignedPhone>& phones, const std::vector<AlignedPhone>& out,
                  std::size_t c) {
  ASSERT_EQ(phones.size(), out.size()) << "case " << c;
  for (std::size_t i = 0; i < phones.size(); ++i) {
    EXPECT_EQ(phones[i].phone, out[i].phone) << "case " << c;
    EXPECT_EQ(phones[i].start, out[i].start) << "case " << c << " phone " << i;
    EXPECT_EQ(phones[i].end, out[i].end) << "case " << c << " phone " << i;
  }
}

// Loudness in 10 ms frames: each span (its end frame, its level in dB) after the one before.
std::vector<double> Levels(std::initializer_list<std::pair<int, double>> spans) {
  std::vector<double> db;
  for (const auto& [end, level] : spans) db.resize(static_cast<std::size_t>(end), level);
  return db;
}

TEST(Utterances, ShortClosuresInsideSpeechStartEarlier) {
  const std::vector<PhoneCase> cases = {
      // A P and a V of three frames take two from the vowel before.
      {{{"AA", 0, 10}, {"P", 10, 13}, {"AH", 13, 20}, {"V", 20, 23}},
       {{"AA", 0, 8}, {"P", 8, 13}, {"AH", 13, 18}, {"V", 18, 23}}},
      // The phone before keeps three frames.
      {{{"AH", 0, 4}, {"M", 4, 7}}, {{"AH", 0, 3}, {"M", 3, 7}}},
      // Long enough, not a closure, or after a pause: unchanged.
      {{{"AA", 0, 10}, {"B", 10, 15}, {"T", 15, 18}, {"SIL", 18, 30}, {"M", 30, 33}},
       {{"AA", 0, 10}, {"B", 10, 15}, {"T", 15, 18}, {"SIL", 18, 30}, {"M", 30, 33}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    LengthenShortClosures(phones, 5, 3);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, LipsStayShutSixtyMillisecondsInsideSpeech) {
  const std::vector<PhoneCase> cases = {
      // An M of four frames takes two from the vowel after; a B of three only as many as the
      // vowel after can give.
      {{{"AA", 0, 10}, {"M", 10, 14}, {"AH", 14, 25}, {"B", 25, 28}, {"IY", 28, 32}},
       {{"AA", 0, 10}, {"M", 10, 16}, {"AH", 16, 25}, {"B", 25, 29}, {"IY", 29, 32}}},
      // Beside a pause, long enough, or F and V: unchanged.
      {{{"SIL", 0, 10}, {"P", 10, 13}, {"AA", 13, 20}, {"P", 20, 23}, {"SIL", 23, 30}},
       {{"SIL", 0, 10}, {"P", 10, 13}, {"AA", 13, 20}, {"P", 20, 23}, {"SIL", 23, 30}}},
      {{{"AA", 0, 10}, {"M", 10, 16}, {"F", 16, 19}, {"AA", 19, 30}},
       {{"AA", 0, 10}, {"M", 10, 16}, {"F", 16, 19}, {"AA", 19, 30}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    HoldLipsShut(phones, 6, 3);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, ObstruentsBeforeAPauseKeepTheirRelease) {
  const std::vector<PhoneCase> cases = {
      // "lamp," : the P ends 100 ms after its start, the silence gives the frames.
      {{{"M", 0, 5}, {"P", 5, 8}, {"SIL", 8, 40}}, {{"M", 0, 5}, {"P", 5, 15}, {"SIL", 15, 40}}},
      // A short silence keeps five frames.
      {{{"S", 0, 4}, {"SIL", 4, 12}}, {{"S", 0, 7}, {"SIL", 7, 12}}},
      // Inside speech, long enough, or no obstruent: unchanged.
      {{{"T", 0, 3}, {"AA", 3, 10}, {"K", 10, 22}, {"SIL", 22, 40}, {"N", 40, 42}, {"SIL", 42, 60}},
       {{"T", 0, 3},
        {"AA", 3, 10},
        {"K", 10, 22},
        {"SIL", 22, 40},
        {"N", 40, 42},
        {"SIL", 42, 60}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    LengthenFinalObstruents(phones, 10, 5);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, VoicedPhonesBeforeAPauseEndWhereTheirSoundFalls) {
  // A sound at 60 dB from frame 5 to 20, then a room's tail falling 3 dB a frame to 20 dB.
  std::vector<double> db(40, 20.0);
  for (std::size_t f = 5; f < 20; ++f) db[f] = f % 2 == 0 ? 60.0 : 57.0;
  for (std::size_t f = 20; f < 33; ++f) db[f] = 57.0 - 3.0 * static_cast<double>(f - 19);
  const std::vector<PhoneCase> cases = {
      // A vowel stretched over the tail ends 8 dB under its median, two frames into the tail.
      {{{"AA", 5, 30}, {"SIL", 30, 40}}, {{"AA", 5, 22}, {"SIL", 22, 40}}},
      // "Hmm": an M the silence took most of grows to 8 dB under its own; the pause keeps five.
      {{{"AH", 0, 5}, {"M", 5, 9}, {"SIL", 9, 40}}, {{"AH", 0, 5}, {"M", 5, 21}, {"SIL", 21, 40}}},
      {{{"M", 5, 9}, {"SIL", 9, 23}}, {{"M", 5, 18}, {"SIL", 18, 23}}},
      // Another voiced phone never grows; an obstruent, or speech after: unchanged.
      {{{"N", 5, 9}, {"SIL", 9, 40}}, {{"N", 5, 9}, {"SIL", 9, 40}}},
      {{{"Z", 5, 30}, {"SIL", 30, 40}}, {{"Z", 5, 30}, {"SIL", 30, 40}}},
      {{{"AA", 5, 30}, {"T", 30, 40}}, {{"AA", 5, 30}, {"T", 30, 40}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    EndWhereTheSoundFalls(phones, db, 8.0, 5);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, LipsCloseWhereTheVowelsSoundDips) {
  // A vowel rising to 70 dB at frame 4, falling to 55 dB over frames 8 to 11 (the lips shut,
  // the room's echo going on) and rising at the release, frame 12.
  const std::vector<double> db = {50, 60, 66, 68, 70, 69, 68, 66, 62, 58, 55, 56, 68, 69, 69, 60};
  const std::vector<PhoneCase> cases = {
      // The aligner heard the vowel until the release: the B starts 10 dB under the peak.
      {{{"AH", 0, 12}, {"B", 12, 14}, {"EY", 14, 16}},
       {{"AH", 0, 9}, {"B", 9, 14}, {"EY", 14, 16}}},
      // An M and a P alike; the closure already where the sound dips: unchanged.
      {{{"AA", 0, 11}, {"M", 11, 16}}, {{"AA", 0, 9}, {"M", 9, 16}}},
      {{{"AA", 0, 8}, {"P", 8, 16}}, {{"AA", 0, 8}, {"P", 8, 16}}},
      // The vowel keeps three frames; no vowel before, not a lip closure, or a pause between:
      // unchanged.
      {{{"T", 0, 7}, {"IY", 7, 12}, {"M", 12, 16}}, {{"T", 0, 7}, {"IY", 7, 10}, {"M", 10, 16}}},
      {{{"N", 0, 12}, {"B", 12, 16}}, {{"N", 0, 12}, {"B", 12, 16}}},
      {{{"AA", 0, 12}, {"F", 12, 16}}, {{"AA", 0, 12}, {"F", 12, 16}}},
      {{{"AA", 0, 10}, {"SIL", 10, 12}, {"M", 12, 16}},
       {{"AA", 0, 10}, {"SIL", 10, 12}, {"M", 12, 16}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    CloseLipsWhereTheSoundDips(phones, db, 10.0, 3);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, LipsCloseWhereTheSoundOfTwoVowelsDips) {
  // "the empty" in a room: the strong "the" loud to 70 dB at frame 4, the aligner's short EH on
  // the falling echo, its M at the release.
  const std::vector<double> db = {50, 60, 66, 68, 70, 69, 68, 66, 62, 58, 55, 56, 68, 69, 69, 60};
  const std::vector<AlignedPhone> late = {{"IY", 0, 8}, {"EH", 8, 12}, {"M", 12, 16}};
  struct Case {
    std::vector<AlignedPhone> in;
    bool pairs;
    std::vector<AlignedPhone> out;
  };
  const Case cases[] = {
      // The M starts 10 dB under the pair's loudest, the second vowel keeping three frames.
      {late, true, {{"IY", 0, 6}, {"EH", 6, 9}, {"M", 9, 16}}},
      // Pairs not asked for, or a consonant before the vowel: unchanged.
      {late, false, late},
      {{{"T", 0, 8}, {"EH", 8, 12}, {"M", 12, 16}},
       true,
       {{"T", 0, 8}, {"EH", 8, 12}, {"M", 12, 16}}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    CloseLipsWhereTheSoundDips(phones, db, 10.0, 3, cases[c].pairs);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, StopsBeforeAPauseEndAfterTheirLongestTime) {
  struct Case {
    std::vector<AlignedPhone> in;
    std::vector<AlignedPhone> out;
  };
  const std::vector<Case> cases = {
      // "Bob!" in a room: the B held 270 ms ends after 120, the pause taking the rest.
      {{{"AO", 0, 20}, {"B", 20, 47}, {"SIL", 47, 70}},
       {{"AO", 0, 20}, {"B", 20, 32}, {"SIL", 32, 70}}},
      // Twelve frames, a fricative or a nasal before the pause, or a stop inside speech:
      // unchanged.
      {{{"AO", 0, 20}, {"K", 20, 32}, {"SIL", 32, 70}},
       {{"AO", 0, 20}, {"K", 20, 32}, {"SIL", 32, 70}}},
      {{{"AO", 0, 20}, {"S", 20, 47}, {"SIL", 47, 70}},
       {{"AO", 0, 20}, {"S", 20, 47}, {"SIL", 47, 70}}},
      {{{"AO", 0, 20}, {"M", 20, 47}, {"SIL", 47, 70}},
       {{"AO", 0, 20}, {"M", 20, 47}, {"SIL", 47, 70}}},
      {{{"AO", 0, 20}, {"T", 20, 47}, {"IY", 47, 70}},
       {{"AO", 0, 20}, {"T", 20, 47}, {"IY", 47, 70}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    EndFinalStops(phones, 12);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, ALipClosureAlignedOnTheVowelClosesOverTheDipAfterIt) {
  // "Bumble" in a room: the vowel loud (80 dB) over frames 4 to 12, the lips' murmur 20 dB
  // under it, the l loud again, then the next word's M quiet.
  const std::vector<double> bumble = Levels({{4, 70}, {12, 80}, {22, 60}, {30, 75}, {34, 60}});
  const std::vector<AlignedPhone> aligned = {{"AH", 0, 4},   {"M", 4, 8},   {"B", 8, 10},
                                             {"AH", 10, 14}, {"L", 14, 30}, {"M", 30, 34}};
  struct Case {
    std::vector<double> db;
    std::vector<AlignedPhone> out;
  };
  const Case cases[] = {
      // The closure moves to the dip, its phones sharing it as they shared their time; the
      // vowel after and the l start after it.
      {bumble,
       {{"AH", 0, 12}, {"M", 12, 19}, {"B", 19, 22}, {"AH", 22, 25}, {"L", 25, 30}, {"M", 30, 34}}},
      // The dip starts inside the closure: the closure ends where the sound rises again.
      {Levels({{4, 70}, {7, 80}, {15, 60}, {30, 75}, {34, 60}}),
       {{"AH", 0, 4}, {"M", 4, 11}, {"B", 11, 15}, {"AH", 15, 18}, {"L", 18, 30}, {"M", 30, 34}}},
      // The aligned closure already quiet, a dip too short, or no rise after it: unchanged.
      {Levels({{4, 80}, {10, 65}, {12, 80}, {22, 60}, {30, 75}, {34, 60}}), aligned},
      {Levels({{4, 70}, {12, 80}, {16, 60}, {30, 75}, {34, 60}}), aligned},
      {Levels({{4, 70}, {12, 80}, {34, 60}}), aligned},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<AlignedPhone> phones = aligned;
    CloseLipsThroughTheDip(phones, cases[c].db, 10.0, 3.0, 8, 3);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, ALipClosureKeyedOnTheVowelAfterMovesToTheDipBefore) {
  // "to move" in a room: the schwa loud (74 dB) over frames 2 to 5, the lips' murmur 16 dB
  // under it over frames 6 to 10, the vowel after loud again; the aligner ran on, its AH over
  // the murmur and the vowel's start, its M on the vowel.
  const std::vector<double> move =
      Levels({{2, 60}, {6, 74}, {11, 58}, {20, 75}, {26, 72}, {32, 74}});
  const std::vector<AlignedPhone> late = {
      {"T", 0, 6}, {"AH", 6, 20}, {"M", 20, 26}, {"UW", 26, 32}};
  struct Case {
    std::vector<double> db;
    std::vector<AlignedPhone> in;
    std::vector<AlignedPhone> out;
  };
  const Case cases[] = {
      // The closure takes the dip, the phones before share what lies before it, the vowel after
      // takes the rest.
      {move, late, {{"T", 0, 3}, {"AH", 3, 6}, {"M", 6, 11}, {"UW", 11, 32}}},
      // The aligned closure already quiet, the dip too shallow, or the dip on a consonant (its
      // own): unchanged.
      {Levels({{2, 60}, {6, 74}, {11, 58}, {20, 75}, {26, 60}, {32, 74}}), late, late},
      {Levels({{2, 60}, {6, 74}, {11, 68}, {20, 75}, {26, 72}, {32, 74}}), late, late},
      {move,
       {{"T", 0, 11}, {"AH", 11, 20}, {"M", 20, 26}, {"UW", 26, 32}},
       {{"T", 0, 11}, {"AH", 11, 20}, {"M", 20, 26}, {"UW", 26, 32}}},
      // "bubble": the dip touches the closure before it, whose own it is: unchanged.
      {move,
       {{"B", 0, 6}, {"AH", 6, 20}, {"M", 20, 26}, {"UW", 26, 32}},
       {{"B", 0, 6}, {"AH", 6, 20}, {"M", 20, 26}, {"UW", 26, 32}}},
      // A pause before the vowel, or no vowel after the closure: unchanged.
      {move,
       {{"SIL", 0, 6}, {"AH", 6, 20}, {"M", 20, 26}, {"UW", 26, 32}},
       {{"SIL", 0, 6}, {"AH", 6, 20}, {"M", 20, 26}, {"UW", 26, 32}}},
      {move,
       {{"T", 0, 6}, {"AH", 6, 20}, {"M", 20, 26}, {"Z", 26, 32}},
       {{"T", 0, 6}, {"AH", 6, 20}, {"M", 20, 26}, {"Z", 26, 32}}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    CloseLipsAtAnEarlierDip(phones, cases[c].db, 10.0, 6.0, 3.0, 20);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, ALipClosureKeyedLateMovesToTheSharpRiseInTheVowelBefore) {
  // "logs above" in a room: the schwa loud (76 dB) over frames 4 to 7, the lips' murmur under it
  // (68) over frames 8 to 11, then the vowel's sharp rise to 80; the aligner ran on, its AH over
  // all of it, its B and the vowel after on flat loud sound.
  const auto above = [&](double schwa, double murmur, double closure, double vowelAfter) {
    return Levels({{4, 68}, {8, schwa}, {12, murmur}, {20, 80}, {24, closure}, {30, vowelAfter}});
  };
  const std::vector<AlignedPhone> late = {
      {"Z", 0, 4}, {"AH", 4, 20}, {"B", 20, 24}, {"UH", 24, 30}};
  struct Case {
    std::vector<double> db;
    std::vector<AlignedPhone> in;
    std::vector<AlignedPhone> out;
  };
  const Case cases[] = {
      // The closure takes the dip up to the rise, the vowel after the time up to where it was.
      {above(76, 68, 78, 78), late, {{"Z", 0, 4}, {"AH", 4, 8}, {"B", 8, 12}, {"UH", 12, 30}}},
      // No vowel's sound before the dip (the rise is the vowel's own start), the dip too
      // shallow, the aligned closure already quiet, or its release rising as sharply: unchanged.
      {above(68, 68, 78, 78), late, late},
      {above(76, 72, 78, 78), late, late},
      {above(76, 68, 70, 78), late, late},
      {above(76, 68, 75, 86), late, late},
      // The vowel after a stop, whose release its start is, or no vowel after the closure.
      {above(76, 68, 78, 78),
       {{"T", 0, 4}, {"AH", 4, 20}, {"B", 20, 24}, {"UH", 24, 30}},
       {{"T", 0, 4}, {"AH", 4, 20}, {"B", 20, 24}, {"UH", 24, 30}}},
      {above(76, 68, 78, 78),
       {{"Z", 0, 4}, {"AH", 4, 20}, {"B", 20, 24}, {"Z", 24, 30}},
       {{"Z", 0, 4}, {"AH", 4, 20}, {"B", 20, 24}, {"Z", 24, 30}}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    CloseLipsAtASharpRise(phones, cases[c].db, 5.0, 2.0, 10.0, 6.0, 5.0, 8, 3.0);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, ALipClosureKeyedEarlyMovesToADeeperDipInTheVowelAfter) {
  // "bubbles" in a room: the vowel loud (79 dB) over frames 2 to 7, the aligner's B on sound
  // only 3 dB under it (76), the vowel after loud (80) but for the lips' real dip to 72 over
  // frames 14 and 15.
  const auto bubbles = [&](double closure, double dip, double vowelAfter) {
    return Levels(
        {{2, 70}, {8, 79}, {12, closure}, {14, vowelAfter}, {16, dip}, {20, vowelAfter}, {24, 70}});
  };
  const std::vector<AlignedPhone> early = {
      {"B", 0, 2}, {"AH", 2, 8}, {"B", 8, 12}, {"AH", 12, 20}, {"L", 20, 24}};
  struct Case {
    std::vector<double> db;
    std::vector<AlignedPhone> in;
    std::vector<AlignedPhone> out;
  };
  const Case cases[] = {
      // The closure takes the dip, the vowel before the time up to it.
      {bubbles(76, 72, 80),
       early,
       {{"B", 0, 2}, {"AH", 2, 14}, {"B", 14, 16}, {"AH", 16, 20}, {"L", 20, 24}}},
      // The dip too shallow, not 2 dB deeper than the closure's own, no louder than the aligned
      // closure, or the sound not rising again inside the vowel: unchanged.
      {bubbles(76, 75, 80), early, early},
      {bubbles(74, 73.5, 80), early, early},
      {Levels({{2, 70}, {8, 76}, {12, 72}, {14, 84}, {16, 74}, {20, 84}, {24, 70}}), early, early},
      {Levels({{2, 70}, {8, 79}, {12, 76}, {14, 80}, {20, 72}, {24, 70}}), early, early},
      // The aligned closure already quiet, or no vowel after it: unchanged.
      {bubbles(70, 66, 80), early, early},
      {bubbles(76, 72, 80),
       {{"B", 0, 2}, {"AH", 2, 8}, {"B", 8, 12}, {"L", 12, 20}, {"Z", 20, 24}},
       {{"B", 0, 2}, {"AH", 2, 8}, {"B", 8, 12}, {"L", 12, 20}, {"Z", 20, 24}}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    CloseLipsAtALaterDip(phones, cases[c].db, 6.0, 2.0, 6.0, 3.0);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, ALipClosureStartsWhereTheVowelBeforeDipsAndRisesAgain) {
  // "puppy's", quick, in a room: the vowel loud (79 dB) over frames 2 to 7, the lips' closure a
  // dip to 69 over frames 10 and 11, the next vowel rising to 76 from frame 13 on; the aligner
  // stretched its AH over the dip and keyed its P on the syllable after.
  const std::vector<double> puppy =
      Levels({{2, 70}, {8, 79}, {10, 74}, {12, 69}, {13, 72}, {18, 76}, {24, 67}});
  const std::vector<AlignedPhone> late = {{"P", 0, 2}, {"AH", 2, 16}, {"P", 16, 24}};
  struct Case {
    std::vector<double> db;
    std::vector<AlignedPhone> in;
    std::vector<AlignedPhone> out;
  };
  const Case cases[] = {
      // The closure starts at the dip, on the vowel or on an r after it.
      {puppy, late, {{"P", 0, 2}, {"AH", 2, 10}, {"P", 10, 24}}},
      {puppy,
       {{"P", 0, 2}, {"UW", 2, 7}, {"R", 7, 16}, {"P", 16, 24}},
       {{"P", 0, 2}, {"UW", 2, 7}, {"R", 7, 10}, {"P", 10, 24}}},
      // The dip too shallow, no rise after it, the sound falling again before the aligned
      // closure (a dip inside the vowel, the closure's own after it), or no vowel before the
      // closure: unchanged.
      {Levels({{2, 70}, {8, 79}, {10, 74}, {12, 73}, {13, 75}, {18, 78}, {24, 67}}), late, late},
      {Levels({{2, 70}, {8, 79}, {10, 74}, {12, 69}, {18, 71}, {24, 67}}), late, late},
      {Levels({{2, 70}, {8, 79}, {10, 74}, {12, 69}, {14, 76}, {24, 70}}), late, late},
      {puppy,
       {{"P", 0, 2}, {"L", 2, 16}, {"P", 16, 24}},
       {{"P", 0, 2}, {"L", 2, 16}, {"P", 16, 24}}},
      {puppy,
       {{"P", 0, 2}, {"UW", 2, 7}, {"L", 7, 16}, {"P", 16, 24}},
       {{"P", 0, 2}, {"UW", 2, 7}, {"L", 7, 16}, {"P", 16, 24}}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<AlignedPhone> phones = cases[c].in;
    CloseLipsWhereTheVowelDipsAndRises(phones, cases[c].db, 8.0, 5.0, 3.0, 3);
    ExpectPhones(phones, cases[c].out, c);
  }
}

TEST(Utterances, ASyllabicLShowsTheTongueForTheSecondHalfOfItsSyllable) {
  const auto phones = [](std::initializer_list<const char*> names) {
    std::vector<AlignedPhone> out;
    for (const char* n : names) out.push_back({n, 0, 0});
    return out;
  };
  // "apples" AE P AH L Z; "bottle" at the end; "all" and "ball" a full vowel, "hello" a vowel
  // after the l: no syllabic l.
  EXPECT_TRUE(IsSyllabicL(phones({"AE", "P", "AH", "L", "Z"}), 3));
  EXPECT_TRUE(IsSyllabicL(phones({"B", "AA", "T", "AH", "L"}), 4));
  EXPECT_FALSE(IsSyllabicL(phones({"AO", "L"}), 1));
  EXPECT_FALSE(IsSyllabicL(phones({"HH", "AH", "L", "OW"}), 2));
  EXPECT_FALSE(IsSyllabicL(phones({"L", "Z"}), 0));
  // With the words known: "the bulb" has a full vowel before a dark l, "Bumble" a syllable of
  // its own; a phone of no word reads as before.
  const auto theBulb = phones({"DH", "AH", "B", "AH", "L", "B"});
  EXPECT_TRUE(IsSyllabicL(theBulb, 4));
  EXPECT_FALSE(IsSyllabicL(theBulb, 4, {0, 0, 1, 1, 1, 1}));
  EXPECT_TRUE(IsSyllabicL(phones({"B", "AH", "M", "B", "AH", "L"}), 5, {2, 2, 2, 2, 2, 2}));
  EXPECT_TRUE(IsSyllabicL(theBulb, 4, {-1, -1, -1, -1, -1, -1}));

  std::vector<TimedShape> timed = {{0.0, 0.1, kMBP}, {0.1, 0.14, kAI}};
  KeySyllabicL(timed, 0.3, 6);
  ASSERT_EQ(timed.size(), 3u);
  EXPECT_DOUBLE_EQ(timed[1].end, 0.2);
  EXPECT_DOUBLE_EQ(timed[2].start, 0.2);
  EXPECT_DOUBLE_EQ(timed[2].end, 0.3);
  EXPECT_EQ(timed[2].shape, 6);
  // A table without an L: the vowel goes on showing.
  timed = {{0.1, 0.14, kAI}};
  KeySyllabicL(timed, 0.3, -1);
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_DOUBLE_EQ(timed[0].end, 0.3);
}

TEST(Utterances, TheSteepestFallIsTheMostTheSoundDropsOverTheFrames) {
  struct Case {
    std::vector<double> db;
    int frames;
    double want;
  };
  const Case cases[] = {
      {{60, 60, 20, 20}, 1, 40},      // speech stopping at once
      {{60, 50, 40, 30, 20}, 2, 20},  // an echo dying away 10 dB a frame
      {{60, 50, 40, 30, 20}, 4, 40},
      {{20, 30, 60, 60}, 1, 0},  // rising only
      {{60, 20}, 2, 0},          // too short for the span
      {{}, 5, 0},
      {{70, 10, 70, 65, 60, 20}, 1, 60},  // the steepest of several falls
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SteepestFallDb(c.db, c.frames), c.want) << c.db.size() << " " << c.frames;
  }
}

TEST(Utterances, TheModelsStopsAreKnown) {
  for (const char* stop : {"P", "B", "T", "D", "K", "G"}) EXPECT_TRUE(IsModelStop(stop)) << stop;
  for (const char* other : {"M", "CH", "JH", "F", "HH", "AA", "SIL", "", "PP"}) {
    EXPECT_FALSE(IsModelStop(other)) << other;
  }
}

TEST(Utterances, ASonorantIntoAVowelIsFoundWhereTheyMeet) {
  const auto phones = [](std::initializer_list<const char*> names) {
    std::vector<AlignedPhone> out;
    int at = 0;
    for (const char* n : names) {
      out.push_back({n, at, at + 5});
      at += 5;
    }
    return out;
  };
  struct Case {
    std::vector<AlignedPhone> phones;
    std::size_t at;
    bool withL, found;
  };
  const Case cases[] = {
      {phones({"M", "AA"}), 0, false, true},          {phones({"N", "IY"}), 0, false, true},
      {phones({"NG", "AH"}), 0, false, true},         {phones({"W", "EH"}), 0, false, true},
      {phones({"Y", "UW"}), 0, false, true},          {phones({"R", "AE"}), 0, false, true},
      {phones({"L", "AY"}), 0, true, true},           {phones({"L", "AY"}), 0, false, false},
      {phones({"B", "AA"}), 0, true, false},           // a stop
      {phones({"S", "AA"}), 0, true, false},           // a fricative
      {phones({"AA", "N"}), 0, true, false},           // into the nasal, not out of it
      {phones({"N", "D"}), 0, true, false},            // a consonant after
      {phones({"N", "SIL"}), 0, true, false},          // a pause after
      {phones({"AA", "N"}), 1, true, false},           // nothing after
      {phones({"N", "AA"}), 4, true, false},           // past the end
      {{{"N", 0, 5}, {"AA", 6, 10}}, 0, true, false},  // a gap between them
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSonorantIntoVowel(c.phones, c.at, c.withL), c.found)
        << c.phones[0].phone << " " << c.at << " " << c.withL;
  }
}

TEST(Utterances, APauseAtPunctuationGoesWhereTheSoundStaysLow) {
  // "Hmm, big": the M at 60 dB to frame 10, a room's tail at 45 dB over frames 10 to 22, the
  // B's release and vowel loud again.
  std::vector<double> db(30, 60.0);
  for (std::size_t f = 10; f < 22; ++f) db[f] = 45.0;
  const std::vector<AlignedPhone> aligned = {
      {"HH", 0, 4}, {"M", 4, 18}, {"B", 18, 24}, {"IH", 24, 30}};
  const std::vector<int> wordOf = {0, 0, 1, 1};
  struct Case {
    std::vector<bool> pauseBefore;
    int minFrames;
    std::vector<AlignedPhone> out;
  };
  const Case cases[] = {
      // Punctuation before "big": the twelve quiet frames become the pause, less the two the
      // B keeps.
      {{false, true},
       10,
       {{"HH", 0, 4}, {"M", 4, 10}, {"SIL", 10, 22}, {"B", 22, 24}, {"IH", 24, 30}}},
      // No punctuation, or not quiet for long enough: unchanged.
      {{false, false}, 10, aligned},
      {{false, true}, 13, aligned},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<AlignedPhone> phones = aligned;
    std::vector<std::string> shapes = {"etc", "MBP", "MBP", "E"};
    std::vector<int> words = wordOf;
    const int added = PauseAtPunctuation(phones, shapes, words, cases[c].pauseBefore, db, 10.0,
                                         cases[c].minFrames, 2, "rest");
    ExpectPhones(phones, cases[c].out, c);
    EXPECT_EQ(added, phones.size() > aligned.size() ? 1 : 0);
    ASSERT_EQ(shapes.size(), phones.size());
    if (added > 0) {
      EXPECT_EQ(shapes, (std::vector<std::string>{"etc", "MBP", "rest", "MBP", "E"}));
      EXPECT_EQ(words, (std::vector<int>{0, 0, -1, 1, 1}));
    } else {
      EXPECT_EQ(words, wordOf);
    }
  }
  // A pause the aligner found already: nothing more.
  std::vector<AlignedPhone> paused = {{"M", 4, 10}, {"SIL", 10, 22}, {"B", 22, 30}};
  std::vector<std::string> shapes = {"MBP", "rest", "MBP"};
  std::vector<int> pausedWords = {0, -1, 1};
  EXPECT_EQ(PauseAtPunctuation(paused, shapes, pausedWords, {false, true}, db, 10.0, 10, 2, "rest"),
            0);
  EXPECT_EQ(paused.size(), 3u);
}

TEST(Pronunciation, AFinalRLinksIntoAVowel) {
  const std::vector<Pronunciation> timber = {{"T", "IH", "M", "B", "ER"}};
  const std::vector<Pronunciation> is = {{"IH", "Z"}};
  // "timber is", "core and": the reading once more with the R; "timber box", "Bob is", a
  // next word that may start with a consonant: as they are.
  EXPECT_EQ(WithLinkingR("timber", timber, is),
            (std::vector<Pronunciation>{timber[0], {"T", "IH", "M", "B", "ER", "R"}}));
  // A reading already ending in R ("more" M AO R) is not doubled.
  const std::vector<Pronunciation> more = {{"M", "AO", "R"}, {"M", "AO"}};
  EXPECT_EQ(WithLinkingR("more", more, {{"AH", "N", "D"}}), more);
  EXPECT_EQ(WithLinkingR("core", {{"K", "AO"}}, {{"AH", "N", "D"}}),
            (std::vector<Pronunciation>{{"K", "AO"}, {"K", "AO", "R"}}));
  EXPECT_EQ(WithLinkingR("timber", timber, {{"B", "AA", "K", "S"}}), timber);
  EXPECT_EQ(WithLinkingR("bob", {{"B", "AA", "B"}}, is),
            (std::vector<Pronunciation>{{"B", "AA", "B"}}));
  EXPECT_EQ(WithLinkingR("timber", timber, {{"IH", "Z"}, {"HH", "IH", "Z"}}), timber);
}

TEST(Pronunciation, AWordLinkedToTheVowelAfterItWeighsItsReadingsWithTheR) {
  const Pronunciation plain = {"T", "IH", "M", "B", "ER"};
  const Pronunciation linked = {"T", "IH", "M", "B", "ER", "R"};
  EXPECT_TRUE(LinksToNextVowel("timber", {{"IH", "Z"}}));
  EXPECT_TRUE(LinksToNextVowel("more", {{"AH", "N", "D"}}));
  EXPECT_FALSE(LinksToNextVowel("timber", {{"IH", "Z"}, {"HH", "IH", "Z"}}));
  EXPECT_FALSE(LinksToNextVowel("bob", {{"IH", "Z"}}));
  const struct {
    std::vector<Pronunciation> alternatives;
    std::vector<int> weights;
    std::vector<int> expected;
  } cases[] = {
      {{plain, linked}, {}, {1, 100}},
      {{linked, plain}, {}, {100, 1}},
      {{plain, linked}, {7, 3}, {7, 300}},  // on top of the syllables' weights
      {{plain}, {}, {}},                    // no reading with the r: as they were
      {{linked}, {}, {}},                   // every reading with it: nothing to choose
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkedReadingWeights(c.alternatives, c.weights, 100), c.expected);
  }
}

TEST(Pronunciation, ANonRhoticAccentWeighsTheReadingsWithoutAnUnspokenR) {
  EXPECT_TRUE(IsNonRhoticAccent("en-gb"));
  EXPECT_TRUE(IsNonRhoticAccent("en-gb-x-rp"));
  EXPECT_FALSE(IsNonRhoticAccent("en-us"));
  EXPECT_FALSE(IsNonRhoticAccent("en-gb-scotland"));
  const Pronunciation more = {"M", "AO", "R"};
  const Pronunciation maw = {"M", "AO"};
  const Pronunciation morning = {"M", "AO", "R", "N", "IH", "NG"};
  const Pronunciation mawning = {"M", "AO", "N", "IH", "NG"};
  const Pronunciation rat = {"R", "AE", "T"};
  const struct {
    std::vector<Pronunciation> alternatives;
    bool linked;
    std::vector<int> weights;
    std::vector<int> expected;
  } cases[] = {
      {{more, maw}, false, {}, {1, 10}},          // "more" before a consonant
      {{more, maw}, true, {}, {}},                // "more is": the r is said, both alike
      {{morning, mawning}, false, {}, {1, 10}},   // an r before a consonant inside the word
      {{more, maw}, false, {1, 100}, {1, 1000}},  // on top of the weights it has
      {{rat}, false, {}, {}},                     // an r before a vowel is said
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NonRhoticWeights(c.alternatives, c.weights, c.linked, 10), c.expected);
  }
}

TEST(Pronunciation, AFinalStopOfAClusterMayBeLeftOutWhereAConsonantFollows) {
  const Pronunciation last = {"L", "AE", "S", "T"};
  const Pronunciation las = {"L", "AE", "S"};
  const Pronunciation blamed = {"B", "L", "EY", "M", "D"};
  const Pronunciation blame = {"B", "L", "EY", "M"};
  const Pronunciation heart = {"HH", "AA", "R", "T"};
  const Pronunciation bit = {"B", "IH", "T"};
  const Pronunciation add = {"AE", "D", "D"};
  const struct {
    std::vector<Pronunciation> alternatives;
    std::vector<int> weights;
    std::vector<Pronunciation> expected;
    std::vector<int> expectedWeights;
  } cases[] = {
      {{last}, {}, {last, las}, {10, 1}},         // "last month": the t may go
      {{blamed}, {}, {blamed, blame}, {10, 1}},   // a d after a nasal too
      {{last, las}, {}, {last, las}, {10, 1}},    // the dictionary has it already
      {{last}, {100}, {last, las}, {1000, 100}},  // on top of the weights it has
      {{heart}, {}, {heart}, {}},                 // after r the stop stays
      {{bit}, {}, {bit}, {}},                     // after a vowel: no cluster
      {{add}, {}, {add}, {}},                     // after its own kind: no cluster
      {{bit, last}, {}, {bit, last, las}, {1, 10, 1}},
  };
  for (const auto& c : cases) {
    std::vector<Pronunciation> alternatives = c.alternatives;
    std::vector<int> weights = c.weights;
    WithDroppedFinalStops(alternatives, weights, 10);
    EXPECT_EQ(alternatives, c.expected);
    EXPECT_EQ(weights, c.expectedWeights);
  }
  EXPECT_TRUE(StartsWithConsonant({{"M", "AH", "N", "TH"}}));
  EXPECT_FALSE(StartsWithConsonant({{"AE", "N", "D"}, {"N", "D"}}));
  EXPECT_FALSE(StartsWithConsonant({}));
  EXPECT_TRUE(IsSpelledPastTense("rambled"));
  EXPECT_TRUE(IsSpelledPastTense("blamed"));
  EXPECT_FALSE(IsSpelledPastTense("last"));
  EXPECT_FALSE(IsSpelledPastTense("bed"));
  EXPECT_FALSE(IsSpelledPastTense("red"));
}

TEST(Pronunciation, OnlyTheWordsAskedForAreRead) {
  TempDir dir;
  WriteFile(dir / "dict", "bob B AA B\nbob(2) B AO B\nhello HH AH L OW\nzebra Z IY B R AH\n");
  std::map<std::string, std::vector<Pronunciation>> found;
  ASSERT_TRUE(LookUpDictionary(dir / "dict", {"bob", "hello"}, found));
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(found["bob"].size(), 2u);
  EXPECT_EQ(found["bob"][1], (Pronunciation{"B", "AO", "B"}));
}

TEST(Pronunciation, ReadingsThatDropASyllableWeighLess) {
  const Pronunciation full = {"P", "R", "AA", "B", "AH", "B", "L", "IY"};
  const Pronunciation dropped = {"P", "R", "AA", "B", "L", "IY"};
  const Pronunciation other = {"P", "R", "AO", "B", "AH", "B", "L", "IY"};
  const struct {
    std::vector<Pronunciation> alternatives;
    std::vector<int> weights;
  } cases[] = {
      {{full}, {}},
      {{full, other}, {}},  // the same count of vowels: no weights
      {{full, dropped}, {50, 1}},
      {{dropped, full, other}, {1, 50, 50}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SyllableWeights(c.alternatives, 50), c.weights);
}

TEST(Pronunciation, FunctionWordsKeepOnlyTheirWeakReadings) {
  const auto word = [](const std::string& spelled, std::vector<Pronunciation> alternatives,
                       std::vector<int> weights) {
    GrammarWord w;
    w.spelled = spelled;
    w.alternatives = std::move(alternatives);
    w.weights = std::move(weights);
    for (const Pronunciation& a : w.alternatives) w.shapes.push_back({a[0]});
    return w;
  };
  const struct {
    GrammarWord word;
    bool kept;
    std::vector<Pronunciation> weak;
    std::vector<int> weights;
  } cases[] = {
      {word("a", {{"AH"}, {"EY"}}, {}), true, {{"AH"}}, {}},
      {word("the", {{"DH", "IY"}, {"DH", "AH"}}, {3, 7}), true, {{"DH", "AH"}}, {7}},
      {word("a", {{"AH"}}, {}), false, {}, {}},  // no strong reading to leave out
      {word("a", {{"EY"}}, {}), false, {}, {}},  // no weak one to keep
      {word("but", {{"B", "AH", "T"}, {"B", "UH", "T"}}, {}), false, {}, {}},
      {word("the", {{"DH", "AH", "IY"}, {"DH", "IY"}}, {}), false, {}, {}},
  };
  for (const auto& c : cases) {
    GrammarWord weak;
    ASSERT_EQ(WeakReadingsOnly(c.word, weak), c.kept) << c.word.spelled;
    if (!c.kept) continue;
    EXPECT_EQ(weak.alternatives, c.weak);
    EXPECT_EQ(weak.weights, c.weights);
    ASSERT_EQ(weak.shapes.size(), c.weak.size());
    EXPECT_EQ(weak.shapes[0][0], c.weak[0][0]);
    EXPECT_EQ(weak.spelled, c.word.spelled);
  }
}

TEST(Pronunciation, TheAccentsOwnReadingIsNoSyllableLost) {
  const Pronunciation full = {"EH", "V", "ER", "IY"};
  const Pronunciation spoken = {"EH", "V", "R", "IY"};
  const Pronunciation other = {"EH", "V", "IY"};
  EXPECT_EQ(SyllableWeights({full, spoken}, 50, spoken), (std::vector<int>{50, 50}));
  EXPECT_EQ(SyllableWeights({full, spoken, other}, 50, spoken), (std::vector<int>{50, 50, 1}));
  EXPECT_EQ(SyllableWeights({full, spoken}, 50, other), (std::vector<int>{50, 1}));
  EXPECT_EQ(SyllableWeights({full, spoken}, 50), (std::vector<int>{50, 1}));
}

TEST(Pronunciation, LanguageWordsKeepEachPhonesShape) {
  // "мой сосед": s ʌ sʲ ˈe t, the unstressed [ʌ] optional; "pʲ" with its glide.
  const std::vector<IpaClause> clauses = {{{"m", "ˈo", "j"}, {"s", "ʌ", "sʲ", "ˈe", "t"}},
                                          {{"pʲ", "ˈa"}, {"ǂ"}}};
  std::vector<GrammarWord> words;
  std::vector<std::string> unknown;
  bool glided = false;
  GrammarWordsOfIpa(clauses, "ru", true, words, unknown, glided);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].alternatives, (std::vector<Pronunciation>{{"M", "AO", "Y"}}));
  EXPECT_EQ(words[0].shapes, (std::vector<std::vector<std::string>>{{"MBP", "O", "etc"}}));
  EXPECT_EQ(words[1].alternatives[0], (Pronunciation{"S", "[AH]", "S", "EH", "T"}));
  EXPECT_EQ(words[1].shapes[0], (std::vector<std::string>{"etc", "AI", "etc", "E", "etc"}));
  EXPECT_FALSE(words[1].pauseBefore);
  EXPECT_TRUE(words[2].pauseBefore);  // a new clause
  EXPECT_EQ(words[2].alternatives[0], (Pronunciation{"P", "Y", "AA"}));
  EXPECT_EQ(words[2].shapes[0], (std::vector<std::string>{"MBP", "etc", "AI"}));
  EXPECT_TRUE(glided);
  EXPECT_EQ(unknown, std::vector<std::string>{"/ǂ/"});
  // Without the glide: [pʲ] as P alone.
  words.clear();
  glided = false;
  GrammarWordsOfIpa(clauses, "ru", false, words, unknown, glided);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[2].alternatives[0], (Pronunciation{"P", "AA"}));
  EXPECT_FALSE(glided);
  // The glide of Russian [tʲ] and [dʲ] keys the vowel it releases into; before a consonant it
  // keeps the consonant's shape, and [pʲ]'s glide is always its own.
  struct Glide {
    IpaWord word;
    Pronunciation phones;
    std::vector<std::string> shapes;
  };
  const Glide glidesCases[] = {
      {{"dʲ", "ˈe", "n"}, {"D", "Y", "EH", "N"}, {"etc", "E", "E", "etc"}},
      {{"tʲ", "ˈɵ", "p"}, {"T", "Y", "UH", "P"}, {"etc", "O", "O", "MBP"}},
      {{"ˈɑ", "tʲ", "s"}, {"AA", "T", "Y", "S"}, {"AI", "etc", "etc", "etc"}},
      {{"pʲ", "ˈe"}, {"P", "Y", "EH"}, {"MBP", "etc", "E"}},
  };
  for (const Glide& g : glidesCases) {
    words.clear();
    GrammarWordsOfIpa({{g.word}}, "ru", true, words, unknown, glided);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].alternatives[0], g.phones);
    EXPECT_EQ(words[0].shapes[0], g.shapes);
  }
  // A pause the phrasing suggests after a word: an optional silence, keyed rest.
  words.clear();
  GrammarWordsOfIpa({{{"t", "ə", "n", kIpaPause}, {"m", "ɪ", "t"}}}, "de", true, words, unknown,
                    glided);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].alternatives[0], (Pronunciation{"T", "EH", "N", "[SIL]"}));
  EXPECT_EQ(words[0].shapes[0], (std::vector<std::string>{"etc", "AI", "etc", "rest"}));
  // Elsewhere the same vowel must be heard.
  words.clear();
  GrammarWordsOfIpa({{{"s", "ʌ"}}}, "en-us", true, words, unknown, glided);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].alternatives[0], (Pronunciation{"S", "AH"}));
}

TEST(Pronunciation, EachAlignedPhoneKeysTheShapeOfTheGrammarPhoneItMatched) {
  GrammarWord optionalVowel;  // S [AH] M, the vowel keyed O
  optionalVowel.alternatives = {{"S", "[AH]", "M"}};
  optionalVowel.shapes = {{"etc", "O", "MBP"}};
  GrammarWord twoWays;  // N | N AA, each phone its own shape
  twoWays.alternatives = {{"N"}, {"N", "AA"}};
  twoWays.shapes = {{"L"}, {"etc", "AI"}};
  GrammarWord mapped;  // no shapes of its own: the phone map's
  mapped.alternatives = {{"B", "IY"}};
  const std::vector<GrammarWord> words = {optionalVowel, twoWays, mapped};
  struct Case {
    std::vector<std::string> aligned;
    bool fits;
    std::vector<std::string> shapes;
  };
  const Case cases[] = {
      {{"SIL", "S", "AH", "M", "N", "B", "IY", "SIL"},
       true,
       {"rest", "etc", "O", "MBP", "L", "", "", "rest"}},
      {{"S", "M", "SIL", "N", "AA", "B", "IY"}, true, {"etc", "MBP", "rest", "etc", "AI", "", ""}},
      {{"S", "M", "N", "AA"}, false, {}},                   // a word missing
      {{"S", "AH", "AH", "M", "N", "B", "IY"}, false, {}},  // a phone too many
  };
  for (const Case& c : cases) {
    std::vector<std::string> shapes;
    EXPECT_EQ(ShapesOfPath(words, 0, 3, c.aligned, "rest", shapes), c.fits);
    if (c.fits) {
      EXPECT_EQ(shapes, c.shapes);
    }
  }
  // The grammar of words [1, 3) only; each phone's word beside its shape.
  std::vector<std::string> shapes;
  std::vector<int> wordOf;
  ASSERT_TRUE(ShapesOfPath(words, 1, 3, {"N", "SIL", "B", "IY"}, "rest", shapes, &wordOf));
  EXPECT_EQ(shapes, (std::vector<std::string>{"L", "rest", "", ""}));
  EXPECT_EQ(wordOf, (std::vector<int>{1, -1, 2, 2}));
  // A phone with alternatives matches any of them.
  GrammarWord uvular;
  uvular.alternatives = {{"P", "R|HH", "AA"}};
  uvular.shapes = {{"MBP", "etc", "AI"}};
  ASSERT_TRUE(ShapesOfPath({uvular}, 0, 1, {"P", "HH", "AA"}, "rest", shapes));
  EXPECT_EQ(shapes, (std::vector<std::string>{"MBP", "etc", "AI"}));
  EXPECT_TRUE(ShapesOfPath({uvular}, 0, 1, {"P", "R", "AA"}, "rest", shapes));
  EXPECT_FALSE(ShapesOfPath({uvular}, 0, 1, {"P", "G", "AA"}, "rest", shapes));
  EXPECT_EQ(OptionalPhoneOf("[AH]"), "AH");
  EXPECT_EQ(OptionalPhoneOf("AH"), "");
}

TEST(Pronunciation, DictionaryVowelsKeyTheAccentsVowels) {
  const AccentReading hot = {{"HH", "AO", "T"}, {"etc", "O", "etc"}};  // British [hɒt]
  const AccentReading bottle = {{"B", "AO", "T", "AH", "L"}, {"MBP", "O", "etc", "AI", "L"}};
  const struct {
    Pronunciation dictionary;
    AccentReading accent;
    std::vector<std::string> shapes;
  } cases[] = {
      {{"HH", "AA", "T"}, hot, {"", "O", ""}},
      {{"B", "AA", "T", "AH", "L"}, bottle, {"", "O", "", "AI", ""}},
      {{"B", "AA", "D", "L"}, bottle, {}},               // a syllable fewer: no vowel to match
      {{"HH", "AA", "T", "IY"}, hot, {}},                // one more
      {{"HH", "AA", "T"}, {{"HH", "AO", "T"}, {}}, {}},  // no shapes to take
      {{"T", "UW"}, {{"T", "AH"}, {"etc", "AI"}}, {"", "AI"}},
      // West Midlands "go" [ɡʌʊ]: the dictionary's one vowel glides from open to rounded.
      {{"G", "OW"}, {{"G", "AH", "UH"}, {"etc", "AI", "U"}}, {"", "AI+U"}},
      // "window" [wɪndʌʊ]: only the vowels running into each other are one.
      {{"W", "IH", "N", "D", "OW"},
       {{"W", "IH", "N", "D", "AH", "UH"}, {"WQ", "E", "etc", "etc", "AI", "U"}},
       {"", "E", "", "", "AI+U"}},
      // Two vowels of one shape glide into nothing new.
      {{"D", "EY"}, {{"D", "EH", "IH"}, {"etc", "E", "E"}}, {"", "E"}},
      // As many vowels as the dictionary's: each its own, though two run into each other.
      {{"S", "AY", "AH", "N", "S"},
       {{"S", "AA", "IH", "N", "S"}, {"etc", "AI", "E", "etc", "etc"}},
       {"", "AI", "E", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccentVowelShapes(c.dictionary, c.accent), c.shapes) << c.dictionary[0];
  }
}

TEST(Pronunciation, AGlidingVowelShowsItsShapesInTurn) {
  EXPECT_EQ(ShapesOfGlide("AI+U"), (std::vector<std::string>{"AI", "U"}));
  EXPECT_EQ(ShapesOfGlide("O"), std::vector<std::string>{"O"});
  EXPECT_EQ(ShapesOfGlide(""), std::vector<std::string>{""});
}

TEST(Pronunciation, WordsTheSentenceReadsAsOneAreSplitAgain) {
  const AccentReading on = {{"AA", "N"}, {"AI", "etc"}};
  const AccentReading the = {{"DH", "AH"}, {"etc", "AI"}};
  const AccentReading bed = {{"B", "EH", "D"}, {"MBP", "E", "etc"}};
  const AccentReading onThe = {{"AO", "N", "DH", "AH"}, {"O", "etc", "etc", "AI"}};
  const AccentReading weakThe = {{"DH", "IH"}, {"etc", "E"}};
  // As many words as asked: each its own, weak forms and all.
  std::vector<AccentReading> read = ReadingsInContext({on, weakThe, bed}, {on, the, bed});
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].phones, weakThe.phones);
  EXPECT_EQ(read[1].shapes, weakThe.shapes);
  // "on the" read as one word: split where the two words' vowels and consonants fall.
  read = ReadingsInContext({onThe, bed}, {on, the, bed});
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].phones, (Pronunciation{"AO", "N"}));
  EXPECT_EQ(read[0].shapes, (std::vector<std::string>{"O", "etc"}));
  EXPECT_EQ(read[1].phones, (Pronunciation{"DH", "AH"}));
  EXPECT_EQ(read[2].phones, bed.phones);
  // Words that match no way: nothing of the sentence is used.
  read = ReadingsInContext({bed}, {on, the, bed});
  ASSERT_EQ(read.size(), 3u);
  for (const AccentReading& r : read) EXPECT_TRUE(r.phones.empty());
}

TEST(Pronunciation, BritishReadingsKeyTheirOwnVowels) {
  // espeak-ng's British English: "hot" [hˈɒt], its lips rounded where the dictionary's AA opens.
  std::vector<IpaClause> clauses;
  ASSERT_TRUE(PhonemizeIpa("en-gb", "hot", clauses));
  ASSERT_EQ(clauses.size(), 1u);
  ASSERT_EQ(clauses[0].size(), 1u);
  AccentReading hot;
  ASSERT_TRUE(AccentReadingOfIpa(clauses[0][0], hot));
  EXPECT_EQ(AccentVowelShapes({"HH", "AA", "T"}, hot), (std::vector<std::string>{"", "O", ""}));
  AccentReading unknown;
  EXPECT_FALSE(AccentReadingOfIpa({"h", "ǂ"}, unknown));
  EXPECT_TRUE(unknown.phones.empty());
}

TEST(Phonemap, ShippedMapKeysEveryModelPhoneWithAShippedShape) {
  std::map<std::string, std::string> map;
  ASSERT_TRUE(ReadPhonemap(std::string(PELKO_SHARE_DIR) + "/Phonemap.txt", map));
  const std::vector<std::string> shipped = {"rest", "AI", "E",   "O",  "U",
                                            "FV",   "L",  "MBP", "WQ", "etc"};
  EXPECT_EQ(map.size(), 40u);
  for (const auto& [phone, shape] : map) {
    EXPECT_NE(std::find(shipped.begin(), shipped.end(), shape), shipped.end()) << phone;
  }
  EXPECT_EQ(map["SIL"], "rest");
  EXPECT_EQ(map["M"], "MBP");
  EXPECT_EQ(map["V"], "FV");
}

TEST(AutoKey, RefusesEmptyTextAndEmptyRanges) {
  const std::vector<unsigned char> pcm(32000, 0);
  ClipAudio audio{pcm.data(), pcm.size(), 16000, 1, 16};
  AutoKeyOptions options;
  options.endFrame = 25;
  const std::string map = std::string(PELKO_SHARE_DIR) + "/Phonemap.txt";
  EXPECT_EQ(AutoKey(audio, " \n", options, {"rest"}, map, nullptr).code, AutoKeyCode::EmptyText);
  options.endFrame = 0;
  EXPECT_EQ(AutoKey(audio, "hello", options, {"rest"}, map, nullptr).code, AutoKeyCode::NoFrames);
  options.endFrame = 25;
  options.language = "xx-nowhere";
  EXPECT_EQ(AutoKey(audio, "hello", options, {"rest"}, map, nullptr).code,
            AutoKeyCode::UnknownLanguage);
}

TEST(AutoKey, LanguagesAreSortedByName) {
  const auto languages = Languages();
  ASSERT_GT(languages.size(), 50u);
  EXPECT_TRUE(std::is_sorted(languages.begin(), languages.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; }));
  for (const char* code : {"en-us", "de", "fr-fr", "es", "it", "pt-br", "ru"}) {
    EXPECT_NE(std::find_if(languages.begin(), languages.end(),
                           [&](const auto& l) { return l.first == code; }),
              languages.end())
        << code;
  }
}

namespace {

class CancelAfter : public AutoKeyProgress {
 public:
  explicit CancelAfter(int n) : limit(n) {}
  void Report(double fraction) override {
    fractions.push_back(fraction);
    if (static_cast<int>(fractions.size()) == limit) cancelledAt = fractions.size();
  }
  bool Cancelled() const override { return cancelledAt > 0; }
  std::vector<double> fractions;
  std::size_t cancelledAt = 0;

 private:
  int limit;
};

std::vector<unsigned char> Noise16(std::size_t frames) {
  std::vector<unsigned char> pcm(frames * 2);
  unsigned state = 12345;
  for (std::size_t i = 0; i < frames; ++i) {
    state = state * 1103515245u + 12345u;
    const auto v = static_cast<std::int16_t>(static_cast<int>(state >> 16 & 0x7FF) - 1024);
    pcm[2 * i] = static_cast<unsigned char>(v & 0xFF);
    pcm[2 * i + 1] = static_cast<unsigned char>(v >> 8 & 0xFF);
  }
  return pcm;
}

}  // namespace

TEST(AutoKey, ReportsProgressAndStopsSoonAfterCancel) {
  // 20 s of noise: the search runs block by block and looks at Cancelled between blocks.
  const std::vector<unsigned char> pcm = Noise16(20 * 22050);
  const ClipAudio audio{pcm.data(), pcm.size(), 22050, 1, 16};
  AutoKeyOptions options;
  options.endFrame = 500;
  CancelAfter progress(6);
  const AutoKeyResult r = AutoKey(audio, "hello world, my mother", options,
                                  {"rest", "AI", "E", "O", "U", "FV", "L", "MBP", "WQ", "etc"},
                                  std::string(PELKO_SHARE_DIR) + "/Phonemap.txt", &progress);
  EXPECT_EQ(r.code, AutoKeyCode::Cancelled);
  EXPECT_TRUE(r.keys.empty());
  ASSERT_GE(progress.fractions.size(), 6u);
  EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
  EXPECT_LT(progress.fractions.back(), 0.2);
  // Each block is a quarter second of audio: no more than one more block after the cancel.
  EXPECT_LE(progress.fractions.size(), progress.cancelledAt + 1);
}

TEST(Resampler, EightBitStereoBecomes16kMono) {
  // 0.5 s at 8 kHz, 8-bit unsigned stereo: left +half scale, right silent -> mono quarter scale.
  std::vector<unsigned char> pcm;
  for (int i = 0; i < 4000; ++i) {
    pcm.push_back(192);
    pcm.push_back(128);
  }
  const ClipAudio audio{pcm.data(), pcm.size(), 8000, 2, 8};
  std::vector<short> out;
  ASSERT_TRUE(ResampleTo16kMono(audio, 0, 4000, out));
  EXPECT_NEAR(static_cast<double>(out.size()), 8000, 40);
  EXPECT_NEAR(out[out.size() / 2], 8192, 200);
  // Part of the range only.
  ASSERT_TRUE(ResampleTo16kMono(audio, 1000, 3000, out));
  EXPECT_NEAR(static_cast<double>(out.size()), 4000, 40);
}

TEST(Resampler, SixteenBitMonoReadsAsTheSameSoundInStereo) {
  // 1.5 s at 22050 Hz: a mono clip, and the same sound in both channels of a stereo one.
  std::vector<unsigned char> mono, stereo;
  for (int i = 0; i < 33075; ++i) {
    const auto v = static_cast<std::int16_t>(12000 * std::sin(0.05 * i) + (i % 7) * 300 - 900);
    for (int copy = 0; copy < 3; ++copy) {
      std::vector<unsigned char>& to = copy == 0 ? mono : stereo;
      to.push_back(static_cast<unsigned char>(v & 0xff));
      to.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    }
  }
  std::vector<short> fromMono, fromStereo;
  ASSERT_TRUE(ResampleTo16kMono({mono.data(), mono.size(), 22050, 1, 16}, 0, 33075, fromMono));
  ASSERT_TRUE(
      ResampleTo16kMono({stereo.data(), stereo.size(), 22050, 2, 16}, 0, 33075, fromStereo));
  EXPECT_EQ(fromMono, fromStereo);
  EXPECT_NEAR(static_cast<double>(fromMono.size()), 24000, 40);
  // A clip cut short inside its last sample reads silence there, as in stereo.
  ASSERT_TRUE(
      ResampleTo16kMono({mono.data(), mono.size() - 1, 22050, 1, 16}, 30000, 33075, fromMono));
  ASSERT_TRUE(ResampleTo16kMono({stereo.data(), stereo.size() - 3, 22050, 2, 16}, 30000, 33075,
                                fromStereo));
  EXPECT_EQ(fromMono, fromStereo);
}

TEST(Resampler, ConvertedValuesRoundHalfAwayFromZero) {
  struct Case {
    float value;
    short want;
  };
  const Case cases[] = {{0.0f, 0},           {0.5f, 1},         {-0.5f, -1},
                        {2.5f, 3},           {-2.5f, -3},       {1.4999999f, 1},
                        {0.49999997f, 0},    {-0.49999997f, 0}, {32767.0f, 32767},
                        {-32768.0f, -32768}, {32766.5f, 32767}, {-7.75f, -8}};
  for (const Case& c : cases) EXPECT_EQ(RoundedSample(c.value), c.want) << c.value;
  EXPECT_EQ(RoundedSample(std::numeric_limits<float>::quiet_NaN()), 0);
  // Each half and the floats either side of it, as lround rounds them.
  for (int twice = -80; twice <= 80; ++twice) {
    const float half = 0.5f * static_cast<float>(twice);
    for (const float v : {std::nextafter(half, -100.0f), half, std::nextafter(half, 100.0f)}) {
      EXPECT_EQ(RoundedSample(v), static_cast<short>(std::lround(v))) << v;
    }
  }
}

TEST(Utterances, ATongueStopAfterAPauseIsHeardFromItsRelease) {
  // Each phone 50 ms apart from the stop's 60 ms: it starts 20 ms before the vowel at the
  // latest, the pause before it taking the time; only T, D, K and G after a pause move.
  struct Case {
    std::vector<const char*> phones;
    double stopStart;
  };
  const Case cases[] = {
      {{"SIL", "D", "AA"}, 0.09},   // "donde"
      {{"SIL", "K", "R"}, 0.09},    // into a consonant too
      {{"SIL", "B", "AA"}, 0.05},   // lips shut show
      {{"SIL", "S", "AA"}, 0.05},   // a hiss is heard
      {{"AA", "T", "AA"}, 0.05},    // no pause before
      {{"SIL", "T", "SIL"}, 0.05},  // nothing after it
  };
  for (const Case& c : cases) {
    std::vector<lipsync::AlignedPhone> phones;
    for (const char* p : c.phones) phones.push_back({p, 0, 0});
    std::vector<double> starts = {0.0, 0.05, 0.11};
    std::vector<double> ends = {0.05, 0.11, 0.16};
    lipsync::StartOpeningStopsAtRelease(phones, 0.02, starts, ends);
    EXPECT_NEAR(starts[1], c.stopStart, 1e-9) << c.phones[1];
    EXPECT_NEAR(ends[0], c.stopStart, 1e-9) << c.phones[1];
    EXPECT_NEAR(ends[1], 0.11, 1e-9) << c.phones[1];
  }
  // A stop shorter than that stays as it is.
  const std::vector<lipsync::AlignedPhone> shortStop = {{"SIL", 0, 0}, {"D", 0, 0}, {"AA", 0, 0}};
  std::vector<double> starts = {0.0, 0.10, 0.11};
  std::vector<double> ends = {0.10, 0.11, 0.16};
  lipsync::StartOpeningStopsAtRelease(shortStop, 0.02, starts, ends);
  EXPECT_NEAR(starts[1], 0.10, 1e-9);
}

TEST(Utterances, AQuietBreathAfterAPauseLastsItsLeastTime) {
  // The pause 100 ms, the phone 20 ms: it starts 70 ms before its end, the pause keeping 30 ms.
  struct Case {
    std::vector<const char*> phones;
    std::vector<double> edges;  // the pause's start, the phone's start and end, the next end
    double start;
  };
  const Case cases[] = {
      {{"SIL", "HH", "EH"}, {0.0, 0.10, 0.12, 0.20}, 0.05},  // "Hello"
      {{"SIL", "TH", "AE"}, {0.0, 0.10, 0.12, 0.20}, 0.05},  // "Thank"
      {{"SIL", "DH", "AH"}, {0.0, 0.10, 0.12, 0.20}, 0.05},  // "The"
      {{"SIL", "HH", "EH"}, {0.0, 0.04, 0.06, 0.20}, 0.03},  // a short pause keeps its least
      {{"SIL", "HH", "EH"}, {0.0, 0.10, 0.19, 0.25}, 0.10},  // long enough already
      {{"SIL", "S", "EH"}, {0.0, 0.10, 0.12, 0.20}, 0.10},   // a hiss is heard
      {{"AA", "HH", "EH"}, {0.0, 0.10, 0.12, 0.20}, 0.10},   // no pause before
  };
  for (const Case& c : cases) {
    std::vector<lipsync::AlignedPhone> phones;
    for (const char* p : c.phones) phones.push_back({p, 0, 0});
    std::vector<double> starts = {c.edges[0], c.edges[1], c.edges[2]};
    std::vector<double> ends = {c.edges[1], c.edges[2], c.edges[3]};
    lipsync::HoldOpeningBreaths(phones, 0.07, 0.03, starts, ends);
    EXPECT_NEAR(starts[1], c.start, 1e-9) << c.phones[1] << " " << c.edges[1];
    EXPECT_NEAR(ends[0], c.start, 1e-9) << c.phones[1] << " " << c.edges[1];
    EXPECT_NEAR(ends[1], c.edges[2], 1e-9) << c.phones[1];
  }
}

TEST(AutoKey, OnlyEnglishSearchesAgainWhereThePathDrifted) {
  using lipsync::SpeakerAdaptation;
  struct Case {
    SpeakerAdaptation asked;
    const char* language;
    SpeakerAdaptation taken;
  };
  const Case cases[] = {
      {SpeakerAdaptation::SearchWhereDrifted, "en-us", SpeakerAdaptation::SearchWhereDrifted},
      {SpeakerAdaptation::SearchWhereDrifted, "en-gb-scotland",
       SpeakerAdaptation::SearchWhereDrifted},
      {SpeakerAdaptation::SearchWhereDrifted, "en", SpeakerAdaptation::SearchWhereDrifted},
      {SpeakerAdaptation::SearchWhereDrifted, "fr", SpeakerAdaptation::Posteriors},
      {SpeakerAdaptation::SearchWhereDrifted, "pt-br", SpeakerAdaptation::Posteriors},
      // What is asked outright is taken in every language.
      {SpeakerAdaptation::Search, "de", SpeakerAdaptation::Search},
      {SpeakerAdaptation::None, "ru", SpeakerAdaptation::None},
      {SpeakerAdaptation::Posteriors, "en-us", SpeakerAdaptation::Posteriors},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lipsync::AdaptationFor(c.asked, c.language), c.taken) << c.language;
  }
  // English by default.
  EXPECT_EQ(lipsync::AutoKeyOptions().adaptToSpeaker, SpeakerAdaptation::SearchWhereDrifted);
}
