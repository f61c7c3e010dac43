// The auto-key evaluation: espeak-ng speaks sentences whose true phone timing comes from its
// own phoneme events; the auto-key keys each recording and is scored at 24 fps against the
// shapes of the true phones.
//   autokey_eval make DIR SET        writes DIR/clipN.wav, .txt, .truth and DIR/index.txt
//                                    (PELKO_EVAL_RELEASE_EVENTS=1: stops at espeak-ng's events)
//   autokey_eval score DIR PHONEMES [--floor-within P --floor-exact P --floor-closures P
//                                    --floor-keys P]  (PELKO_EVAL_TRUTH=majority: the truth
//                                    framed by the longest shape alone; PELKO_EVAL_ADAPT=0, 1
//                                    or 2: the model not adapted to each speaker, adapted for
//                                    the posteriors (the default), or for them and a second
//                                    search)
//   autokey_eval run DIR SET PHONEMES [floors]   both, the speech made in a child process
//   autokey_eval census DIR PHONEMES  as score, and each wrong frame counted by the true change
//                                    it sits at (shapes and phone classes), late or early
//   autokey_eval sequences PHONEMES TOP DIR...  the scores, then where the keyed shape sequence
//                                    differs from the truth's over all the sets, by edit,
//                                    phones and word, the TOP of each
//   autokey_eval xsheet OUT WAV TEXT PHONEMES FPS [--range A:B --lead N --on E --lang L]
//                                    the editor's reader finds in OUT the keys AutoKey gives
#include <espeak-ng/speak_lib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AutoKey.h"
#include "Pelkowaves.h"
#include "PhonemeFile.h"
#include "ProjectFile.h"
#include "SheetState.h"
#include "edgeCensus.h"
#include "evalSets.h"
#include "frameMath.h"
#include "ipaTables.h"
#include "keyTiming.h"
#include "sequenceCensus.h"

namespace {

constexpr float kFps = 24.0f;
// Pauses espeak-ng leaves inside words (before Italian and Spanish long stops) are part of the
// stop that follows, not a rest an animator would key.
constexpr double kInnerPauseSeconds = 0.06;

struct Event {
  int sample;
  std::string ipa;
};

std::vector<short> gSamples;
std::vector<Event> gEvents;

int OnSynth(short* wave, int count, espeak_EVENT* events) {
  if (wave != nullptr && count > 0) gSamples.insert(gSamples.end(), wave, wave + count);
  for (espeak_EVENT* e = events; e != nullptr && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type == espeakEVENT_PHONEME) {
      char name[9] = {};
      std::memcpy(name, e->id.string, 8);
      gEvents.push_back({e->sample, name});
    }
  }
  return 0;
}

// Rooms other than the plain echo of "reverb": the room's impulse response after the direct
// sound, or none when `condition` names none of them.
//   furnished   soft furnishings: the highs die in 0.15 s, the lows ring 0.6 s
//   far-mic     the microphone across the room: the tail and late reflections over the speaker
//   small-room  a small bright room: short strong reflections colour the sound, a 0.25 s tail
//   slow-room   a tail that builds up over 40 ms before it decays (0.5 s)
std::vector<double> OtherRoom(const std::string& condition, int rate, std::mt19937& random) {
  const auto has = [&](const char* word) { return condition.find(word) != std::string::npos; };
  const auto at = [&](double ms) { return static_cast<std::size_t>(ms * rate / 1000); };
  std::normal_distribution<double> n(0.0, 1.0);
  std::vector<double> ir;
  if (has("furnished")) {
    ir.resize(at(600));
    const double a =
        std::exp(-2.0 * std::numbers::pi * 1200.0 / rate);  // one pole: the lows below 1.2 kHz
    double low = 0;
    for (std::size_t i = 0; i < ir.size(); ++i) {
      const double v = n(random);
      low = (1 - a) * v + a * low;
      const double t = static_cast<double>(i) / rate;
      ir[i] = 0.05 * ((v - low) * std::exp(-6.9 * t / 0.15) +
                      low * std::sqrt((1 + a) / (1 - a)) * std::exp(-6.9 * t / 0.6));
    }
    for (double ms : {6.0, 11.0, 19.0}) ir[at(ms)] += 0.3;
  } else if (has("far-mic")) {
    ir.resize(at(500));
    for (std::size_t i = 0; i < ir.size(); ++i)
      ir[i] = 0.045 * n(random) * std::exp(-6.9 * static_cast<double>(i) / ir.size());
    for (double ms : {9.0, 17.0, 29.0, 41.0}) ir[at(ms)] += 0.3;
  } else if (has("small-room")) {
    ir.resize(at(250));
    for (std::size_t i = 0; i < ir.size(); ++i)
      ir[i] = 0.05 * n(random) * std::exp(-6.9 * static_cast<double>(i) / ir.size());
    for (auto [ms, gain] : {std::pair{2.5, 0.6}, {4.0, 0.5}, {6.5, 0.4}, {9.0, 0.3}})
      ir[at(ms)] += gain;
  } else if (has("slow-room")) {
    ir.resize(at(500));
    for (std::size_t i = 0; i < ir.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      ir[i] = 0.07 * n(random) * (1 - std::exp(-t / 0.015)) * std::exp(-6.9 * t / 0.5);
    }
    for (double ms : {11.0, 19.0}) ir[at(ms)] += 0.15;
  }
  return ir;
}

// Room and noise made in code, the same every run.
void AddConditions(std::vector<short>& s, const std::string& condition, int rate, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<double> x(s.begin(), s.end());
  if (condition.find("reverb") != std::string::npos) {
    // A decaying noise tail (RT60 about 0.4 s, 0.7 s in a "long-reverb" hall) and a few early
    // reflections.
    const bool hall = condition.find("long-reverb") != std::string::npos;
    const std::size_t length = static_cast<std::size_t>((hall ? 0.7 : 0.4) * rate);
    std::normal_distribution<double> n(0.0, 1.0);
    std::vector<double> ir(length);
    for (std::size_t i = 0; i < length; ++i) {
      ir[i] = 0.05 * n(random) * std::exp(-6.9 * static_cast<double>(i) / length);
    }
    for (int ms : {7, 13, 23}) ir[static_cast<std::size_t>(ms * rate / 1000)] += 0.35;
    std::vector<double> wet(x.size(), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i] == 0.0) continue;
      const std::size_t m = std::min(length, x.size() - i);
      for (std::size_t j = 1; j < m; ++j) wet[i + j] += x[i] * ir[j];
    }
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += wet[i];
  }
  if (const std::vector<double> ir = OtherRoom(condition, rate, random); !ir.empty()) {
    // A farther microphone hears less of the speaker and the same room.
    const double direct = condition.find("far-mic") != std::string::npos ? 0.45 : 1.0;
    std::vector<double> wet(x.size(), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i] == 0.0) continue;
      const std::size_t m = std::min(ir.size(), x.size() - i);
      for (std::size_t j = 1; j < m; ++j) wet[i + j] += x[i] * ir[j];
    }
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = direct * x[i] + wet[i];
  }
  if (condition.find("noise") != std::string::npos) {
    double power = 0;
    for (double v : x) power += v * v;
    const double rms = std::sqrt(power / std::max<std::size_t>(1, x.size()));
    // 15 dB below the speech.
    std::normal_distribution<double> n(0.0, rms * std::pow(10.0, -15.0 / 20.0));
    for (double& v : x) v += n(random);
  }
  double peak = 1;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  const double gain = peak > 30000 ? 30000 / peak : 1.0;
  for (std::size_t i = 0; i < x.size(); ++i) s[i] = static_cast<short>(std::lround(x[i] * gain));
}

void WriteWav(const std::string& path, const std::vector<short>& s, int rate) {
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  const auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * 2));
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (short v : s) u16(static_cast<std::uint16_t>(v));
}

// espeak-ng speaks a stop's closure as digital silence but sends the stop's event at its
// release, so the silence would count as the sound before it. The stop starts where the
// silence ending at its event starts: up to 3 ms of sound may come first, 5 ms of silence at
// least. `floor`: the event before, which the stop never moves past.
std::size_t ClosureStart(const std::vector<short>& clean, std::size_t event, std::size_t floor,
                         int rate) {
  const auto quiet = [&](std::size_t i) { return i < clean.size() && std::abs(clean[i]) <= 2; };
  std::size_t at = std::min(event, clean.size());
  const std::size_t slack = static_cast<std::size_t>(rate * 3 / 1000);
  for (std::size_t n = 0; n < slack && at > floor + 1 && !quiet(at - 1); ++n) --at;
  std::size_t start = at;
  while (start > floor + 1 && quiet(start - 1)) --start;
  return at - start >= static_cast<std::size_t>(rate * 5 / 1000) ? start : event;
}

bool IsStop(const std::string& ipa, const std::string& language) {
  lipsync::IpaPhone phone;
  if (!lipsync::LookUpIpa(ipa, phone, language) || phone.modelPhones.empty()) return false;
  const std::string& first = phone.modelPhones.front();
  for (const char* stop : {"P", "B", "T", "D", "K", "G", "CH", "JH"}) {
    if (first == stop) return true;
  }
  return false;
}

// "en-gb+f3": the voice of language en-gb with variant f3.
bool SelectVoice(const std::string& voice) {
  const std::size_t plus = voice.find('+');
  const std::string language = voice.substr(0, plus);
  const std::string variant = plus == std::string::npos ? "" : voice.substr(plus);
  const espeak_VOICE** voices = espeak_ListVoices(nullptr);
  for (int i = 0; voices != nullptr && voices[i] != nullptr; ++i) {
    const espeak_VOICE* v = voices[i];
    if (v->languages != nullptr && language == v->languages + 1 &&
        std::strncmp(v->identifier, "mb/", 3) != 0) {
      return espeak_SetVoiceByName((std::string(v->name) + variant).c_str()) == EE_OK;
    }
  }
  return false;
}

int Make(const std::string& dir, const std::string& set) {
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 1 | 2);
  if (rate <= 0) {
    std::fprintf(stderr, "espeak-ng does not start\n");
    return 1;
  }
  espeak_SetSynthCallback(OnSynth);
  std::filesystem::create_directories(dir);
  std::ofstream index(dir + "/index.txt");
  const std::vector<EvalClip> clips = EvalSet(set);
  if (clips.empty()) {
    std::fprintf(stderr, "no set %s\n", set.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const EvalClip& c = clips[i];
    if (!SelectVoice(c.voice)) {
      std::fprintf(stderr, "no voice %s\n", c.voice.c_str());
      return 1;
    }
    espeak_SetParameter(espeakRATE, c.rate, 0);
    espeak_SetParameter(espeakPITCH, c.pitch, 0);
    gSamples.clear();
    gEvents.clear();
    // A little silence first, as a recording has.
    gSamples.assign(static_cast<std::size_t>(rate / 5), 0);
    const int lead = static_cast<int>(gSamples.size());
    const std::string& said = c.spoken.empty() ? c.text : c.spoken;
    espeak_Synth(said.c_str(), said.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    espeak_Synchronize();
    gSamples.resize(gSamples.size() + static_cast<std::size_t>(rate / 4), 0);
    if (std::getenv("PELKO_EVAL_RELEASE_EVENTS") == nullptr) {
      const std::string language = c.voice.substr(0, c.voice.find('+'));
      for (std::size_t e = 1; e < gEvents.size(); ++e) {
        if (gEvents[e - 1].ipa.empty() || !IsStop(gEvents[e].ipa, language)) continue;
        const auto start =
            ClosureStart(gSamples, static_cast<std::size_t>(gEvents[e].sample + lead),
                         static_cast<std::size_t>(gEvents[e - 1].sample + lead), rate);
        gEvents[e].sample = static_cast<int>(start) - lead;
      }
    }
    AddConditions(gSamples, c.condition, rate, static_cast<unsigned>(i + 1));
    const std::string base = dir + "/clip" + std::to_string(i);
    WriteWav(base + ".wav", gSamples, rate);
    std::ofstream(base + ".txt") << c.text << "\n";
    std::ofstream truth(base + ".truth");
    truth << rate << "\n";
    for (const Event& e : gEvents)
      truth << e.sample + lead << " " << (e.ipa.empty() ? "_" : e.ipa) << "\n";
    truth << gSamples.size() << " _\n";
    index << "clip" << i << " " << c.voice << " " << c.condition << " " << c.rate << "\n";
  }
  return 0;
}

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Score {
  long frames = 0, exact = 0, within = 0, closures = 0, closuresHit = 0, keys = 0, keysNear = 0;
  double audio = 0, cpu = 0;
  int clips = 0, failed = 0;
  void Add(const Score& o) {
    frames += o.frames, exact += o.exact, within += o.within, closures += o.closures;
    closuresHit += o.closuresHit, keys += o.keys, keysNear += o.keysNear, audio += o.audio;
    cpu += o.cpu, clips += o.clips, failed += o.failed;
  }
  static double Pct(long a, long b) { return b == 0 ? 100.0 : 100.0 * a / b; }
  double Within() const { return Pct(within, frames); }
  double Exact() const { return Pct(exact, frames); }
  double Closures() const { return Pct(closuresHit, closures); }
  double Keys() const { return Pct(keysNear, keys); }
};

// The true shapes of a clip: each phone event to the next, pauses rest, short pauses inside
// speech joined to the phone after them. `phones`: the events themselves, for the census.
std::vector<lipsync::TimedShape> TruthOf(const std::string& path,
                                         const std::vector<std::string>& names, int rest,
                                         const std::string& language, std::string& missing,
                                         std::vector<std::string>* kinds = nullptr,
                                         std::vector<SpokenPhone>* phones = nullptr) {
  std::ifstream in(path);
  int rate = 0;
  in >> rate;
  std::vector<Event> events;
  for (Event e; in >> e.sample >> e.ipa;) events.push_back(e);
  std::vector<lipsync::TimedShape> out;
  const auto index = [&](const std::string& n) {
    const auto at = std::find(names.begin(), names.end(), n);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  };
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    double t0 = static_cast<double>(events[i].sample) / rate;
    const double t1 = static_cast<double>(events[i + 1].sample) / rate;
    if (t1 <= t0) continue;
    if (phones != nullptr) phones->push_back({t0, t1, events[i].ipa});
    if (events[i].ipa == "_") {
      const bool inner = i > 0 && events[i + 1].ipa != "_" && t1 - t0 < kInnerPauseSeconds;
      if (!inner) out.push_back({t0, t1, rest});
      if (!inner && kinds != nullptr) kinds->push_back("sil");
      if (inner && i + 1 < events.size()) events[i + 1].sample = events[i].sample;
      continue;
    }
    lipsync::IpaPhone phone;
    if (!lipsync::LookUpIpa(events[i].ipa, phone, language)) {
      missing += " " + events[i].ipa;
      continue;
    }
    if (phone.shapes.empty()) {
      if (!out.empty()) out.back().end = t1;
      continue;
    }
    const double step = (t1 - t0) / static_cast<double>(phone.shapes.size());
    for (std::size_t k = 0; k < phone.shapes.size(); ++k) {
      const int s = index(phone.shapes[k]);
      out.push_back({t0, t0 + step, s < 0 ? rest : s});
      if (kinds != nullptr) {
        kinds->push_back(PhoneClass(k < phone.modelPhones.size() ? phone.modelPhones[k] : ""));
      }
      t0 += step;
    }
  }
  return out;
}

class NoProgress : public lipsync::AutoKeyProgress {
 public:
  void Report(double) override {}
  bool Cancelled() const override { return false; }
};

// Wrong frames by the true change they sit at: late (1 frame, more), early (1, more), other, and
// the true changes of the kind.
struct CensusCount {
  long late1 = 0, late = 0, early1 = 0, early = 0, other = 0, changes = 0;
};

void CountCensus(const std::vector<int>& truth, const std::vector<int>& predicted,
                 const std::vector<lipsync::TimedShape>& truthShapes,
                 const std::vector<std::string>& kinds, const std::vector<std::string>& names,
                 const std::string& group, std::map<std::string, CensusCount>& census) {
  std::vector<TruePhone> phones;
  for (std::size_t i = 0; i < truthShapes.size() && i < kinds.size(); ++i) {
    phones.push_back({truthShapes[i].start, truthShapes[i].end, truthShapes[i].shape, kinds[i]});
  }
  const auto keysOf = [&](int change) {
    const std::string shapes = names[static_cast<std::size_t>(truth[change - 1])] + ">" +
                               names[static_cast<std::size_t>(truth[change])];
    return std::vector<std::string>{"class " + group + " " + ChangeClass(phones, change, kFps, 2),
                                    "shapes " + group + " " + shapes};
  };
  for (std::size_t k = 1; k < truth.size(); ++k) {
    if (truth[k] == truth[k - 1]) continue;
    for (const std::string& key : keysOf(static_cast<int>(k))) ++census[key].changes;
  }
  for (const WrongFrame& w : WrongFramesOf(truth, predicted)) {
    if (w.change < 1) {
      ++census["class " + group + " none"].other;
      continue;
    }
    for (const std::string& key : keysOf(w.change)) {
      CensusCount& c = census[key];
      if (w.miss == EdgeMiss::Late) ++(w.off == 1 ? c.late1 : c.late);
      if (w.miss == EdgeMiss::Early) ++(w.off == 1 ? c.early1 : c.early);
      if (w.miss == EdgeMiss::Other) ++c.other;
    }
  }
}

int ScoreSet(const std::string& dir, const std::string& phonemes, int argc, char** argv, int first,
             bool census = false, SequenceCensus* sequences = nullptr) {
  std::vector<PhonemeShape> table;
  if (ReadPhonemeFile(phonemes + "/Phonem.txt", table) != 0) {
    std::fprintf(stderr, "cannot read %s/Phonem.txt\n", phonemes.c_str());
    return 1;
  }
  std::vector<std::string> names;
  for (const PhonemeShape& s : table) names.push_back(s.ShortName());
  const int rest = static_cast<int>(std::find(names.begin(), names.end(), "rest") - names.begin());
  lipsync::ShapeRoles plain;
  plain.rest = rest;
  plain.closure.assign(names.size(), false);
  std::vector<bool> closure(names.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) closure[i] = names[i] == "MBP" || names[i] == "FV";
  lipsync::ShapeRoles roles = plain;
  roles.closure = closure;
  const char* truthRule = std::getenv("PELKO_EVAL_TRUTH");
  const bool majorityOnly = truthRule != nullptr && std::string(truthRule) == "majority";

  std::map<std::string, Score> byGroup;
  std::map<std::string, Score> byLanguage;
  std::map<std::string, CensusCount> censusCounts;
  Score all;
  std::ifstream index(dir + "/index.txt");
  std::string line;
  bool warmed = false;
  double coldStart = 0;
  double start = 0;
  int unmapped = 0;
  while (std::getline(index, line)) {
    std::istringstream fields(line);
    std::string clip, voice, condition;
    int wpm = 0;
    fields >> clip >> voice >> condition >> wpm;
    const std::string base = dir + "/" + clip;
    Pelkowaves wav;
    if (wav.Load(base + ".wav") != 0) return 1;
    std::ifstream textIn(base + ".txt");
    std::string text((std::istreambuf_iterator<char>(textIn)), {});
    lipsync::ClipAudio audio;
    audio.data = wav.Data();
    audio.bytes = wav.DataLength();
    audio.sampleRate = static_cast<int>(wav.sampleRate);
    audio.channels = wav.channels;
    audio.bitsPerSample = wav.bitsPerSample;
    const double seconds = static_cast<double>(wav.dataSize / 2) / wav.sampleRate;
    lipsync::AutoKeyOptions options;
    if (const char* adapt = std::getenv("PELKO_EVAL_ADAPT")) {
      const std::string how(adapt);
      options.adaptToSpeaker = how == "0"   ? lipsync::SpeakerAdaptation::None
                               : how == "2" ? lipsync::SpeakerAdaptation::Search
                               : how == "3" ? lipsync::SpeakerAdaptation::SearchWhereDrifted
                                            : lipsync::SpeakerAdaptation::Posteriors;
    }
    options.fps = kFps;
    options.firstFrame = 0;
    options.endFrame = static_cast<int>(std::trunc(seconds * kFps));
    // The animator chooses the accent of the recording.
    options.language = voice.substr(0, voice.find('+'));
    NoProgress progress;
    if (!warmed) {
      // The one-time start is not the per-second figure.
      coldStart =
          lipsync::AutoKey(audio, text, options, names, phonemes + "/Phonemap.txt", &progress)
              .startCpuSeconds;
      warmed = true;
    }
    if (std::getenv("PELKO_EVAL_DUMP") != nullptr) std::fprintf(stderr, "CLIP %s\n", base.c_str());
    const double cpu0 = ThreadCpu();
    const lipsync::AutoKeyResult r =
        lipsync::AutoKey(audio, text, options, names, phonemes + "/Phonemap.txt", &progress);
    const double cpu = ThreadCpu() - cpu0 - r.startCpuSeconds;
    start = std::max(start, r.startCpuSeconds);

    std::string missing;
    std::vector<std::string> kinds;
    std::vector<SpokenPhone> spoken;
    const auto truthShapes = TruthOf(base + ".truth", names, rest, options.language, missing,
                                     &kinds, sequences != nullptr ? &spoken : nullptr);
    if (!missing.empty()) {
      // A phone the tables lack would silently read as rest: an error, not a score.
      std::fprintf(stderr, "%s: phones in no table:%s\n", clip.c_str(), missing.c_str());
      ++unmapped;
    }
    std::vector<double> bounds;
    for (int k = 0; k <= options.endFrame; ++k) bounds.push_back(k / static_cast<double>(kFps));
    // The true phones framed by the keys' own rule: the keys an animator would set from the
    // true timing. PELKO_EVAL_TRUTH=majority: each frame its longest shape only.
    std::vector<int> truth =
        lipsync::FrameShapes(truthShapes, bounds, majorityOnly ? plain : roles);
    if (!majorityOnly) lipsync::HoldSingleFrames(truth);
    const std::size_t n = truth.size();
    std::vector<int> predicted(n, rest);
    Score s;
    s.clips = 1;
    s.audio = seconds;
    s.cpu = cpu;
    if (r.code != lipsync::AutoKeyCode::Ok) {
      s.failed = 1;
      std::fprintf(stderr, "%s: %s\n", clip.c_str(), r.detail.c_str());
    }
    int current = rest;
    for (std::size_t k = 0, key = 0; k < n; ++k) {
      while (key < r.keys.size() && r.keys[key].frame <= static_cast<int>(k)) {
        current = r.keys[key++].phoneme;
      }
      predicted[k] = current;
    }
    if (std::getenv("PELKO_EVAL_DUMP") != nullptr) {
      std::string t, p;
      for (std::size_t k = 0; k < n; ++k) {
        t += names[static_cast<std::size_t>(truth[k])].substr(0, 1);
        p += names[static_cast<std::size_t>(predicted[k])].substr(0, 1);
      }
      std::fprintf(stderr, "%s truth %s\n%s keyed %s\n", clip.c_str(), t.c_str(), clip.c_str(),
                   p.c_str());
    }
    if (sequences != nullptr) sequences->AddClip(truth, predicted, spoken, r.heard, names, kFps);
    for (std::size_t k = 0; k < n; ++k) {
      ++s.frames;
      if (predicted[k] == truth[k]) ++s.exact;
      const bool near = predicted[k] == truth[k] || (k > 0 && predicted[k] == truth[k - 1]) ||
                        (k + 1 < n && predicted[k] == truth[k + 1]);
      if (near) ++s.within;
    }
    for (const lipsync::TimedShape& t : truthShapes) {
      if (!closure[static_cast<std::size_t>(t.shape)]) continue;
      const int f0 = static_cast<int>(std::floor(t.start * kFps)) - 1;
      const int f1 = static_cast<int>(std::floor(t.end * kFps)) + 1;
      ++s.closures;
      bool hit = false;
      for (int k = std::max(0, f0); k <= f1 && k < static_cast<int>(n); ++k) {
        if (predicted[static_cast<std::size_t>(k)] == t.shape) {
          hit = true;
          break;
        }
      }
      if (hit) ++s.closuresHit;
      if (!hit && std::getenv("PELKO_EVAL_DUMP") != nullptr) {
        std::fprintf(stderr, "%s missed %s at %.3f-%.3f\n", clip.c_str(),
                     names[static_cast<std::size_t>(t.shape)].c_str(), t.start, t.end);
      }
    }
    for (const lipsync::AutoKeyKey& key : r.keys) {
      if (key.frame == 0) continue;
      ++s.keys;
      for (int k = std::max(1, key.frame - 3); k <= key.frame + 3 && k < static_cast<int>(n); ++k) {
        if (truth[static_cast<std::size_t>(k)] != truth[static_cast<std::size_t>(k - 1)]) {
          ++s.keysNear;
          break;
        }
      }
    }
    if (census) {
      CountCensus(truth, predicted, truthShapes, kinds, names, voice + " " + condition,
                  censusCounts);
    }
    byGroup[voice + " " + condition].Add(s);
    byLanguage[options.language].Add(s);
    all.Add(s);
  }
  std::printf("%-28s %5s %7s %7s %9s %7s %8s %6s\n", "voice / condition", "clips", "exact%", "+-1%",
              "closures", "keys%", "cpu/s", "failed");
  const auto row = [](const std::string& name, const Score& s) {
    std::printf("%-28s %5d %7.1f %7.1f %4ld/%-4ld %7.1f %8.4f %6d\n", name.c_str(), s.clips,
                s.Exact(), s.Within(), s.closuresHit, s.closures, s.Keys(), s.cpu / s.audio,
                s.failed);
  };
  for (const auto& [name, s] : byGroup) row(name, s);
  if (byLanguage.size() > 1) {
    for (const auto& [name, s] : byLanguage) row("language " + name, s);
  }
  row("overall", all);
  std::printf(
      "start: %.3f s CPU the first time (model, dictionary, phonemizer), at most %.3f s "
      "after\n",
      coldStart, start);

  if (census) {
    std::printf("frames %ld exact %ld within %ld closures %ld/%ld\n", all.frames, all.exact,
                all.within, all.closuresHit, all.closures);
    std::printf("census what voice condition change late1 late2+ early1 early2+ other changes\n");
    for (const auto& [key, c] : censusCounts) {
      std::printf("census %s %ld %ld %ld %ld %ld %ld\n", key.c_str(), c.late1, c.late, c.early1,
                  c.early, c.other, c.changes);
    }
  }
  int status = 0;
  for (int i = first; i + 1 < argc; i += 2) {
    const std::string floorName = argv[i];
    const double floor = std::atof(argv[i + 1]);
    const double figure = floorName == "--floor-within"     ? all.Within()
                          : floorName == "--floor-exact"    ? all.Exact()
                          : floorName == "--floor-closures" ? all.Closures()
                          : floorName == "--floor-keys"     ? all.Keys()
                                                            : -1;
    if (figure < floor) {
      std::fprintf(stderr, "%s: %.1f is below %.1f\n", floorName.c_str(), figure, floor);
      status = 1;
    }
  }
  if (all.failed > 0 || unmapped > 0) status = 1;
  return status;
}

int CheckXsheet(int argc, char** argv) {
  const std::string out = argv[2], wavPath = argv[3], textPath = argv[4], phonemes = argv[5];
  lipsync::AutoKeyOptions options;
  options.fps = static_cast<float>(std::atof(argv[6]));
  int end = -1;
  for (int i = 7; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--range") {
      options.firstFrame = std::atoi(value.c_str());
      end = std::atoi(value.substr(value.find(':') + 1).c_str());
    } else if (flag == "--lead") {
      options.lead = std::atoi(value.c_str());
    } else if (flag == "--on") {
      options.exposure = std::atoi(value.c_str());
    } else if (flag == "--lang") {
      options.language = value;
    }
  }
  std::vector<PhonemeShape> table;
  if (ReadPhonemeFile(phonemes + "/Phonem.txt", table) != 0) return 1;
  std::vector<std::string> names;
  for (const PhonemeShape& s : table) names.push_back(s.ShortName());
  // Opened as the editor opens a project: the wave loaded at the file's rate, frames checked.
  ProjectFileData staged;
  const WaveLoader loader = [](const std::string& name, float fps, int& frames) {
    Pelkowaves clip;
    ClipFigures figures;
    if (clip.Load(name) != 0 ||
        !ClipFiguresOf(clip.DataLength(), clip.blockAlign, clip.sampleRate, fps, figures))
      return 1;
    frames = figures.frameCount;
    return 0;
  };
  const int code = ReadProjectFile(out, static_cast<int>(table.size()), loader, staged);
  if (code != 0) {
    std::fprintf(stderr, "the editor cannot open %s: code %d\n", out.c_str(), code);
    return 1;
  }
  Pelkowaves wav;
  if (wav.Load(wavPath) != 0) return 1;
  std::ifstream textIn(textPath);
  const std::string text((std::istreambuf_iterator<char>(textIn)), {});
  lipsync::ClipAudio audio{wav.Data(), wav.DataLength(), static_cast<int>(wav.sampleRate),
                           wav.channels, wav.bitsPerSample};
  options.endFrame = end < 0 ? staged.frameCount : std::min(end, staged.frameCount);
  const lipsync::AutoKeyResult r =
      lipsync::AutoKey(audio, text, options, names, phonemes + "/Phonemap.txt", nullptr);
  // Keyed again by the same loaded engine, as the editor keys a second time: the same keys.
  const lipsync::AutoKeyResult again =
      lipsync::AutoKey(audio, text, options, names, phonemes + "/Phonemap.txt", nullptr);
  bool repeated = again.keys.size() == r.keys.size();
  for (std::size_t i = 0; repeated && i < r.keys.size(); ++i) {
    repeated = again.keys[i].frame == r.keys[i].frame && again.keys[i].phoneme == r.keys[i].phoneme;
  }
  if (!repeated) std::printf("%s: keyed again, the keys differ\n", out.c_str());
  bool same = repeated && r.code == lipsync::AutoKeyCode::Ok &&
              static_cast<int>(r.keys.size()) == staged.track.KeyCount() && !r.keys.empty();
  for (int i = 0; same && i < staged.track.KeyCount(); ++i) {
    same = staged.track.KeyFrameAt(i) == r.keys[static_cast<std::size_t>(i)].frame &&
           staged.track.KeyPhonemeAt(i) == r.keys[static_cast<std::size_t>(i)].phoneme;
  }
  for (const lipsync::AutoKeyKey& k : r.keys) {
    if (k.frame < options.firstFrame || k.frame >= options.endFrame) same = false;
  }
  std::printf("%s: %d keys, %s\n", out.c_str(), staged.track.KeyCount(),
              same ? "the same as AutoKey's" : "NOT the same as AutoKey's");
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 4) return Make(argv[2], argv[3]);
  if (mode == "score" && argc >= 4) return ScoreSet(argv[2], argv[3], argc, argv, 4);
  if (mode == "census" && argc == 4) return ScoreSet(argv[2], argv[3], argc, argv, 4, true);
  if (mode == "xsheet" && argc >= 7) return CheckXsheet(argc, argv);
  if (mode == "sequences" && argc >= 5) {
    // One census over all the sets named.
    SequenceCensus census;
    int status = 0;
    for (int i = 4; i < argc; ++i) status |= ScoreSet(argv[i], argv[2], 0, argv, 0, false, &census);
    census.Print(static_cast<std::size_t>(std::atoi(argv[3])));
    return status;
  }
  if (mode == "run" && argc >= 5) {
    // espeak-ng's engine is process-wide: the speech is made in a process of its own.
    const std::string command =
        std::string("\"") + argv[0] + "\" make \"" + argv[2] + "\" " + argv[3];
    if (std::system(command.c_str()) != 0) return 1;
    return ScoreSet(argv[2], argv[4], argc, argv, 5);
  }
  std::fprintf(stderr,
               "usage: autokey_eval make DIR SET | score DIR PHONEMES [floors] | run DIR SET "
               "PHONEMES [floors] | census DIR PHONEMES | sequences PHONEMES TOP DIR...\n");
  return 2;
}
