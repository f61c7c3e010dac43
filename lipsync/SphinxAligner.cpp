#include "SphinxAligner.h"

#include <ckd_alloc.h>
#include <cmn.h>
#include <fe.h>
#include <feat.h>
#include <genrand.h>
#include <jsgf.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace lipsync {

struct SphinxAligner::Decoder {
  cmd_ln_t* config = nullptr;
  ps_decoder_t* ps = nullptr;
  ~Decoder() {
    if (ps != nullptr) ps_free(ps);
    if (config != nullptr) cmd_ln_free_r(config);
  }
};

namespace {

// A quarter second per call: cancel is seen well within half a second.
constexpr std::size_t kBlockSamples = 4000;
constexpr unsigned long kDitherSeed = 1;

// Decoding block by block normalises the cepstra with a running mean, which would start from
// wherever the last recording left it: the utterance's own mean is found first.
void SetCepstralMean(ps_decoder_t* ps, const std::vector<short>& samples) {
  fe_t* fe = ps_get_fe(ps);
  feat_t* features = ps_get_feat(ps);
  if (fe == nullptr || features == nullptr || features->cmn_struct == nullptr) return;
  const int length = fe_get_output_size(fe);
  if (length != features->cmn_struct->veclen) return;
  constexpr int kFrames = 256;
  auto** cepstra = static_cast<mfcc_t**>(ckd_calloc_2d(kFrames, length, sizeof(mfcc_t)));
  std::vector<double> sum(static_cast<std::size_t>(length), 0.0);
  long count = 0;
  fe_start_utt(fe);
  const int16* at = samples.data();
  std::size_t left = samples.size();
  while (left > 0) {
    int32 frames = kFrames;
    if (fe_process_frames(fe, &at, &left, cepstra, &frames, nullptr) < 0 || frames == 0) break;
    for (int f = 0; f < frames; ++f) {
      for (int i = 0; i < length; ++i) sum[static_cast<std::size_t>(i)] += cepstra[f][i];
    }
    count += frames;
  }
  int32 last = 0;
  fe_end_utt(fe, cepstra[0], &last);
  ckd_free_2d(cepstra);
  if (count == 0) return;
  std::vector<mfcc_t> mean(static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < mean.size(); ++i) {
    mean[i] = static_cast<mfcc_t>(sum[i] / static_cast<double>(count));
  }
  cmn_live_set(features->cmn_struct, mean.data());
}

}  // namespace

bool IsModelVowel(const std::string& phone) {
  static const char* const vowels[] = {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER",
                                       "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
  return std::any_of(std::begin(vowels), std::end(vowels),
                     [&](const char* v) { return phone == v; });
}

bool IsDarkL(const std::vector<AlignedPhone>& phones, std::size_t at) {
  if (at == 0 || at >= phones.size() || phones[at].phone != "L") return false;
  if (!IsModelVowel(phones[at - 1].phone)) return false;
  return at + 1 == phones.size() || !IsModelVowel(phones[at + 1].phone);
}

void HoldOpeningClosures(const std::vector<AlignedPhone>& phones, double least, double keep,
                         std::vector<double>& starts, std::vector<double>& ends) {
  if (starts.size() != phones.size() || ends.size() != phones.size()) return;
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    const std::string& lips = phones[i].phone;
    if (lips != "M" && lips != "B" && lips != "P") continue;
    if (i > 0 && phones[i - 1].phone != "SIL") continue;
    if (!IsModelVowel(phones[i + 1].phone) || ends[i] != starts[i + 1]) continue;
    const double end = std::min(starts[i] + least, ends[i + 1] - keep);
    if (end > ends[i]) {
      ends[i] = end;
      starts[i + 1] = end;
    }
  }
}

void StartPausesSooner(const std::vector<AlignedPhone>& phones, double by, double keep,
                       std::vector<double>& starts, std::vector<double>& ends) {
  if (starts.size() != phones.size() || ends.size() != phones.size()) return;
  static const char* const kept[] = {"SIL", "M", "B", "P", "F", "V"};
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    if (phones[i + 1].phone != "SIL" || ends[i] != starts[i + 1]) continue;
    const std::string& before = phones[i].phone;
    if (std::any_of(std::begin(kept), std::end(kept), [&](const char* k) { return before == k; })) {
      continue;
    }
    const double end = std::max(starts[i] + keep, ends[i] - by);
    if (end < ends[i]) {
      ends[i] = end;
      starts[i + 1] = end;
    }
  }
}

void DelayLIntoVowels(const std::vector<AlignedPhone>& phones, double by, double keep,
                      std::vector<double>& starts, std::vector<double>& ends) {
  if (starts.size() != phones.size() || ends.size() != phones.size()) return;
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    if (phones[i].phone != "L" || !IsModelVowel(phones[i + 1].phone)) continue;
    if (ends[i] != starts[i + 1]) continue;
    const double end = std::min(ends[i] + by, ends[i + 1] - keep);
    if (end > ends[i]) {
      ends[i] = end;
      starts[i + 1] = end;
    }
  }
}

SphinxAligner::SphinxAligner() = default;
SphinxAligner::~SphinxAligner() = default;

const std::vector<std::string>& SphinxAligner::ModelPhones() {
  static const std::vector<std::string> phones = {
      "AA", "AE", "AH",  "AO", "AW", "AY", "B",  "CH", "D", "DH", "EH", "ER", "EY", "F",
      "G",  "HH", "IH",  "IY", "JH", "K",  "L",  "M",  "N", "NG", "OW", "OY", "P",  "R",
      "S",  "SH", "SIL", "T",  "TH", "UH", "UW", "V",  "W", "Y",  "Z",  "ZH"};
  return phones;
}

bool SphinxAligner::Start(double beam) {
  decoder = std::make_unique<Decoder>();
  char beamText[32];
  std::snprintf(beamText, sizeof beamText, "%g", beam);
  char wordBeamText[32];
  std::snprintf(wordBeamText, sizeof wordBeamText, "%g", beam * 1e20);
  // Dither keeps digitally silent stretches from defeating the search; silence removal would
  // drop frames and shift every later phone.
  decoder->config = cmd_ln_init(
      nullptr, ps_args(), TRUE, "-hmm", modelDir.c_str(), "-mdef", mdefPath.c_str(), "-dither",
      "yes", "-remove_silence", "no", "-fsgusefiller", "no", "-bestpath", "no", "-beam", beamText,
      "-pbeam", beamText, "-wbeam", wordBeamText, "-logfn", "/dev/null", nullptr);
  if (decoder->config == nullptr) return false;
  decoder->ps = ps_init(decoder->config);
  if (decoder->ps == nullptr) return false;
  for (const std::string& phone : ModelPhones()) {
    ps_add_word(decoder->ps, phone.c_str(), phone.c_str(), 0);
  }
  return true;
}

AlignResult SphinxAligner::Load(const std::string& dir, const std::string& mdef) {
  modelDir = dir;
  mdefPath = mdef;
  if (!std::ifstream(mdef) || !std::ifstream(dir + "/means")) return AlignResult::ModelMissing;
  return Start(1e-80) ? AlignResult::Ok : AlignResult::ModelMissing;
}

AlignResult SphinxAligner::Decode(const std::vector<short>& samples, const std::string& jsgf,
                                  const std::function<bool(double)>& step,
                                  std::vector<AlignedPhone>& out) {
  ps_decoder_t* ps = decoder->ps;
  // Built here rather than with ps_set_jsgf_string, which never frees the parsed grammar.
  jsgf_t* grammar = jsgf_parse_string(jsgf.c_str(), nullptr);
  if (grammar == nullptr) return AlignResult::NoAlignment;
  jsgf_rule_t* rule = jsgf_get_public_rule(grammar);
  fsg_model_t* fsg =
      rule == nullptr
          ? nullptr
          : jsgf_build_fsg(grammar, rule, ps_get_logmath(ps),
                           static_cast<float32>(cmd_ln_float32_r(decoder->config, "-lw")));
  const int set = fsg == nullptr ? -1 : ps_set_fsg(ps, "align", fsg);
  if (fsg != nullptr) fsg_model_free(fsg);
  jsgf_grammar_free(grammar);
  if (set != 0 || ps_set_search(ps, "align") != 0) return AlignResult::NoAlignment;
  // The utterance's own noise estimate (the front end carries it on from the last recording
  // unless told), cepstral mean and dither from the start: the same recording keys the same
  // however many were aligned before it. The mean's pass leaves the noise estimate of this
  // utterance for the search.
  genrand_seed(kDitherSeed);
  fe_start_stream(ps_get_fe(ps));
  SetCepstralMean(ps, samples);
  genrand_seed(kDitherSeed);
  if (ps_start_utt(ps) != 0) return AlignResult::NoAlignment;
  for (std::size_t at = 0; at < samples.size(); at += kBlockSamples) {
    const std::size_t n = std::min(kBlockSamples, samples.size() - at);
    ps_process_raw(ps, samples.data() + at, n, FALSE, FALSE);
    if (!step(static_cast<double>(at + n) / static_cast<double>(samples.size()))) {
      ps_end_utt(ps);
      return AlignResult::Cancelled;
    }
  }
  ps_end_utt(ps);
  int score = 0;
  if (ps_get_hyp(ps, &score) == nullptr) return AlignResult::NoAlignment;
  out.clear();
  for (ps_seg_t* seg = ps_seg_iter(ps); seg != nullptr; seg = ps_seg_next(seg)) {
    const char* word = ps_seg_word(seg);
    int start = 0;
    int end = 0;
    ps_seg_frames(seg, &start, &end);
    if (word == nullptr || start < 0 || end < start) continue;
    const std::string phone(word);
    if (std::find(ModelPhones().begin(), ModelPhones().end(), phone) == ModelPhones().end()) {
      continue;
    }
    out.push_back({phone, start, end + 1});
  }
  if (out.empty()) return AlignResult::NoAlignment;
  // The decoder counts frames on across utterances; its path always starts at the first one.
  const int base = out.front().start;
  for (AlignedPhone& p : out) {
    p.start -= base;
    p.end -= base;
  }
  return AlignResult::Ok;
}

AlignResult SphinxAligner::Align(const std::vector<short>& samples, const std::string& jsgf,
                                 const std::function<bool(double)>& step,
                                 std::vector<AlignedPhone>& out) {
  AlignResult result = Decode(samples, jsgf, step, out);
  if (result != AlignResult::NoAlignment) return result;
  // One retry with a wider beam before giving up.
  if (!Start(1e-200)) return AlignResult::ModelMissing;
  result = Decode(
      samples, jsgf, [&](double f) { return step(f); }, out);
  Start(1e-80);
  return result;
}

}  // namespace lipsync
