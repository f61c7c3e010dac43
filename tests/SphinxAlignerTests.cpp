#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "AutoKey.h"
#include "Pelkowaves.h"
#include "Resampler.h"
#include "SphinxAligner.h"
#include "testFiles.h"

namespace {

// "My map is big." said by espeak-ng's `voice`, at 16 kHz mono, in `samples`; false when
// espeak-ng is not installed.
bool SayMyMapIsBig(const std::string& voice, std::vector<short>& samples) {
  // A folder of its own: tests that say it in the same voice run side by side.
  const TempDir dir;
  const std::string wave = dir / "said.wav";
  const std::string say = "espeak-ng -v " + voice + " -w '" + wave + "' \"My map is big.\"";
  if (std::system(say.c_str()) != 0) return false;
  Pelkowaves clip;
  EXPECT_EQ(clip.Load(wave), 0);
  const lipsync::ClipAudio audio{clip.Data(), clip.DataLength(), static_cast<int>(clip.sampleRate),
                                 clip.channels, clip.bitsPerSample};
  EXPECT_TRUE(lipsync::ResampleTo16kMono(audio, 0, clip.DataLength() / 2, samples));
  return true;
}

// Its phones, with an optional pause at either end.
const char* const kMyMapIsBigGrammar =
    "#JSGF V1.0;\ngrammar align;\npublic <utterance> = [ SIL ] M AY M AE P IH Z B IH G "
    "[ SIL ] ;\n";

std::vector<lipsync::AlignedPhone> PhonesOf(const std::string& text) {
  std::vector<lipsync::AlignedPhone> phones;
  std::istringstream in(text);
  std::string phone;
  int at = 0;
  while (in >> phone) {
    phones.push_back({phone, at, at + 5});
    at += 5;
  }
  return phones;
}

// Places the edges of `text`'s phones (50 ms each) in seconds, lets `place` move them, and
// expects the edge after phone `at` at `edge`: that phone's end and the next one's start.
template <typename Place>
void ExpectEdgeAfter(const char* text, std::size_t at, double edge, Place place) {
  const std::vector<lipsync::AlignedPhone> phones = PhonesOf(text);
  std::vector<double> starts;
  std::vector<double> ends;
  for (const lipsync::AlignedPhone& p : phones) {
    starts.push_back(p.start * 0.01);
    ends.push_back(p.end * 0.01);
  }
  place(phones, starts, ends);
  EXPECT_NEAR(ends[at], edge, 1e-9) << text;
  if (at + 1 < phones.size()) {
    EXPECT_NEAR(starts[at + 1], edge, 1e-9) << text;
  }
}

}  // namespace

TEST(SphinxAligner, AnLAfterAVowelAndBeforeNoVowelIsDark) {
  struct Case {
    const char* phones;
    std::size_t at;
    bool dark;
  };
  const Case cases[] = {
      {"W ER L D", 2, true},      // world
      {"B EH L T SIL", 2, true},  // belt
      {"P AO L", 2, true},        // Paul, at the end
      {"P AO L SIL", 2, true},    // Paul, before a pause
      {"L AY T", 0, false},       // light: the l starts the word
      {"B L UW", 1, false},       // blue: after a consonant
      {"HH EH L OW", 2, false},   // hello: a vowel follows
      {"W ER L D", 1, false},     // not an l
      {"SIL L AY", 1, false},     // after a pause
      {"AH L", 5, false},         // past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lipsync::IsDarkL(PhonesOf(c.phones), c.at), c.dark) << c.phones << " @" << c.at;
  }
}

TEST(SphinxAligner, AClosureOpeningSpeechIsHeldItsLeastTime) {
  // Each phone 50 ms: the closure is held until the vowel has only its 30 ms left.
  struct Case {
    const char* phones;
    std::size_t at;
    double end;
  };
  const Case cases[] = {
      {"M AA T", 0, 0.07},      // first sound
      {"SIL B IY T", 1, 0.12},  // after a pause
      {"SIL P AA", 1, 0.12},    // the vowel is the last phone
      {"AA M AA", 1, 0.10},     // inside speech: left alone
      {"SIL N AA", 1, 0.10},    // not a lip closure
      {"SIL M L AA", 1, 0.10},  // no vowel after it
      {"M", 0, 0.05},           // nothing after it
  };
  for (const Case& c : cases) {
    ExpectEdgeAfter(c.phones, c.at, c.end, [](const auto& phones, auto& starts, auto& ends) {
      lipsync::HoldOpeningClosures(phones, 0.08, 0.03, starts, ends);
    });
  }
}

TEST(SphinxAligner, AnOpeningClosureBeforeALongVowelIsHeldJustItsLeastTime) {
  // A 20 ms closure before a 180 ms vowel ends 80 ms after its start; one already longer stays.
  const std::vector<lipsync::AlignedPhone> phones = {{"M", 0, 2}, {"AA", 2, 20}};
  std::vector<double> starts = {0.0, 0.02};
  std::vector<double> ends = {0.02, 0.20};
  lipsync::HoldOpeningClosures(phones, 0.08, 0.03, starts, ends);
  EXPECT_NEAR(ends[0], 0.08, 1e-9);
  EXPECT_NEAR(starts[1], 0.08, 1e-9);
  EXPECT_NEAR(ends[1], 0.20, 1e-9);
  std::vector<double> longStarts = {0.0, 0.10};
  std::vector<double> longEnds = {0.10, 0.20};
  lipsync::HoldOpeningClosures(phones, 0.08, 0.03, longStarts, longEnds);
  EXPECT_NEAR(longEnds[0], 0.10, 1e-9);
}

TEST(SphinxAligner, APauseStartsSoonerUnlessLipsOrTeethCloseBeforeIt) {
  // Each phone 50 ms; the pause starts 15 ms sooner, the phone before it keeping 30 ms.
  struct Case {
    const char* phones;
    std::size_t at;
    double end;
  };
  const Case cases[] = {
      {"AA T SIL", 1, 0.085},   // a stop before a pause
      {"T AA SIL", 1, 0.085},   // a vowel before a pause
      {"AA M SIL", 1, 0.10},    // lips shut: left alone
      {"AA F SIL", 1, 0.10},    // teeth on the lip: left alone
      {"SIL SIL AA", 0, 0.05},  // a pause before a pause
      {"AA T AA", 1, 0.10},     // no pause after it
      {"AA T", 1, 0.10},        // the last phone
  };
  for (const Case& c : cases) {
    ExpectEdgeAfter(c.phones, c.at, c.end, [](const auto& phones, auto& starts, auto& ends) {
      lipsync::StartPausesSooner(phones, 0.015, 0.03, starts, ends);
    });
  }
  // A 40 ms phone keeps 30 ms.
  const std::vector<lipsync::AlignedPhone> shortOne = {{"S", 0, 4}, {"SIL", 4, 10}};
  std::vector<double> starts = {0.0, 0.04};
  std::vector<double> ends = {0.04, 0.10};
  lipsync::StartPausesSooner(shortOne, 0.015, 0.03, starts, ends);
  EXPECT_NEAR(ends[0], 0.03, 1e-9);
  EXPECT_NEAR(starts[1], 0.03, 1e-9);
}

TEST(SphinxAligner, AnLOpensIntoItsVowelLater) {
  // Each phone 50 ms; the l ends 20 ms later, the vowel keeping 30 ms.
  struct Case {
    const char* phones;
    std::size_t at;
    double end;
  };
  const Case cases[] = {
      {"L AA T", 0, 0.07},    // before a vowel
      {"AA L IY", 1, 0.12},   // between vowels
      {"AA L T", 1, 0.10},    // before a consonant: left alone
      {"AA L SIL", 1, 0.10},  // before a pause: left alone
      {"N AA T", 0, 0.05},    // not an l
  };
  for (const Case& c : cases) {
    ExpectEdgeAfter(c.phones, c.at, c.end, [](const auto& phones, auto& starts, auto& ends) {
      lipsync::DelayLIntoVowels(phones, 0.02, 0.03, starts, ends);
    });
  }
  // A 40 ms vowel keeps 30 ms.
  const std::vector<lipsync::AlignedPhone> shortVowel = {{"L", 0, 5}, {"AA", 5, 9}};
  std::vector<double> starts = {0.0, 0.05};
  std::vector<double> ends = {0.05, 0.09};
  lipsync::DelayLIntoVowels(shortVowel, 0.02, 0.03, starts, ends);
  EXPECT_NEAR(ends[0], 0.06, 1e-9);
}

TEST(SphinxAligner, AVowelEndsIntoAnLLater) {
  // Each phone 50 ms; the vowel ends 20 ms later, the l keeping 20 ms.
  struct Case {
    const char* phones;
    std::size_t at;
    double end;
  };
  const Case cases[] = {
      {"AA L T", 0, 0.07},  // a vowel into an l
      {"T AA L", 1, 0.12},  // the l last
      {"AA R T", 0, 0.05},  // an r: left alone
      {"T L AA", 0, 0.05},  // a consonant into an l: left alone
      {"L AA T", 0, 0.05},  // an l into a vowel: left alone
      {"AA M L", 0, 0.05},  // no l after the vowel
  };
  for (const Case& c : cases) {
    ExpectEdgeAfter(c.phones, c.at, c.end, [](const auto& phones, auto& starts, auto& ends) {
      lipsync::DelayVowelsIntoL(phones, 0.02, 0.02, starts, ends);
    });
  }
  // A 30 ms l keeps 20 ms.
  const std::vector<lipsync::AlignedPhone> shortL = {{"AA", 0, 5}, {"L", 5, 8}};
  std::vector<double> starts = {0.0, 0.05};
  std::vector<double> ends = {0.05, 0.08};
  lipsync::DelayVowelsIntoL(shortL, 0.02, 0.02, starts, ends);
  EXPECT_NEAR(ends[0], 0.06, 1e-9);
  EXPECT_NEAR(starts[1], 0.06, 1e-9);
}

TEST(SphinxAligner, AVowelAfterAStopStartsSooner) {
  // Each phone 50 ms; the stop ends 20 ms sooner, keeping 20 ms.
  struct Case {
    const char* phones;
    std::size_t at;
    double end;
  };
  const Case cases[] = {
      {"T AA N", 0, 0.03},    // a stop into a vowel
      {"AA B IY", 1, 0.08},   // between vowels
      {"S AA N", 0, 0.05},    // a fricative: left alone
      {"AA T S", 1, 0.10},    // a stop into a consonant: left alone
      {"AA T SIL", 1, 0.10},  // a stop into a pause: left alone
      {"N AA T", 0, 0.05},    // a nasal: left alone
  };
  for (const Case& c : cases) {
    ExpectEdgeAfter(c.phones, c.at, c.end, [](const auto& phones, auto& starts, auto& ends) {
      lipsync::StartVowelsAfterStopsSooner(phones, 0.02, 0.02, starts, ends);
    });
  }
  // A 30 ms stop keeps 20 ms.
  const std::vector<lipsync::AlignedPhone> shortStop = {{"T", 0, 3}, {"AA", 3, 8}};
  std::vector<double> starts = {0.0, 0.03};
  std::vector<double> ends = {0.03, 0.08};
  lipsync::StartVowelsAfterStopsSooner(shortStop, 0.02, 0.02, starts, ends);
  EXPECT_NEAR(ends[0], 0.02, 1e-9);
  EXPECT_NEAR(starts[1], 0.02, 1e-9);
  // An edge a rule moved off the frames is left alone.
  const std::vector<lipsync::AlignedPhone> apart = {{"T", 0, 5}, {"AA", 5, 10}};
  starts = {0.0, 0.06};
  ends = {0.05, 0.10};
  lipsync::StartVowelsAfterStopsSooner(apart, 0.02, 0.02, starts, ends);
  EXPECT_NEAR(ends[0], 0.05, 1e-9);
  EXPECT_NEAR(starts[1], 0.06, 1e-9);
}

TEST(SphinxAligner, EdgesTakeThePosteriorStartWhileItsFrameHolds) {
  struct Case {
    std::vector<lipsync::AlignedPhone> phones;
    std::vector<double> starts;
    std::vector<double> ends;
  };
  const Case cases[] = {
      // The posterior start of the second phone is the first one's end too.
      {{{"SIL", 0, 10, 0.0, 0}, {"AA", 10, 20, 10.5, 10}, {"B", 20, 30, 19.25, 20}},
       {0.0, 0.105, 0.1925},
       {0.105, 0.1925, 0.3}},
      // A rule moved the second phone's start: its frame, not the stale posterior.
      {{{"SIL", 0, 12, 0.0, 0}, {"AA", 12, 20, 10.5, 10}}, {0.0, 0.12}, {0.12, 0.2}},
      // None given: the frames.
      {{{"M", 3, 8}, {"AA", 8, 15}}, {0.03, 0.08}, {0.08, 0.15}},
      // A gap: the phone before ends at its own frame.
      {{{"M", 3, 8, 3.0, 3}, {"SIL", 9, 15, 8.5, 9}}, {0.03, 0.085}, {0.08, 0.15}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<double> starts;
    std::vector<double> ends;
    lipsync::EdgeSeconds(cases[c].phones, 0.01, 0.0, starts, ends);
    ASSERT_EQ(starts.size(), cases[c].starts.size()) << c;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      EXPECT_NEAR(starts[i], cases[c].starts[i], 1e-12) << "case " << c << " phone " << i;
      EXPECT_NEAR(ends[i], cases[c].ends[i], 1e-12) << "case " << c << " phone " << i;
    }
  }
  // The offset moves every edge alike.
  std::vector<double> starts;
  std::vector<double> ends;
  lipsync::EdgeSeconds({{"AA", 10, 20, 10.5, 10}}, 0.01, 0.006, starts, ends);
  EXPECT_NEAR(starts[0], 0.111, 1e-12);
  EXPECT_NEAR(ends[0], 0.206, 1e-12);
}

TEST(SphinxAligner, FramesFollowThePosteriorStarts) {
  struct Case {
    std::vector<lipsync::AlignedPhone> path;
    std::vector<double> starts;
    std::vector<std::pair<int, int>> frames;  // each phone's start and end after
  };
  const Case cases[] = {
      // Each edge to the nearest frame.
      {{{"SIL", 0, 10}, {"AA", 10, 20}, {"B", 20, 30}},
       {0, 11.4, 18.6},
       {{0, 11}, {11, 19}, {19, 30}}},
      // Half a frame rounds away from zero.
      {{{"SIL", 0, 10}, {"AA", 10, 20}}, {0, 10.5}, {{0, 11}, {11, 20}}},
      // Not so far that a phone would lose its last frame.
      {{{"SIL", 0, 10}, {"AA", 10, 12}, {"B", 12, 20}},
       {0, 12.2, 13.0},
       {{0, 10}, {10, 13}, {13, 20}}},
      // A gap in the path is left alone.
      {{{"M", 0, 8}, {"SIL", 9, 15}}, {0, 10.2}, {{0, 8}, {9, 15}}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<lipsync::AlignedPhone> path = cases[c].path;
    lipsync::FollowPosteriorStarts(path, cases[c].starts);
    for (std::size_t i = 0; i < path.size(); ++i) {
      EXPECT_EQ(path[i].start, cases[c].frames[i].first) << "case " << c << " phone " << i;
      EXPECT_EQ(path[i].end, cases[c].frames[i].second) << "case " << c << " phone " << i;
      EXPECT_EQ(path[i].posteriorOf, path[i].start) << "case " << c << " phone " << i;
      EXPECT_DOUBLE_EQ(path[i].posteriorStart, cases[c].starts[i]) << "case " << c;
    }
  }
}

TEST(SphinxAligner, AStretchDriftedBeyondOnePassComesBackOverTheNext) {
  // Two phones whose sounds change at frame 30, aligned with the change at frame 10.
  lipsync::PhoneTransitions a;
  for (auto& row : a) row.fill(-std::numeric_limits<double>::infinity());
  for (std::size_t s = 0; s < 3; ++s) a[s][s] = a[s][s + 1] = std::log(0.5);
  const std::vector<lipsync::PhoneTransitions> chain = {a, a};
  const auto emit = [](std::size_t phone, int, int t) {
    return phone == (t >= 30 ? 1u : 0u) ? 0.0 : -4.0;
  };
  struct Case {
    std::vector<lipsync::PosteriorPass> passes;
    int start;     // the second phone's, after
    double later;  // the share of starts the first pass held at its limit, later
  };
  const Case cases[] = {
      {{{12, 8}}, 18, 0.5},            // held at the pass's limit
      {{{12, 8}, {12, 8}}, 26, 0.5},   // and on again from there
      {{{12, 8}, {25, 20}}, 30, 0.5},  // the rest of the way in a wider pass
      {{{25, 20}}, 30, 0.5},          {{{40, 30}}, 30, 0}, {{}, 10, 0},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<lipsync::AlignedPhone> path = {{"AA", 0, 10}, {"B", 10, 50}};
    lipsync::StartDrift drift;
    EXPECT_TRUE(lipsync::FollowPosteriorPasses(path, chain, 50, cases[c].passes, emit, &drift))
        << c;
    EXPECT_DOUBLE_EQ(drift.later, cases[c].later) << "case " << c;
    EXPECT_DOUBLE_EQ(drift.earlier, 0) << "case " << c;
    EXPECT_EQ(path[1].start, cases[c].start) << "case " << c;
    EXPECT_EQ(path[0].end, cases[c].start) << "case " << c;
    if (!cases[c].passes.empty()) {
      EXPECT_NEAR(path[1].posteriorStart, cases[c].start, 0.5) << "case " << c;
      EXPECT_EQ(path[1].posteriorOf, path[1].start) << "case " << c;
    }
  }
}

TEST(SphinxAligner, AStopIntoAVowelIsFoundWhereTheyMeet) {
  struct Case {
    const char* phones;
    std::size_t at;
    bool found;
  };
  const Case cases[] = {
      {"P AA", 0, true},    {"B IY", 0, true}, {"T EH", 0, true},  {"D OW", 0, true},
      {"K AE", 0, true},    {"G UW", 0, true}, {"S AA", 0, false},  // not a stop
      {"M AA", 0, false},                                           // a nasal
      {"T R AA", 0, false},                                         // a consonant between
      {"AA T", 1, false},                                           // nothing after
      {"T SIL", 0, false},                                          // a pause after
      {"AA T", 5, false},                                           // past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lipsync::IsStopIntoVowel(PhonesOf(c.phones), c.at), c.found) << c.phones;
  }
  // A gap between them is no edge to move.
  EXPECT_FALSE(lipsync::IsStopIntoVowel({{"T", 0, 5}, {"AA", 6, 10}}, 0));
}

TEST(SphinxAligner, AFricativeIntoAVowelIsFoundWhereTheyMeet) {
  struct Case {
    const char* phones;
    std::size_t at;
    bool found;
  };
  const Case cases[] = {
      {"F AA", 0, true},    {"V IY", 0, true},  {"TH EH", 0, true}, {"DH AH", 0, true},
      {"S OW", 0, true},    {"Z AE", 0, true},  {"SH UW", 0, true}, {"ZH ER", 0, true},
      {"CH IH", 0, true},   {"JH AY", 0, true}, {"HH AW", 0, true}, {"T AA", 0, false},  // a stop
      {"N AA", 0, false},                                                                // a nasal
      {"S T AA", 0, false},  // a consonant between
      {"AA S", 1, false},    // nothing after
      {"S SIL", 0, false},   // a pause after
      {"S L", 0, false},     // a consonant after
      {"AA S", 5, false},    // past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lipsync::IsFricativeIntoVowel(PhonesOf(c.phones), c.at), c.found) << c.phones;
  }
  EXPECT_FALSE(lipsync::IsFricativeIntoVowel({{"S", 0, 5}, {"AA", 6, 10}}, 0));
}

TEST(SphinxAligner, AlignedPhonesStartWhereTheirPosteriorsPutThem) {
  std::vector<short> samples;
  if (!SayMyMapIsBig("en-us", samples)) GTEST_SKIP() << "espeak-ng is not installed";
  ASSERT_FALSE(samples.empty());
  lipsync::SphinxAligner aligner;
  ASSERT_EQ(aligner.Load(PELKO_SPHINX_MODEL, PELKO_CI_MDEF), lipsync::AlignResult::Ok);
  const std::string grammar = kMyMapIsBigGrammar;
  std::vector<lipsync::AlignedPhone> phones;
  ASSERT_EQ(aligner.Align(
                samples, grammar, [](double) { return true; }, phones),
            lipsync::AlignResult::Ok);
  ASSERT_GE(phones.size(), 10u);
  int between = 0;
  int spread = 0;
  for (std::size_t i = 0; i < phones.size(); ++i) {
    const lipsync::AlignedPhone& p = phones[i];
    // Each start holds its posterior, its frame the nearest one to it.
    EXPECT_EQ(p.posteriorOf, p.start) << p.phone;
    EXPECT_LE(std::abs(p.posteriorStart - p.start), 0.5 + 1e-9) << p.phone;
    if (i > 0) {
      EXPECT_GT(p.posteriorStart, phones[i - 1].posteriorStart) << p.phone;
    }
    if (std::abs(p.posteriorStart - std::round(p.posteriorStart)) > 1e-6) ++between;
    EXPECT_GE(p.posteriorSpread, 0.0) << p.phone;
    if (p.posteriorSpread > 0.1) ++spread;
  }
  // The posteriors put starts between frames, which the best path never does.
  EXPECT_GT(between, 0);
  // Most edges are uncertain by a fraction of a frame or more.
  EXPECT_GT(spread, static_cast<int>(phones.size()) / 2);
}

TEST(SphinxAligner, AdaptingToASpeakerMovesTheEdgesAndLeavesTheModelAsItWas) {
  std::vector<short> samples;
  if (!SayMyMapIsBig("en-gb+m3", samples)) GTEST_SKIP() << "espeak-ng is not installed";
  ASSERT_FALSE(samples.empty());
  lipsync::SphinxAligner aligner;
  ASSERT_EQ(aligner.Load(PELKO_SPHINX_MODEL, PELKO_CI_MDEF), lipsync::AlignResult::Ok);
  const std::string grammar = kMyMapIsBigGrammar;
  const auto align = [&](lipsync::SpeakerAdaptation adapt, std::vector<double>& steps) {
    aligner.AdaptToSpeaker(adapt);
    std::vector<lipsync::AlignedPhone> phones;
    EXPECT_EQ(aligner.Align(
                  samples, grammar,
                  [&](double f) {
                    steps.push_back(f);
                    return true;
                  },
                  phones),
              lipsync::AlignResult::Ok);
    std::vector<double> starts;
    for (const lipsync::AlignedPhone& p : phones) starts.push_back(p.posteriorStart);
    return starts;
  };
  std::vector<double> plainSteps, adaptedSteps, againSteps;
  std::vector<double> postSteps;
  const std::vector<double> plain = align(lipsync::SpeakerAdaptation::None, plainSteps);
  const std::vector<double> adapted = align(lipsync::SpeakerAdaptation::Search, adaptedSteps);
  const std::vector<double> again = align(lipsync::SpeakerAdaptation::None, againSteps);
  const std::vector<double> post = align(lipsync::SpeakerAdaptation::Posteriors, postSteps);
  ASSERT_GE(plain.size(), 10u);
  EXPECT_NE(adapted, plain);
  EXPECT_NE(post, plain);
  EXPECT_NE(post, adapted);
  // The next recording meets the model as loaded.
  EXPECT_EQ(again, plain);
  // Progress never goes back over the two passes and ends at the end.
  ASSERT_FALSE(adaptedSteps.empty());
  EXPECT_TRUE(std::is_sorted(adaptedSteps.begin(), adaptedSteps.end()));
  EXPECT_DOUBLE_EQ(adaptedSteps.back(), 1.0);
  EXPECT_LE(adaptedSteps.front(), 0.5);
}

TEST(SphinxAligner, SearchesAgainOnlyWhereThePathDrifted) {
  std::vector<short> clean;
  if (!SayMyMapIsBig("en-gb+m3", clean)) GTEST_SKIP() << "espeak-ng is not installed";
  ASSERT_FALSE(clean.empty());
  // A room's echo: the sound again 60 ms and 120 ms later, each time quieter.
  std::vector<short> room(clean.size());
  for (std::size_t i = 0; i < clean.size(); ++i) {
    double v = clean[i];
    if (i >= 960) v += 0.7 * clean[i - 960];
    if (i >= 1920) v += 0.5 * clean[i - 1920];
    room[i] = static_cast<short>(std::clamp(v * 0.5, -32768.0, 32767.0));
  }
  lipsync::SphinxAligner aligner;
  ASSERT_EQ(aligner.Load(PELKO_SPHINX_MODEL, PELKO_CI_MDEF), lipsync::AlignResult::Ok);
  const auto align = [&](const std::vector<short>& samples, lipsync::SpeakerAdaptation adapt) {
    aligner.AdaptToSpeaker(adapt);
    std::vector<lipsync::AlignedPhone> phones;
    EXPECT_EQ(aligner.Align(
                  samples, kMyMapIsBigGrammar, [](double) { return true; }, phones),
              lipsync::AlignResult::Ok);
    std::vector<double> starts;
    for (const lipsync::AlignedPhone& p : phones) starts.push_back(p.posteriorStart);
    return starts;
  };
  int drifted = 0;
  for (const std::vector<short>* samples : {&clean, &room}) {
    const std::vector<double> posteriors = align(*samples, lipsync::SpeakerAdaptation::Posteriors);
    const bool drift = lipsync::LooksDrifted(aligner.LastDrift(), lipsync::kDriftedShare);
    const std::vector<double> searched = align(*samples, lipsync::SpeakerAdaptation::Search);
    ASSERT_NE(searched, posteriors);
    const std::vector<double> gated =
        align(*samples, lipsync::SpeakerAdaptation::SearchWhereDrifted);
    EXPECT_EQ(gated, drift ? searched : posteriors) << drift;
    drifted += drift ? 1 : 0;
  }
  // One of each.
  EXPECT_EQ(drifted, 1);
}
