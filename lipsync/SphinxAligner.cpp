#include "SphinxAligner.h"

#include <ckd_alloc.h>
#include <cmn.h>
#include <fe.h>
#include <feat.h>
#include <genrand.h>
#include <jsgf.h>
#include <pocketsphinx.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "densityScores.h"
#include "grammarGraph.h"
#include "phoneDurations.h"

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

// The grammar with its equivalent states merged (`MergeEquivalentStates`): the search walks
// every state for every left phone each frame, so its states are much of a second's cost.
fsg_model_t* Compacted(fsg_model_t* fsg, GrammarGraph& merged) {
  GrammarGraph g;
  g.states = fsg_model_n_state(fsg);
  g.start = fsg_model_start_state(fsg);
  g.final = fsg_model_final_state(fsg);
  for (int s = 0; s < g.states; ++s) {
    for (fsg_arciter_t* it = fsg_model_arcs(fsg, s); it != nullptr; it = fsg_arciter_next(it)) {
      const fsg_link_t* link = fsg_arciter_get(it);
      g.arcs.push_back({fsg_link_from_state(link), fsg_link_to_state(link),
                        fsg_link_logs2prob(link), fsg_link_wid(link)});
    }
  }
  merged = MergeEquivalentStates(g);
  fsg_model_t* out = fsg_model_init(fsg_model_name(fsg), fsg->lmath, fsg->lw, merged.states);
  for (int w = 0; w < fsg_model_n_word(fsg); ++w) {
    fsg_model_word_add(out, fsg_model_word_str(fsg, w));
  }
  out->start_state = merged.start;
  out->final_state = merged.final;
  for (const GrammarArc& a : merged.arcs) {
    if (a.word == kNoWord) {
      fsg_model_null_trans_add(out, a.from, a.to, a.logProb);
    } else {
      fsg_model_trans_add(out, a.from, a.to, a.logProb, a.word);
    }
  }
  return out;
}

// The search goes over every state of the grammar for every left phone twice a frame to keep
// the entries that reached it (`fsg_history_end_frame`, a fifth of all the work), though a
// state that no path can have reached yet holds none: while an utterance is searched, it is
// told only of the states reached so far, the first ones of the grammar (each phone lasts some
// frames), and of them all again before the utterance ends or is left.
class ReachedStates {
 public:
  ReachedStates(fsg_model_t* fsg, const GrammarGraph& graph, int phoneFrames)
      : searched(fsg), all(fsg == nullptr ? 0 : fsg_model_n_state(fsg)) {
    if (fsg != nullptr && graph.states == all && phoneFrames > 0) {
      framesToReach = FramesToReach(graph, phoneFrames);
    }
  }
  ~ReachedStates() { All(); }
  ReachedStates(const ReachedStates&) = delete;
  ReachedStates& operator=(const ReachedStates&) = delete;
  // Before the search runs to frame `frames` at the latest.
  void Within(int frames) {
    if (framesToReach.empty()) return;
    searched->n_state = std::clamp(StatesReachedWithin(framesToReach, frames + kSlackFrames),
                                   std::max(1, reached), all);
    reached = searched->n_state;
  }
  void All() {
    if (searched != nullptr) searched->n_state = all;
    framesToReach.clear();
  }

 private:
  // More than the search's own delay behind the audio needs.
  static constexpr int kSlackFrames = 8;
  fsg_model_t* searched;
  int all;
  int reached = 0;
  std::vector<int> framesToReach;
};

// Decoding block by block normalises the cepstra with a running mean, which would start from
// wherever the last recording left it: the utterance's own mean is found first.
void SetCepstralMean(ps_decoder_t* ps, const std::vector<short>& samples,
                     std::vector<std::vector<float>>& kept) {
  kept.clear();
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
      kept.emplace_back(cepstra[f], cepstra[f] + length);
    }
    count += frames;
  }
  int32 last = 0;
  fe_end_utt(fe, cepstra[0], &last);
  if (last > 0) kept.emplace_back(cepstra[0], cepstra[0] + length);
  ckd_free_2d(cepstra);
  if (count == 0) return;
  std::vector<mfcc_t> mean(static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < mean.size(); ++i) {
    mean[i] = static_cast<mfcc_t>(sum[i] / static_cast<double>(count));
  }
  cmn_live_set(features->cmn_struct, mean.data());
  for (std::vector<float>& c : kept) {
    for (std::size_t i = 0; i < c.size(); ++i) c[i] -= static_cast<float>(mean[i]);
  }
}

// Reads the binary parameter files of the model: a text header up to "endhdr", a byte-order
// word, then 32-bit counts and floats.
class ModelFile {
 public:
  explicit ModelFile(const std::string& path) {
    bytes = Contents(path);
    const std::string text(bytes.begin(),
                           bytes.begin() + std::min<std::size_t>(bytes.size(), 4096));
    const std::size_t end = text.find("endhdr\n");
    if (end == std::string::npos) return;
    at = end + 7;
    std::uint32_t magic = 0;
    ok = Read(magic) && magic == 0x11223344u;
  }
  // A file of length-prefixed strings ending in an empty one, then the data.
  static ModelFile Dump(const std::string& path) {
    ModelFile f;
    f.bytes = Contents(path);
    std::int32_t length = 0;
    f.ok = true;
    while (f.Read(length) && length > 0 &&
           f.at + static_cast<std::size_t>(length) <= f.bytes.size()) {
      f.at += static_cast<std::size_t>(length);
    }
    f.ok = f.ok && length == 0;
    return f;
  }
  template <typename T>
  bool Read(T& value) {
    if (at + sizeof(T) > bytes.size()) return ok = false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  template <typename T>
  bool ReadArray(std::vector<T>& out, std::size_t n) {
    if (at + n * sizeof(T) > bytes.size()) return ok = false;
    out.resize(n);
    std::memcpy(out.data(), bytes.data() + at, n * sizeof(T));
    at += n * sizeof(T);
    return true;
  }
  bool ok = false;

 private:
  ModelFile() = default;
  // In one read: the files are megabytes.
  static std::vector<char> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::vector<char> out(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)));
    in.seekg(0);
    if (!in.read(out.data(), static_cast<std::streamsize>(out.size()))) out.clear();
    return out;
  }
  std::vector<char> bytes;
  std::size_t at = 0;
};

}  // namespace

// The model's context-independent phones scored frame by frame outside the search, for the
// posteriors of the phone edges: its Gaussians (one codebook per phone, three streams), its
// mixture weights and its transitions.
struct SphinxAligner::PhoneScorer {
  struct Phone {
    int codebook = 0;
    int tmat = 0;
    std::array<int, 3> senones{};
  };
  int streams = 0;
  int densities = 0;
  int senones = 0;
  std::vector<int> lengths;
  std::vector<float> means;       // [codebook][stream][density][dim]
  std::vector<float> precisions;  // halved inverse variances, same layout
  // Both again as [codebook][stream][dim][density]: a frame is scored against every density
  // of a codebook one dimension at a time.
  std::vector<float> meansByDim;
  std::vector<float> precisionsByDim;
  std::vector<float> norms;           // [codebook][stream][density]
  std::vector<std::uint8_t> weights;  // [stream][density][senone]: -log, quantised
  std::vector<PhoneTransitions> tmats;
  std::map<std::string, Phone> phones;
  // A stream's likeliest densities in one codebook for one frame, best first.
  using Top = DensityTop;
  std::size_t codebooks = 0;
  std::size_t Length(std::size_t stream) const { return static_cast<std::size_t>(lengths[stream]); }
  std::size_t Dims() const {
    std::size_t d = 0;
    for (int l : lengths) d += static_cast<std::size_t>(l);
    return d;
  }
  bool Load(const std::string& dir, const std::string& mdef);
  // Each stream's likeliest densities of `codebook` for a frame's `feature`, as the search
  // scores a frame.
  // `meanData` is `meansByDim` or the means adapted to the recording, in the same layout.
  void TopDensities(const std::vector<float>& feature, int codebook, std::vector<Top>& tops,
                    const float* meanData) const;
  // The log likelihood of a frame in `senone`, from its codebook's `tops`.
  double SenoneScore(const std::vector<Top>& tops, int senone) const;
  // Adds the frames of the aligned `path` (each phone's model in `models`) to each stream's
  // sums for a transform of the means: each frame in its likeliest state, shared among the
  // state's likeliest densities by their posteriors.
  void AddAlignedFrames(const std::vector<std::vector<float>>& cepstra,
                        const std::vector<AlignedPhone>& path,
                        const std::vector<const Phone*>& models,
                        std::vector<MeanTransformStats>& stats) const;
  // `byDensity` in the layout of `meansByDim`.
  std::vector<float> ByDimension(const std::vector<float>& byDensity) const;
  // The means of the `used` codebooks under their stream's transform, the others as they
  // are, in the layout of `meansByDim`.
  std::vector<float> TransformedMeans(const std::vector<MeanTransform>& transforms,
                                      const std::vector<bool>& used) const;
};

namespace {

constexpr double kVarianceFloor = 1e-4;
constexpr std::size_t kNoSlot = std::numeric_limits<std::size_t>::max();
constexpr double kTransitionFloor = 1e-4;
// The mixture weights' log base: 1.0001, quantised by 2^10.
const double kWeightStep = 1024 * std::log(1.0001);

// A stream's likeliest density's share of a senone, exp(0 - weight * kWeightStep): the same
// value the exponential gives, looked up, for a quarter of a frame's exponentials.
double LikeliestShare(std::uint8_t weight) {
  static const std::array<double, 256> shares = [] {
    std::array<double, 256> out{};
    for (std::size_t w = 0; w < out.size(); ++w) {
      out[w] = std::exp(0.0 - static_cast<double>(w) * kWeightStep);
    }
    return out;
  }();
  return shares[weight];
}
// The posteriors of the phone edges, each phone within 4 frames of its best-path frames (2 and
// 8 alike): the model's log likelihoods scaled by 0.1 (the tuning sets scored 0.07 to 0.2
// alike, 0.03 and 1 less), each edge moved 3 frames at most (1 and 2 a little less, 5 alike),
// leaving each phone a frame.
constexpr double kPosteriorScale = 0.1;
constexpr int kPosteriorReachFrames = 4;
constexpr double kPosteriorMostFrames = 3;
// The speaker's transform of each stream's means, estimated from the aligned frames with
// silence (the room) among them, drawn toward no change as if 10 frames had fitted the model
// (3 and 30 alike). Scored on the tuning sets:
// - for the posteriors alone, a full transform, each phone within 12 frames of its best-path
//   frames and its edge moved 8 at most (offsets or scales alone gained less; 8 and 5 less),
//   then twice more within 25 frames of where the last pass left it, moved 20 at most: in a
//   room a stretch of the path drifts a phone or more late, and comes back over the later
//   passes. Under the same transform, so the frames' scores are reused (re-estimating it
//   before each pass gained no more for three times the cost; one later pass 35 frames wide
//   a little less for more; 20 frames, the likeliest path in the wide band, or the later
//   passes only where a start was held at the limit, less; a fourth pass or 30 frames alike);
// - searching again, the same full transform (offsets and scales gained less in English
//   rooms), and the posteriors of the second path under its own transform as for the first.
// Searching every utterance of a recording again costs the 40 s recordings 76% more
// instructions and lost on clean English sets; only an utterance whose path drifted is worth
// it: 7% of its phones' starts held at the limit the same way by the first posterior pass
// (the later passes undo much drift themselves: at 2% to 6% the second search lost frames in
// rooms, at 9% and 12% it gained less; none of the 40 s tuning recordings is searched again).
// A frequency warp of the front end for the speaker's vocal tract (0.88 to 1.12, the likeliest
// for the first path's vowels) gained only without the transform, which moves the means as far:
// with it, posteriors or a search under the warp lost closures, per utterance and per recording.
struct SpeakerSettings {
  MeanTransformKind kind;
  PosteriorPass first;
  int later;
  PosteriorPass wide;
};
constexpr SpeakerSettings kAdaptedPosteriors = {MeanTransformKind::Full, {12, 8}, 2, {25, 20}};
constexpr double kSpeakerPriorFrames = 10;
constexpr double kPosteriorLeastFrames = 1;

bool ReadGaussians(const std::string& path, int& codebooks, int& streams, int& densities,
                   std::vector<int>& lengths, std::vector<float>& data) {
  ModelFile f(path);
  std::int32_t nc = 0, ns = 0, nd = 0;
  if (!f.ok || !f.Read(nc) || !f.Read(ns) || !f.Read(nd) || nc <= 0 || ns <= 0 || nd <= 0) {
    return false;
  }
  std::vector<std::int32_t> l;
  if (!f.ReadArray(l, static_cast<std::size_t>(ns))) return false;
  std::int32_t n = 0;
  if (!f.Read(n) || !f.ReadArray(data, static_cast<std::size_t>(n))) return false;
  codebooks = nc;
  streams = ns;
  densities = nd;
  lengths.assign(l.begin(), l.end());
  std::size_t dims = 0;
  for (int x : lengths) dims += static_cast<std::size_t>(x);
  return data.size() == static_cast<std::size_t>(nc) * static_cast<std::size_t>(nd) * dims;
}

}  // namespace

bool SphinxAligner::PhoneScorer::Load(const std::string& dir, const std::string& mdef) {
  int count = 0;
  std::vector<float> variances;
  int c2 = 0, s2 = 0, d2 = 0;
  std::vector<int> l2;
  if (!ReadGaussians(dir + "/means", count, streams, densities, lengths, means) ||
      !ReadGaussians(dir + "/variances", c2, s2, d2, l2, variances) || c2 != count ||
      s2 != streams || d2 != densities || l2 != lengths) {
    return false;
  }
  codebooks = static_cast<std::size_t>(count);
  const std::size_t dims = Dims();
  precisions.resize(variances.size());
  norms.assign(static_cast<std::size_t>(count * streams * densities), 0.0f);
  for (int c = 0; c < count; ++c) {
    std::size_t base = static_cast<std::size_t>(c) * static_cast<std::size_t>(densities) * dims;
    for (int s = 0, from = 0; s < streams; from += lengths[static_cast<std::size_t>(s)], ++s) {
      const int length = lengths[static_cast<std::size_t>(s)];
      for (int d = 0; d < densities; ++d) {
        double norm = 0;
        for (int k = 0; k < length; ++k) {
          const std::size_t at =
              base + static_cast<std::size_t>(from) * static_cast<std::size_t>(densities) +
              static_cast<std::size_t>(d * length + k);
          const double v = std::max<double>(variances[at], kVarianceFloor);
          precisions[at] = static_cast<float>(0.5 / v);
          norm -= 0.5 * std::log(2 * 3.14159265358979323846 * v);
        }
        norms[static_cast<std::size_t>((c * streams + s) * densities + d)] =
            static_cast<float>(norm);
      }
    }
  }
  ModelFile dump = ModelFile::Dump(dir + "/sendump");
  std::int32_t rows = 0, columns = 0;
  if (!dump.ok || !dump.Read(rows) || !dump.Read(columns) || rows != densities || columns <= 0 ||
      !dump.ReadArray(weights, static_cast<std::size_t>(streams * rows * columns))) {
    return false;
  }
  senones = columns;
  ModelFile t(dir + "/transition_matrices");
  std::int32_t n = 0, from = 0, to = 0, size = 0;
  std::vector<float> values;
  if (!t.ok || !t.Read(n) || !t.Read(from) || !t.Read(to) || from != 3 || to != 4 ||
      !t.Read(size) || !t.ReadArray(values, static_cast<std::size_t>(size)) ||
      size != n * from * to) {
    return false;
  }
  tmats.assign(static_cast<std::size_t>(n), {});
  for (std::size_t m = 0; m < tmats.size(); ++m) {
    for (std::size_t a = 0; a < 3; ++a) {
      for (std::size_t b = 0; b < 4; ++b) {
        const double p = values[(m * 3 + a) * 4 + b];
        tmats[m][a][b] = b >= a && p > 0 ? std::log(std::max(p, kTransitionFloor))
                                         : -std::numeric_limits<double>::infinity();
      }
    }
  }
  std::ifstream in(mdef);
  std::string line;
  int index = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, left, right, position, attribute;
    Phone p;
    if (!(fields >> name >> left >> right >> position >> attribute >> p.tmat >> p.senones[0] >>
          p.senones[1] >> p.senones[2]) ||
        left != "-") {
      continue;
    }
    p.codebook = index++;
    if (p.codebook >= count || p.tmat < 0 || p.tmat >= n) return false;
    for (int senone : p.senones) {
      if (senone < 0 || senone >= senones) return false;
    }
    phones[name] = p;
  }
  meansByDim = ByDimension(means);
  precisionsByDim = ByDimension(precisions);
  return !phones.empty();
}

namespace {

// Each edge between phones i and i + 1 that touch and that `moves(i)` names, `by` later, the
// phone after keeping `keep`.
template <typename Test>
void DelayEdges(const std::vector<AlignedPhone>& phones, Test moves, double by, double keep,
                std::vector<double>& starts, std::vector<double>& ends) {
  if (starts.size() != phones.size() || ends.size() != phones.size()) return;
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    if (!moves(i) || ends[i] != starts[i + 1]) continue;
    const double end = std::min(ends[i] + by, ends[i + 1] - keep);
    if (end > ends[i]) {
      ends[i] = end;
      starts[i + 1] = end;
    }
  }
}

// The same `by` sooner, the phone before keeping `keep`.
template <typename Test>
void AdvanceEdges(const std::vector<AlignedPhone>& phones, Test moves, double by, double keep,
                  std::vector<double>& starts, std::vector<double>& ends) {
  if (starts.size() != phones.size() || ends.size() != phones.size()) return;
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    if (!moves(i) || ends[i] != starts[i + 1]) continue;
    const double end = std::max(starts[i] + keep, ends[i] - by);
    if (end < ends[i]) {
      ends[i] = end;
      starts[i + 1] = end;
    }
  }
}

}  // namespace

void FollowPosteriorStarts(std::vector<AlignedPhone>& path, const std::vector<double>& starts) {
  if (starts.size() != path.size()) return;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!std::isfinite(starts[i])) continue;
    const long frame = std::lround(starts[i]);
    const bool joined = i > 0 && path[i - 1].end == path[i].start;
    if (joined && frame > path[i - 1].start && frame < path[i].end) {
      path[i].start = static_cast<int>(frame);
      path[i - 1].end = path[i].start;
    }
    path[i].posteriorStart = starts[i];
    path[i].posteriorOf = path[i].start;
  }
}

bool FollowPosteriorPasses(std::vector<AlignedPhone>& path,
                           const std::vector<PhoneTransitions>& phones, int frames,
                           const std::vector<PosteriorPass>& passes,
                           const std::function<double(std::size_t, int, int)>& emit,
                           StartDrift* firstDrift) {
  if (phones.size() != path.size()) return false;
  for (std::size_t n = 0; n < passes.size(); ++n) {
    const PosteriorPass& pass = passes[n];
    std::vector<int> from;
    std::vector<int> to;
    std::vector<int> best;
    for (const AlignedPhone& p : path) {
      from.push_back(std::max(0, p.start - pass.reach));
      to.push_back(std::min(frames, p.end + pass.reach));
      best.push_back(p.start);
    }
    const std::vector<std::vector<FramePosterior>> posteriors =
        PhoneStartPosteriors(phones, from, to, frames, emit);
    if (posteriors.size() != path.size()) return false;
    const std::vector<double> moved =
        PosteriorStarts(best, posteriors, pass.most, kPosteriorLeastFrames);
    if (n == 0 && firstDrift != nullptr) *firstDrift = DriftOf(best, moved, pass.most);
    FollowPosteriorStarts(path, moved);
    for (std::size_t i = 0; i < path.size(); ++i)
      path[i].posteriorSpread = StartSpread(posteriors[i]);
  }
  return true;
}

void EdgeSeconds(const std::vector<AlignedPhone>& phones, double frameSeconds, double offsetSeconds,
                 std::vector<double>& starts, std::vector<double>& ends) {
  const auto seconds = [&](double frames) { return frames * frameSeconds + offsetSeconds; };
  const auto startOf = [&](const AlignedPhone& p) {
    return seconds(p.posteriorOf == p.start ? p.posteriorStart : p.start);
  };
  starts.clear();
  ends.clear();
  for (std::size_t i = 0; i < phones.size(); ++i) {
    starts.push_back(startOf(phones[i]));
    const bool joined = i + 1 < phones.size() && phones[i + 1].start == phones[i].end;
    ends.push_back(joined ? startOf(phones[i + 1]) : seconds(phones[i].end));
  }
}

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

bool IsModelStop(const std::string& phone) {
  static const char* const stops[] = {"P", "B", "T", "D", "K", "G"};
  return std::any_of(std::begin(stops), std::end(stops), [&](const char* s) { return phone == s; });
}

bool IsStopIntoVowel(const std::vector<AlignedPhone>& phones, std::size_t at) {
  if (at + 1 >= phones.size() || phones[at].end != phones[at + 1].start) return false;
  return IsModelVowel(phones[at + 1].phone) && IsModelStop(phones[at].phone);
}

bool IsFricativeIntoVowel(const std::vector<AlignedPhone>& phones, std::size_t at) {
  static const char* const fricatives[] = {"F",  "V",  "TH", "DH", "S", "Z",
                                           "SH", "ZH", "CH", "JH", "HH"};
  if (at + 1 >= phones.size() || phones[at].end != phones[at + 1].start) return false;
  const std::string& hiss = phones[at].phone;
  return IsModelVowel(phones[at + 1].phone) &&
         std::any_of(std::begin(fricatives), std::end(fricatives),
                     [&](const char* f) { return hiss == f; });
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
  static const char* const kept[] = {"SIL", "M", "B", "P", "F", "V"};
  AdvanceEdges(
      phones,
      [&](std::size_t i) {
        const std::string& before = phones[i].phone;
        return phones[i + 1].phone == "SIL" &&
               std::none_of(std::begin(kept), std::end(kept),
                            [&](const char* k) { return before == k; });
      },
      by, keep, starts, ends);
}

void DelayLIntoVowels(const std::vector<AlignedPhone>& phones, double by, double keep,
                      std::vector<double>& starts, std::vector<double>& ends) {
  DelayEdges(
      phones,
      [&](std::size_t i) { return phones[i].phone == "L" && IsModelVowel(phones[i + 1].phone); },
      by, keep, starts, ends);
}

void DelayVowelsIntoL(const std::vector<AlignedPhone>& phones, double by, double keep,
                      std::vector<double>& starts, std::vector<double>& ends) {
  DelayEdges(
      phones,
      [&](std::size_t i) { return IsModelVowel(phones[i].phone) && phones[i + 1].phone == "L"; },
      by, keep, starts, ends);
}

void StartVowelsAfterStopsSooner(const std::vector<AlignedPhone>& phones, double by, double keep,
                                 std::vector<double>& starts, std::vector<double>& ends) {
  AdvanceEdges(
      phones, [&](std::size_t i) { return IsStopIntoVowel(phones, i); }, by, keep, starts, ends);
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
  scorer = std::make_unique<PhoneScorer>();
  if (!scorer->Load(dir, mdef)) scorer.reset();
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
  fsg_model_t* built =
      rule == nullptr
          ? nullptr
          : jsgf_build_fsg(grammar, rule, ps_get_logmath(ps),
                           static_cast<float32>(cmd_ln_float32_r(decoder->config, "-lw")));
  GrammarGraph merged;
  fsg_model_t* fsg = built == nullptr ? nullptr : Compacted(built, merged);
  if (built != nullptr) fsg_model_free(built);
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
  std::vector<std::vector<float>> cepstra;
  SetCepstralMean(ps, samples, cepstra);
  genrand_seed(kDitherSeed);
  if (ps_start_utt(ps) != 0) return AlignResult::NoAlignment;
  int phoneFrames = scorer == nullptr ? 1 : std::numeric_limits<int>::max();
  if (scorer != nullptr) {
    for (const PhoneTransitions& t : scorer->tmats)
      phoneFrames = std::min(phoneFrames, FewestFrames(t));
  }
  ReachedStates reached(ps_get_fsg(ps, "align"), merged, phoneFrames);
  const double samplesPerFrame =
      cmd_ln_float32_r(decoder->config, "-samprate") /
      std::max(1, static_cast<int>(cmd_ln_int32_r(decoder->config, "-frate")));
  for (std::size_t at = 0; at < samples.size(); at += kBlockSamples) {
    const std::size_t n = std::min(kBlockSamples, samples.size() - at);
    reached.Within(static_cast<int>(std::ceil(static_cast<double>(at + n) / samplesPerFrame)) + 1);
    ps_process_raw(ps, samples.data() + at, n, FALSE, FALSE);
    if (!step(static_cast<double>(at + n) / static_cast<double>(samples.size()))) {
      reached.All();
      ps_end_utt(ps);
      return AlignResult::Cancelled;
    }
  }
  reached.All();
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
  SetPosteriorStarts(cepstra, out);
  return AlignResult::Ok;
}

namespace {

// The model's three streams for frame `t`: the cepstra, their change over 2 frames either
// side, and that change's change, the recording's ends repeated.
void FrameFeatures(const std::vector<std::vector<float>>& cepstra, int t, std::vector<float>& out) {
  const auto c = [&](int at) -> const std::vector<float>& {
    const int last = static_cast<int>(cepstra.size()) - 1;
    return cepstra[static_cast<std::size_t>(std::clamp(at, 0, last))];
  };
  const std::size_t length = cepstra[0].size();
  out.resize(3 * length);
  for (std::size_t k = 0; k < length; ++k) {
    out[k] = c(t)[k];
    out[length + k] = c(t + 2)[k] - c(t - 2)[k];
    out[2 * length + k] = (c(t + 3)[k] - c(t - 1)[k]) - (c(t + 1)[k] - c(t - 3)[k]);
  }
}

}  // namespace

void SphinxAligner::PhoneScorer::TopDensities(const std::vector<float>& feature, int codebook,
                                              std::vector<Top>& tops, const float* meanData) const {
  tops.assign(static_cast<std::size_t>(streams), {});
  const std::size_t dims = Dims();
  const auto d = static_cast<std::size_t>(densities);
  for (std::size_t s = 0, offset = 0; s < tops.size(); offset += Length(s), ++s) {
    const std::size_t at = static_cast<std::size_t>(codebook) * tops.size() + s;
    const std::size_t base = static_cast<std::size_t>(codebook) * d * dims + offset * d;
    LikeliestDensities(feature.data() + offset, Length(s), meanData + base,
                       precisionsByDim.data() + base, norms.data() + at * d, d, tops[s]);
  }
}

double SphinxAligner::PhoneScorer::SenoneScore(const std::vector<Top>& tops, int senone) const {
  double total = 0;
  for (std::size_t s = 0; s < tops.size(); ++s) {
    const Top& top = tops[s];
    double sum = 0;
    for (std::size_t k = 0; k < top.score.size(); ++k) {
      const std::size_t w =
          (s * static_cast<std::size_t>(densities) + static_cast<std::size_t>(top.density[k])) *
              static_cast<std::size_t>(senones) +
          static_cast<std::size_t>(senone);
      sum += k == 0 && std::isfinite(top.score[0])
                 ? LikeliestShare(weights[w])
                 : std::exp(top.score[k] - top.score[0] - weights[w] * kWeightStep);
    }
    total += top.score[0] + std::log(sum);
  }
  return total;
}

void SphinxAligner::PhoneScorer::AddAlignedFrames(const std::vector<std::vector<float>>& cepstra,
                                                  const std::vector<AlignedPhone>& path,
                                                  const std::vector<const Phone*>& models,
                                                  std::vector<MeanTransformStats>& stats) const {
  const auto d = static_cast<std::size_t>(densities);
  const std::size_t dims = Dims();
  // Occupancy and occupancy-weighted frame sums of each density of each stream and codebook
  // the path touched, found before any is added to the stream's sums.
  // Each touched density's slot in `occupancy` and `sums` (Length(s) values a slot).
  std::vector<std::size_t> slot(codebooks * d * lengths.size(), kNoSlot);
  std::vector<double> occupancy;
  std::vector<std::size_t> sumAt;
  std::vector<double> sums;
  std::vector<std::size_t> touched;
  std::vector<float> feature;
  std::vector<std::vector<float>> features;
  std::vector<std::vector<Top>> tops;
  for (std::size_t i = 0; i < path.size() && i < models.size(); ++i) {
    const AlignedPhone& p = path[i];
    const Phone& phone = *models[i];
    const int frames = p.end - p.start;
    if (frames <= 0) continue;
    features.assign(static_cast<std::size_t>(frames), {});
    tops.assign(static_cast<std::size_t>(frames), {});
    for (int t = 0; t < frames; ++t) {
      FrameFeatures(cepstra, p.start + t, features[static_cast<std::size_t>(t)]);
      TopDensities(features[static_cast<std::size_t>(t)], phone.codebook,
                   tops[static_cast<std::size_t>(t)], meansByDim.data());
    }
    const std::vector<int> states =
        PhoneStates(frames, tmats[static_cast<std::size_t>(phone.tmat)], [&](int state, int t) {
          return SenoneScore(tops[static_cast<std::size_t>(t)],
                             phone.senones[static_cast<std::size_t>(state)]);
        });
    const auto codebook = static_cast<std::size_t>(phone.codebook);
    for (int t = 0; t < frames; ++t) {
      const auto f = static_cast<std::size_t>(t);
      const auto senone = static_cast<std::size_t>(
          phone.senones[static_cast<std::size_t>(std::clamp(states[f], 0, 2))]);
      for (std::size_t s = 0, offset = 0; s < tops[f].size(); offset += Length(s), ++s) {
        const Top& top = tops[f][s];
        std::array<double, 4> share{};
        double total = 0;
        for (std::size_t k = 0; k < share.size(); ++k) {
          if (!std::isfinite(top.score[k])) continue;
          const std::size_t w = (s * d + static_cast<std::size_t>(top.density[k])) *
                                    static_cast<std::size_t>(senones) +
                                senone;
          share[k] = k == 0 ? LikeliestShare(weights[w])
                            : std::exp(top.score[k] - top.score[0] - weights[w] * kWeightStep);
          total += share[k];
        }
        if (!(total > 0)) continue;
        for (std::size_t k = 0; k < share.size(); ++k) {
          if (share[k] <= 0) continue;
          const double g = share[k] / total;
          const std::size_t density = static_cast<std::size_t>(top.density[k]);
          const std::size_t at = (codebook * lengths.size() + s) * d + density;
          if (slot[at] == kNoSlot) {
            slot[at] = touched.size();
            touched.push_back(at);
            occupancy.push_back(0);
            sumAt.push_back(sums.size());
            sums.resize(sums.size() + Length(s), 0);
          }
          occupancy[slot[at]] += g;
          double* sum = sums.data() + sumAt[slot[at]];
          const float* x = features[f].data() + offset;
          for (std::size_t j = 0; j < Length(s); ++j) sum[j] += g * x[j];
        }
      }
    }
  }
  std::vector<float> inverse;
  for (std::size_t t = 0; t < touched.size(); ++t) {
    const std::size_t at = touched[t];
    const std::size_t density = at % d;
    const std::size_t s = (at / d) % lengths.size();
    const std::size_t codebook = at / d / lengths.size();
    std::size_t offset = 0;
    for (std::size_t j = 0; j < s; ++j) offset += Length(j);
    const std::size_t base = codebook * d * dims + offset * d + density * Length(s);
    inverse.resize(Length(s));
    for (std::size_t j = 0; j < Length(s); ++j) inverse[j] = 2 * precisions[base + j];
    if (s < stats.size())
      stats[s].Add(means.data() + base, inverse.data(), occupancy[t], sums.data() + sumAt[t]);
  }
}

std::vector<float> SphinxAligner::PhoneScorer::ByDimension(
    const std::vector<float>& byDensity) const {
  std::vector<float> out(byDensity.size());
  const auto d = static_cast<std::size_t>(densities);
  const std::size_t dims = Dims();
  for (std::size_t c = 0; c < codebooks; ++c) {
    for (std::size_t s = 0, offset = 0; s < lengths.size(); offset += Length(s), ++s) {
      const std::size_t base = c * d * dims + offset * d;
      for (std::size_t k = 0; k < d; ++k) {
        for (std::size_t i = 0; i < Length(s); ++i) {
          out[base + i * d + k] = byDensity[base + k * Length(s) + i];
        }
      }
    }
  }
  return out;
}

std::vector<float> SphinxAligner::PhoneScorer::TransformedMeans(
    const std::vector<MeanTransform>& transforms, const std::vector<bool>& used) const {
  std::vector<float> out = meansByDim;
  const auto d = static_cast<std::size_t>(densities);
  const std::size_t dims = Dims();
  for (std::size_t c = 0; c < codebooks && c < used.size(); ++c) {
    if (!used[c]) continue;
    for (std::size_t s = 0, offset = 0; s < lengths.size(); offset += Length(s), ++s) {
      if (s >= transforms.size() || transforms[s].dims != Length(s)) continue;
      const std::size_t base = c * d * dims + offset * d;
      ApplyMeanTransformByDim(transforms[s], meansByDim.data() + base, d, out.data() + base);
    }
  }
  return out;
}

namespace {

// A stretch of the path that drifted in a room, found and mended by the phones' lengths: the
// likeliest path with each phone's length weighed by its prior in read speech, at the
// speaker's own pace (`SpeakingRate`, 0.5 to 2.5 times the priors'), each phone within 12
// frames of the path and 1 s long at most (a pause any length), the lengths' log priors 3
// times the posteriors' scaled log likelihoods (2 alike, 4 and 6 less, 1 lost). A run of 3
// phones or more (2 lost in the languages) whose starts lie 2 frames or more off that path
// the same way (3 gained less) takes it, its starts at their medians under one pass around
// it as the first pass, where a phone in or beside the run is 3 spreads or more off its
// prior's length (2.75 mended one clip more; 2 and 2.5 lost on the long recordings): a phone
// stretched far past any plausible length, its neighbours squeezed. Weighing every phone's
// length, or taking the whole weighed path, lost on clean speech and the long recordings.
// Only the phones within 8 of such a phone are weighed, the window's outer edges kept (12
// alike; the whole utterance lost a closure and cost 1% more instructions on a long
// recording).
constexpr double kLengthWeight = 3;
constexpr int kLengthReachFrames = 12;
constexpr int kLongestPhoneFrames = 100;
constexpr std::size_t kDriftedRunPhones = 3;
constexpr int kDriftedShiftFrames = 2;
constexpr double kImplausibleSpreads = 3;
constexpr double kFrameSeconds = 0.01;
constexpr std::size_t kWindowPhones = 8;

// Phones [first, end) of `path` mended where they drifted, their outer edges kept.
void MendWindow(std::vector<AlignedPhone>& path, const std::vector<PhoneTransitions>& phones,
                std::size_t first, std::size_t end, const std::vector<DurationPrior>& priors,
                const std::vector<bool>& implausible,
                const std::function<double(std::size_t, int, int)>& emit) {
  const int offset = path[first].start;
  const int frames = path[end - 1].end - offset;
  const std::vector<PhoneTransitions> chain(phones.begin() + static_cast<std::ptrdiff_t>(first),
                                            phones.begin() + static_cast<std::ptrdiff_t>(end));
  const auto local = [&](std::size_t i, int state, int t) {
    return emit(first + i, state, t + offset);
  };
  std::vector<int> from;
  std::vector<int> to;
  std::vector<int> longest;
  std::vector<int> starts;
  for (std::size_t i = first; i < end; ++i) {
    from.push_back(std::max(0, path[i].start - offset - kLengthReachFrames));
    to.push_back(std::min(frames, path[i].end - offset + kLengthReachFrames));
    longest.push_back(priors[i].median > 0 ? kLongestPhoneFrames : frames);
    starts.push_back(path[i].start - offset);
  }
  const std::vector<int> weighed = DurationWeighedStarts(
      chain, from, to, frames, longest, local, [&](std::size_t i, int length) {
        return kLengthWeight * DurationLogPrior(priors[first + i], kFrameSeconds * length);
      });
  if (weighed.size() != chain.size()) return;
  std::vector<DriftedStretch> stretches;
  for (const DriftedStretch& s :
       DriftedStretches(starts, weighed, kDriftedRunPhones, kDriftedShiftFrames)) {
    const std::size_t last = std::min(first + s.end, path.size() - 1);
    if (std::any_of(implausible.begin() + static_cast<std::ptrdiff_t>(first + s.first - 1),
                    implausible.begin() + static_cast<std::ptrdiff_t>(last + 1),
                    [](bool b) { return b; })) {
      stretches.push_back(s);
    }
  }
  if (stretches.empty()) return;
  std::vector<AlignedPhone> moved(path.begin() + static_cast<std::ptrdiff_t>(first),
                                  path.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t i = 0; i < moved.size(); ++i) {
    moved[i].start = weighed[i];
    moved[i].end = i + 1 < moved.size() ? weighed[i + 1] : frames;
  }
  const std::vector<PosteriorPass> around = {{kPosteriorReachFrames, kPosteriorMostFrames}};
  if (!FollowPosteriorPasses(moved, chain, frames, around, local)) return;
  for (AlignedPhone& p : moved) {
    p.start += offset;
    p.end += offset;
    p.posteriorStart += offset;
    p.posteriorOf += offset;
  }
  for (const DriftedStretch& s : stretches) {
    const std::size_t a = first + s.first;
    const std::size_t b = first + s.end;
    const int stop = b < path.size() ? path[b].start : path.back().end;
    if (moved[s.end - 1].start >= stop || moved[s.first].start <= path[a - 1].start) continue;
    for (std::size_t i = a; i < b; ++i) path[i] = moved[i - first];
    path[a - 1].end = path[a].start;
    path[b - 1].end = stop;
  }
}

void MendDriftedStretches(std::vector<AlignedPhone>& path,
                          const std::vector<PhoneTransitions>& phones,
                          const std::function<double(std::size_t, int, int)>& emit) {
  if (path.empty() || phones.size() != path.size()) return;
  const PathLengths lengths = LengthsOf(path);
  const std::vector<std::string>& names = lengths.phones;
  const std::vector<double>& seconds = lengths.seconds;
  const double pace = SpeakingRate(names, seconds, kSlowestPace, kFastestPace);
  std::vector<DurationPrior> priors;
  std::vector<bool> implausible;
  for (std::size_t i = 0; i < path.size(); ++i) {
    DurationPrior prior = DurationPriorOf(names[i]);
    prior.median /= pace;
    priors.push_back(prior);
    implausible.push_back(SpreadsFromMedian(prior, seconds[i]) >= kImplausibleSpreads);
  }
  // Only around a phone far off its length: most of the path costs nothing.
  for (std::size_t k = 0; k < path.size(); ++k) {
    if (!implausible[k]) continue;
    const std::size_t first = k > kWindowPhones ? k - kWindowPhones : 0;
    std::size_t end = std::min(path.size(), k + kWindowPhones + 1);
    while (end < path.size() &&
           std::any_of(implausible.begin() + static_cast<std::ptrdiff_t>(end),
                       implausible.begin() +
                           static_cast<std::ptrdiff_t>(std::min(path.size(), end + kWindowPhones)),
                       [](bool b) { return b; })) {
      end = std::min(path.size(), end + kWindowPhones);
    }
    MendWindow(path, phones, first, end, priors, implausible, emit);
    k = end - 1;
  }
}

}  // namespace

PathLengths LengthsOf(const std::vector<AlignedPhone>& path) {
  PathLengths out;
  for (const AlignedPhone& p : path) {
    out.phones.push_back(p.phone);
    out.seconds.push_back(kFrameSeconds * (p.end - p.start));
  }
  return out;
}

void SphinxAligner::SetPosteriorStarts(const std::vector<std::vector<float>>& cepstra,
                                       std::vector<AlignedPhone>& path) {
  if (scorer == nullptr || path.empty() || cepstra.empty()) return;
  const PhoneScorer& m = *scorer;
  const SpeakerSettings settings = kAdaptedPosteriors;
  std::vector<PosteriorPass> passes = {{kPosteriorReachFrames, kPosteriorMostFrames}};
  if (adapt != SpeakerAdaptation::None) {
    passes = {settings.first};
    passes.insert(passes.end(), static_cast<std::size_t>(settings.later), settings.wide);
  }
  // The search's frames are the front end's, its last one sometimes left out.
  const int frames = path.back().end;
  if (frames <= 0 || static_cast<int>(cepstra.size()) + 1 < frames ||
      m.Dims() != 3 * cepstra[0].size()) {
    return;
  }
  std::vector<PhoneTransitions> chain;
  std::vector<const PhoneScorer::Phone*> models;
  for (const AlignedPhone& p : path) {
    const auto found = m.phones.find(p.phone);
    if (found == m.phones.end()) return;
    models.push_back(&found->second);
    PhoneTransitions a = m.tmats[static_cast<std::size_t>(found->second.tmat)];
    for (auto& row : a) {
      for (double& x : row) x *= kPosteriorScale;
    }
    chain.push_back(a);
  }
  std::vector<float> adapted;
  const float* meanData = m.meansByDim.data();
  pathTransforms.clear();
  if (adapt != SpeakerAdaptation::None) {
    std::vector<MeanTransformStats> stats;
    for (std::size_t s = 0; s < m.lengths.size(); ++s) stats.emplace_back(m.Length(s));
    m.AddAlignedFrames(cepstra, path, models, stats);
    for (const MeanTransformStats& stream : stats) {
      pathTransforms.push_back(EstimateMeanTransform(stream, settings.kind, kSpeakerPriorFrames));
    }
    std::vector<bool> used(m.codebooks, false);
    for (const PhoneScorer::Phone* phone : models)
      used[static_cast<std::size_t>(phone->codebook)] = true;
    adapted = m.TransformedMeans(pathTransforms, used);
    meanData = adapted.data();
  }
  // Each frame's scores in a codebook's three senones are found once for every pass (a
  // codebook is one phone's); a pass asks for frames in order, so a frame's features are found
  // once while it asks.
  const double unscored = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> scores(static_cast<std::size_t>(frames) * m.codebooks * 3, unscored);
  std::vector<float> feature;
  int featureFrame = -1;
  std::vector<PhoneScorer::Top> top;
  const auto emit = [&](std::size_t i, int state, int t) {
    const PhoneScorer::Phone& phone = *models[i];
    double* cell =
        scores.data() +
        (static_cast<std::size_t>(t) * m.codebooks + static_cast<std::size_t>(phone.codebook)) * 3;
    if (std::isnan(cell[0])) {
      if (t != featureFrame) {
        featureFrame = t;
        FrameFeatures(cepstra, t, feature);
      }
      m.TopDensities(feature, phone.codebook, top, meanData);
      for (std::size_t k = 0; k < 3; ++k)
        cell[k] = kPosteriorScale * m.SenoneScore(top, phone.senones[k]);
    }
    return cell[static_cast<std::size_t>(state)];
  };
  const bool followed = FollowPosteriorPasses(
      path, chain, frames, passes, emit, adapt == SpeakerAdaptation::None ? nullptr : &pathDrift);
  if (followed && adapt != SpeakerAdaptation::None) MendDriftedStretches(path, chain, emit);
}

bool SphinxAligner::SearchWith(const std::vector<MeanTransform>& transforms) {
  // The recogniser reads a transform only from a file: a private one in the temporary folder.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return false;
  std::string path = (folder / "pelko-mllr-XXXXXX").string();
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  const std::string text = MllrText(transforms);
  FILE* f = fdopen(fd, "w");
  if (f == nullptr) {
    close(fd);
    std::remove(name.data());
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) {
    std::remove(name.data());
    return false;
  }
  ps_mllr_t* mllr = ps_mllr_read(name.data());
  std::remove(name.data());
  if (mllr == nullptr) return false;
  // The decoder keeps the transform.
  return ps_update_mllr(decoder->ps, mllr) != nullptr;
}

AlignResult SphinxAligner::Align(const std::vector<short>& samples, const std::string& jsgf,
                                 const std::function<bool(double)>& step,
                                 std::vector<AlignedPhone>& out) {
  pathTransforms.clear();
  pathDrift = {};
  const bool twice =
      (adapt == SpeakerAdaptation::Search || adapt == SpeakerAdaptation::SearchWhereDrifted) &&
      scorer != nullptr;
  const auto half = [&](double from) {
    return [&step, from, twice](double f) { return step(twice ? from + 0.5 * f : f); };
  };
  AlignResult result = Decode(samples, jsgf, half(0), out);
  const bool again = twice && result == AlignResult::Ok && !pathTransforms.empty() &&
                     (adapt == SpeakerAdaptation::Search || LooksDrifted(pathDrift, kDriftedShare));
  const bool searching = again && SearchWith(pathTransforms);
  // An utterance not searched again is done with its first pass.
  if (twice && result == AlignResult::Ok && !searching && !step(1.0)) return AlignResult::Cancelled;
  if (searching) {
    std::vector<AlignedPhone> searched;
    const AlignResult second = Decode(samples, jsgf, half(0.5), searched);
    std::vector<MeanTransform> none;
    for (std::size_t s = 0; s < scorer->lengths.size(); ++s) {
      none.push_back(MeanTransform::Identity(scorer->Length(s)));
    }
    if (!SearchWith(none)) Start(1e-80);
    if (second == AlignResult::Cancelled) return second;
    // Where the adapted model finds no path, the first one stands.
    if (second == AlignResult::Ok) out = searched;
  }
  if (result != AlignResult::NoAlignment) return result;
  // One retry with a wider beam before giving up.
  if (!Start(1e-200)) return AlignResult::ModelMissing;
  result = Decode(
      samples, jsgf, [&](double f) { return step(f); }, out);
  Start(1e-80);
  return result;
}

}  // namespace lipsync
