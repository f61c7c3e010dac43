#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "phonePosteriors.h"

namespace lipsync {

// How far the aligner moves the model to the speaker and room of an utterance, estimated from
// its aligned frames: not at all; for the posteriors of the phone edges (a little more CPU);
// for the posteriors and a second search under the moved model (about twice the CPU); or
// that second search only where the first path looks drifted (`LooksDrifted`).
enum class SpeakerAdaptation { None, Posteriors, Search, SearchWhereDrifted };

// How much of a stream's means a transform may change: one offset per dimension, an offset and
// a scale per dimension, or every dimension from every other (one regression class).
enum class MeanTransformKind { Bias, Scale, Full };

// A transform of one stream's Gaussian means to a speaker and room: mean' = A mean + b.
struct MeanTransform {
  std::size_t dims = 0;
  std::vector<double> a;  // dims x dims, row by row
  std::vector<double> b;
  static MeanTransform Identity(std::size_t dims);
};

// The sums over aligned frames that fix a MeanTransform of a stream with diagonal covariances.
// Row i of [b A] is found from G_i = sum g/v_i x x' and k_i = sum s_i/v_i x, over Gaussians of
// occupancy g, frame sum s and variances v, x = [1, mean].
class MeanTransformStats {
 public:
  // Streams this long or shorter keep their rows this wide.
  static constexpr std::size_t kRowLanes = 16;
  explicit MeanTransformStats(std::size_t dims);
  // A Gaussian that took `occupancy` frames in all, `frameSum` their occupancy-weighted sum.
  void Add(const float* mean, const float* inverseVariance, double occupancy,
           const double* frameSum);
  // The sums of both, as if their frames had been added to one.
  void Merge(const MeanTransformStats& other);
  std::size_t Dims() const { return dims; }
  double Occupancy() const { return occupancy; }
  // Row i's G (symmetric, dims + 1 square) at (r, c), and its k at r.
  double G(std::size_t row, std::size_t r, std::size_t c) const;
  double K(std::size_t row, std::size_t r) const { return k[r * stride + row]; }

 private:
  std::size_t dims;
  std::size_t stride;  // rows side by side, padded to a width vector registers fill
  double occupancy = 0;
  // G's upper triangles pair by pair (r <= c, row by row), and k's values by r, each with
  // every row's value side by side: a Gaussian adds to every row at once.
  std::vector<double> g;
  std::vector<double> k;
  // A mean with 1 before it, and each row's weights, kept to save allocations.
  std::vector<double> extended;
  std::vector<double> weights;
};

// The transform of `kind` under which the frames are likeliest, drawn toward no change as if
// `prior` frames had fitted the model as it is: each row is N / (N + prior) of the estimate,
// N the frames' occupancy. No change where the sums leave a row undetermined.
MeanTransform EstimateMeanTransform(const MeanTransformStats& stats, MeanTransformKind kind,
                                    double prior);

// `out` = A `mean` + b, `dims` values each.
void ApplyMeanTransform(const MeanTransform& transform, const float* mean, float* out);

// ApplyMeanTransform to each of `count` means at once, both `meansByDim` and `outByDim` dim by
// dim (`count` values each): the same sums in the same order, so the same values.
void ApplyMeanTransformByDim(const MeanTransform& transform, const float* meansByDim,
                             std::size_t count, float* outByDim);

// The transforms of a model's streams (one regression class) as the recogniser reads them
// from a file: the class and stream counts, then per stream its length, A row by row, b and
// a variance scale of 1.
std::string MllrText(const std::vector<MeanTransform>& streams);

// How far a path's posterior starts moved from its best-path starts: the shares of its phones
// moved `most` frames later and earlier (within half a frame), the limit they may move.
struct StartDrift {
  double later = 0;
  double earlier = 0;
};
StartDrift DriftOf(const std::vector<int>& best, const std::vector<double>& moved, double most);

// A path drifted enough to be searched again: at least `share` of its phones moved to the
// limit the same way (a room's echo holds whole stretches late, or the path catches up early).
bool LooksDrifted(const StartDrift& drift, double share);
// The share the aligner searches again at, chosen on the tuning sets (SphinxAligner.cpp).
constexpr double kDriftedShare = 0.07;

// The likeliest state (0, 1, 2) of each of `frames` frames of one left-to-right three-state
// phone that enters state 0 on the first frame and leaves from state 2 after the last one.
// `emit(state, frame)` is a frame's log likelihood in a state. A phone of fewer than three
// frames takes the first states in turn.
std::vector<int> PhoneStates(int frames, const PhoneTransitions& transitions,
                             const std::function<double(int, int)>& emit);

}  // namespace lipsync
