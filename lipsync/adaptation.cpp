/*
 * Fits affine transforms of Gaussian means to heard speech, applies them, and judges how far phone
 * edges moved. MeanTransformStats sums evidence through Add and Merge, and EstimateMeanTransform
 * then solves one small linear system per output dimension and blends the answer with the
 * identity. The result can move means directly or be written out as text. Throughout the fitting a
 * mean is extended with a leading 1, so index 0 is the offset and index j + 1 is dimension j. The
 * drift tests and the three-state path search at the end use none of these sums.
 */
#include "adaptation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "vectorClones.h"

namespace lipsync {

namespace {

// Log score of a state that cannot be reached; PhoneStates tests for it by equality before adding
// to it.
constexpr double kNone = -std::numeric_limits<double>::infinity();
// A row's estimate is kept only where its system is this far from singular.
constexpr double kLeastPivot = 1e-10;

// Solves m x = rhs for n unknowns (m row by row) by elimination with partial pivoting; false
// when m is singular or nearly so.
bool Solve(std::vector<double> m, std::vector<double> rhs, std::size_t n, std::vector<double>& x) {
  // The pivot limit is relative to the largest diagonal entry, because the sums grow with the
  // number of frames and a fixed limit would mean something else for each utterance.
  double scale = 0;
  for (std::size_t i = 0; i < n; ++i) scale = std::max(scale, std::abs(m[i * n + i]));
  if (!(scale > 0)) return false;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::abs(m[r * n + c]) > std::abs(m[pivot * n + c])) pivot = r;
    }
    // Negating the comparison makes a NaN pivot fail too.
    if (!(std::abs(m[pivot * n + c]) > kLeastPivot * scale)) return false;
    if (pivot != c) {
      for (std::size_t j = 0; j < n; ++j) std::swap(m[c * n + j], m[pivot * n + j]);
      std::swap(rhs[c], rhs[pivot]);
    }
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = m[r * n + c] / m[c * n + c];
      if (f == 0) continue;
      for (std::size_t j = c; j < n; ++j) m[r * n + j] -= f * m[c * n + j];
      rhs[r] -= f * rhs[c];
    }
  }
  x.assign(n, 0);
  // Back substitution runs from the last unknown up, since each row needs the later ones; the
  // decrement inside the test lets the unsigned index stop at 0.
  for (std::size_t c = n; c-- > 0;) {
    double sum = rhs[c];
    for (std::size_t j = c + 1; j < n; ++j) sum -= m[c * n + j] * x[j];
    x[c] = sum / m[c * n + c];
  }
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

MeanTransform MeanTransform::Identity(std::size_t dims) {
  MeanTransform t;
  t.dims = dims;
  t.a.assign(dims * dims, 0);
  t.b.assign(dims, 0);
  for (std::size_t i = 0; i < dims; ++i) t.a[i * dims + i] = 1;
  return t;
}

// There is one G and one k per output dimension, each over dims + 1 extended values. Only the
// upper triangle of G is stored: 3 dimensions give 4 * 5 / 2 = 10 pairs, each holding `stride`
// rows side by side. Small models are padded to the fixed width so that the vector loop fits them.
MeanTransformStats::MeanTransformStats(std::size_t n)
    : dims(n),
      stride(n <= kRowLanes ? kRowLanes : n),
      g(stride * (n + 1) * (n + 2) / 2, 0),
      k(stride * (n + 1), 0) {}

namespace {

// The place of G's (r, c), r <= c, among the upper triangle's pairs of an n square.
std::size_t PairOf(std::size_t n, std::size_t r, std::size_t c) {
  // With n = 4, row 0 takes places 0 to 3 and row 1 starts at 4, so (1, 2) is 4 - 0 + 1 = 5.
  // AddOuter and AddOuterLanes walk the pairs in this same order.
  return r * n - r * (r - 1) / 2 + (c - r);
}

// Every row's upper triangle of G += w x x' (w the row's weight) and k += t x, pair by pair,
// each product formed as (w x_r) x_c: rows side by side, `stride` to a pair, for `n` values of
// x.
void AddOuter(double* g, double* k, const double* weight, const double* target, const double* x,
              std::size_t n, std::size_t stride) {
  for (std::size_t r = 0; r < n; ++r) {
    const double xr = x[r];
    for (std::size_t i = 0; i < stride; ++i) k[r * stride + i] += target[i] * xr;
    for (std::size_t c = r; c < n; ++c, g += stride) {
      const double xc = x[c];
      for (std::size_t i = 0; i < stride; ++i) g[i] += weight[i] * xr * xc;
    }
  }
}

// Four rows' values in one vector: written out, so that no optimiser turns the loops over
// pairs into shuffles of rows.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
// The row width must be a multiple of this, or the last step of AddLanes would run past the pair.
constexpr std::size_t kLanes = 4;

// Copying through memcpy asks no vector alignment of the arrays. The product is taken left to
// right, as in AddOuter.
PELKO_INTO_CLONES void AddLanes(double* sums, const double* weight, double a, double b) {
  for (std::size_t q = 0; q < MeanTransformStats::kRowLanes; q += kLanes) {
    Lanes s;
    Lanes w;
    std::memcpy(&s, sums + q, sizeof s);
    std::memcpy(&w, weight + q, sizeof w);
    s += w * a * b;
    std::memcpy(sums + q, &s, sizeof s);
  }
}

// The same for rows of the fixed width, the vector registers of AVX2 where the processor has
// them.
PELKO_VECTOR_CLONES
void AddOuterLanes(double* g, double* k, const double* weight, const double* target,
                   const double* x, std::size_t n) {
  for (std::size_t r = 0; r < n; ++r) {
    const double xr = x[r];
    AddLanes(k + r * MeanTransformStats::kRowLanes, target, xr, 1);
    for (std::size_t c = r; c < n; ++c, g += MeanTransformStats::kRowLanes) {
      AddLanes(g, weight, xr, x[c]);
    }
  }
}

}  // namespace

// G is symmetric, so a pair below the diagonal is read from its mirror above it.
double MeanTransformStats::G(std::size_t row, std::size_t r, std::size_t c) const {
  if (c < r) std::swap(r, c);
  return g[PairOf(dims + 1, r, c) * stride + row];
}

// Adds one Gaussian's evidence: `frames` is its soft count and `frameSum` the sum of its frames
// weighted by that count, not their average. The working vectors are members reused between calls,
// so two threads must not add to one object; give each its own and join them with Merge.
void MeanTransformStats::Add(const float* mean, const float* inverseVariance, double frames,
                             const double* frameSum) {
  if (!(frames > 0)) return;
  occupancy += frames;
  const std::size_t n = dims + 1;
  std::vector<double>& x = extended;
  x.resize(n);
  x[0] = 1;
  for (std::size_t j = 0; j < dims; ++j) x[j + 1] = mean[j];
  // Zeroing the whole stride keeps the padding rows beyond `dims` from adding anything.
  weights.assign(2 * stride, 0);
  double* weight = weights.data();
  double* target = weights.data() + stride;
  for (std::size_t i = 0; i < dims; ++i) {
    weight[i] = frames * inverseVariance[i];
    target[i] = frameSum[i] * inverseVariance[i];
  }
  if (stride == kRowLanes) {
    AddOuterLanes(g.data(), k.data(), weight, target, x.data(), n);
  } else {
    AddOuter(g.data(), k.data(), weight, target, x.data(), n, stride);
  }
}

// The statistics are plain sums, so merging parts equals adding all their Gaussians to one object,
// up to rounding. Statistics of another dimension are ignored.
void MeanTransformStats::Merge(const MeanTransformStats& other) {
  if (other.dims != dims) return;
  occupancy += other.occupancy;
  for (std::size_t i = 0; i < g.size(); ++i) g[i] += other.g[i];
  for (std::size_t i = 0; i < k.size(); ++i) k[i] += other.k[i];
}

// Each row of [b A] minimises the variance-weighted distance between moved means and frames on its
// own, as the variances are diagonal. Without any frames the identity comes back.
MeanTransform EstimateMeanTransform(const MeanTransformStats& stats, MeanTransformKind kind,
                                    double prior) {
  const std::size_t dims = stats.Dims();
  MeanTransform t = MeanTransform::Identity(dims);
  const double frames = stats.Occupancy();
  if (!(frames > 0)) return t;
  // The more speech was heard, the more the fit counts: 300 frames against a prior of 100 give
  // 0.75. A negative prior counts as none.
  const double share = frames / (frames + std::max(prior, 0.0));
  const std::size_t n = dims + 1;
  for (std::size_t i = 0; i < dims; ++i) {
    // Row i of [b A] with no change: the mean's own dimension.
    std::vector<double> unchanged(n, 0);
    unchanged[i + 1] = 1;
    std::vector<std::size_t> free;
    // The kind decides which coefficients of the row may move: all of them, the offset with the
    // dimension's own scale, or the offset alone.
    if (kind == MeanTransformKind::Full) {
      for (std::size_t c = 0; c < n; ++c) free.push_back(c);
    } else {
      free.push_back(0);
      if (kind == MeanTransformKind::Scale) free.push_back(i + 1);
    }
    const auto g = [&](std::size_t r, std::size_t c) { return stats.G(i, r, c); };
    const auto k = [&](std::size_t r) { return stats.K(i, r); };
    const std::size_t m = free.size();
    std::vector<double> system(m * m);
    std::vector<double> rhs(m);
    for (std::size_t r = 0; r < m; ++r) {
      double right = k(free[r]);
      for (std::size_t c = 0; c < n; ++c) {
        if (std::find(free.begin(), free.end(), c) == free.end()) {
          // Coefficients held fixed go to the right-hand side. For an offset alone, with weight
          // 10, mean 2 and average frame 2.5, this leaves 25 - 20 = 5, and 5 / 10 gives an offset
          // of 0.5.
          right -= g(free[r], c) * unchanged[c];
        }
      }
      rhs[r] = right;
      for (std::size_t c = 0; c < m; ++c) system[r * m + c] = g(free[r], free[c]);
    }
    std::vector<double> solved;
    // A row without enough distinct means to settle its unknowns stays the identity, while the
    // other rows are still fitted. A scale and an offset, for instance, cannot be told apart from
    // a single mean.
    if (!Solve(system, rhs, m, solved)) continue;
    std::vector<double> row = unchanged;
    for (std::size_t c = 0; c < m; ++c) {
      row[free[c]] = unchanged[free[c]] + share * (solved[c] - unchanged[free[c]]);
    }
    t.b[i] = row[0];
    for (std::size_t j = 0; j < dims; ++j) t.a[i * dims + j] = row[j + 1];
  }
  return t;
}

// `out` must not overlap `mean`, which is read in full again for every output dimension.
void ApplyMeanTransform(const MeanTransform& transform, const float* mean, float* out) {
  const std::size_t n = transform.dims;
  for (std::size_t i = 0; i < n; ++i) {
    double sum = transform.b[i];
    for (std::size_t j = 0; j < n; ++j) sum += transform.a[i * n + j] * mean[j];
    out[i] = static_cast<float>(sum);
  }
}

namespace {

// Means scored together, kept in vector registers through every dimension.
constexpr std::size_t kMeanBlock = 8;

// Values are laid out by dimension: dimension j of mean k is at j * count + k, in both arrays,
// which must not overlap. Of 20 means, 16 go in blocks and the last 4 one at a time.
PELKO_VECTOR_CLONES
void TransformRows(const double* a, const double* b, std::size_t n, const float* in,
                   std::size_t count, float* out) {
  const std::size_t blocked = count - count % kMeanBlock;
  for (std::size_t i = 0; i < n; ++i) {
    const double* row = a + i * n;
    for (std::size_t k0 = 0; k0 < blocked; k0 += kMeanBlock) {
      double sum[kMeanBlock];
      for (std::size_t m = 0; m < kMeanBlock; ++m) sum[m] = b[i];
      for (std::size_t j = 0; j < n; ++j) {
        const float* mean = in + j * count + k0;
        for (std::size_t m = 0; m < kMeanBlock; ++m) sum[m] += row[j] * mean[m];
      }
      for (std::size_t m = 0; m < kMeanBlock; ++m) {
        out[i * count + k0 + m] = static_cast<float>(sum[m]);
      }
    }
    for (std::size_t k = blocked; k < count; ++k) {
      double sum = b[i];
      for (std::size_t j = 0; j < n; ++j) sum += row[j] * in[j * count + k];
      out[i * count + k] = static_cast<float>(sum);
    }
  }
}

}  // namespace

void ApplyMeanTransformByDim(const MeanTransform& transform, const float* meansByDim,
                             std::size_t count, float* outByDim) {
  TransformRows(transform.a.data(), transform.b.data(), transform.dims, meansByDim, count,
                outByDim);
}

std::string MllrText(const std::vector<MeanTransform>& streams) {
  std::string out = "1\n" + std::to_string(streams.size()) + "\n";
  char number[32];
  const auto line = [&](const std::vector<double>& values, std::size_t from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(number, sizeof number, "%s%.9g", i == 0 ? "" : " ", values[from + i]);
      out += number;
    }
    out += "\n";
  };
  for (const MeanTransform& t : streams) {
    out += std::to_string(t.dims) + "\n";
    for (std::size_t i = 0; i < t.dims; ++i) line(t.a, i * t.dims, t.dims);
    line(t.b, 0, t.dims);
    // Factors of one leave the variances as they are, since only means are fitted.
    line(std::vector<double>(t.dims, 1.0), 0, t.dims);
  }
  return out;
}

// Gives the shares of phones that moved to within half a frame of the limit, later and earlier
// apart. With `most` at 5, a move of 4.6 counts and one of 4.4 does not; 2 such phones of 8 make
// 0.25. Entries beyond the shorter list are ignored.
StartDrift DriftOf(const std::vector<int>& best, const std::vector<double>& moved, double most) {
  StartDrift drift;
  const std::size_t n = std::min(best.size(), moved.size());
  if (n == 0) return drift;
  const double each = 1.0 / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double by = moved[i] - best[i];
    if (by >= most - 0.5) drift.later += each;
    if (by <= 0.5 - most) drift.earlier += each;
  }
  return drift;
}

// The directions are not summed: 0.3 later and 0.3 earlier stay below a share of 0.4, because a
// drift pulls phones one way.
bool LooksDrifted(const StartDrift& drift, double share) {
  return std::max(drift.later, drift.earlier) >= share;
}

// Viterbi search in log scores for the state of each frame, starting in state 0 and ending in
// state 2. A frame may only stay in its state or enter the next, so no state is skipped.
std::vector<int> PhoneStates(int frames, const PhoneTransitions& a,
                             const std::function<double(int, int)>& emit) {
  if (frames <= 0) return {};
  const auto n = static_cast<std::size_t>(frames);
  std::vector<int> states(n, 0);
  // Too few frames to visit all three states, so they take the first ones in order.
  if (frames < 3) {
    for (std::size_t t = 0; t < n; ++t) states[t] = static_cast<int>(t);
    return states;
  }
  std::vector<std::array<double, 3>> score(n);
  std::vector<std::array<int, 3>> from(n);
  score[0] = {emit(0, 0), kNone, kNone};
  for (std::size_t t = 1; t < n; ++t) {
    for (int s = 0; s < 3; ++s) {
      const auto u = static_cast<std::size_t>(s);
      double best = kNone;
      int came = s;
      for (int p = std::max(0, s - 1); p <= s; ++p) {
        const auto q = static_cast<std::size_t>(p);
        if (score[t - 1][q] == kNone || a[q][u] == kNone) continue;
        const double v = score[t - 1][q] + a[q][u];
        // On a tie the strict comparison keeps the step from the earlier state.
        if (v > best) {
          best = v;
          came = p;
        }
      }
      score[t][u] = best == kNone ? kNone : best + emit(s, static_cast<int>(t));
      from[t][u] = came;
    }
  }
  if (score[n - 1][2] == kNone) {
    // No run reaches the last state: share the frames out evenly.
    for (std::size_t t = 0; t < n; ++t) states[t] = static_cast<int>(3 * t / n);
    return states;
  }
  int s = 2;
  for (std::size_t t = n; t-- > 0;) {
    states[t] = s;
    // Frame 0 has no predecessor, and its entries in `from` are never filled.
    if (t > 0) s = from[t][static_cast<std::size_t>(s)];
  }
  return states;
}

}  // namespace lipsync
