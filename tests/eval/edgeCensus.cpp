/*
 * Compares two per-frame shape sequences, ties each mismatch to a change in the true one, and
 * names the phone classes around such a change. The functions share no state and don't call one
 * another; a WrongFrame's change is the frame index ChangeClass takes.
 */
#include "edgeCensus.h"

#include <cmath>
#include <cstdlib>

#include "SphinxAligner.h"

std::vector<WrongFrame> WrongFramesOf(const std::vector<int>& truth,
                                      const std::vector<int>& predicted) {
  // Frames past the shorter sequence are ignored.
  const int n = static_cast<int>(std::min(truth.size(), predicted.size()));
  const auto at = [](const std::vector<int>& v, int k) { return v[static_cast<std::size_t>(k)]; };
  std::vector<int> changes;
  for (int k = 1; k < n; ++k) {
    if (at(truth, k) != at(truth, k - 1)) changes.push_back(k);
  }
  std::vector<WrongFrame> out;
  // Only moves forward, since both k and the changes ascend.
  std::size_t next = 0;  // the first change after frame k
  for (int k = 0; k < n; ++k) {
    while (next < changes.size() && changes[next] <= k) ++next;
    if (at(predicted, k) == at(truth, k)) continue;
    WrongFrame w;
    w.frame = k;
    const int before = next > 0 ? changes[next - 1] : -1;
    const int after = next < changes.size() ? changes[next] : -1;
    // Changes start at 1, so before - 1 is a valid index.
    const bool late = before >= 0 && at(predicted, k) == at(truth, before - 1);
    const bool early = after >= 0 && at(predicted, k) == at(truth, after);
    // The + 1 makes the change's own frame count as 1: truth 1 1 2 2 against predicted 1 1 1 2
    // gives frame 2, change 2, Late, off 1.
    const int lateOff = k - before + 1;
    const int earlyOff = after - k;
    // Late wins a tie in distance.
    if (late && (!early || lateOff <= earlyOff)) {
      w.change = before, w.miss = EdgeMiss::Late, w.off = lateOff;
    } else if (early) {
      w.change = after, w.miss = EdgeMiss::Early, w.off = earlyOff;
    } else if (before >= 0 && (after < 0 || lateOff <= earlyOff)) {
      w.change = before, w.off = lateOff;
    } else if (after >= 0) {
      w.change = after, w.off = earlyOff;
    }
    out.push_back(w);
  }
  return out;
}

std::string PhoneClass(const std::string& modelPhone) {
  // Without a '|', find gives npos and substr keeps the whole name.
  const std::string p = modelPhone.substr(0, modelPhone.find('|'));
  if (p == "SIL" || p.empty()) return "sil";
  if (lipsync::IsModelVowel(p)) return "vowel";
  const auto any = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (p == n) return true;
    }
    return false;
  };
  if (any({"M", "N", "NG"})) return "nasal";
  if (lipsync::IsModelStop(p)) return "stop";
  if (any({"CH", "JH"})) return "affricate";
  if (any({"F", "V", "TH", "DH", "S", "Z", "SH", "ZH"})) return "fricative";
  if (p == "HH") return "hh";
  if (any({"W", "Y"})) return "glide";
  if (any({"L", "R"})) return "liquid";
  return "other";
}

std::string ChangeClass(const std::vector<TruePhone>& phones, int change, double fps,
                        int reachFrames) {
  const double t = change / fps;
  std::size_t best = 0;
  // In seconds; the 1e-9 keeps an edge exactly reachFrames away from being lost to rounding.
  double bestDistance = (reachFrames + 1e-9) / fps;
  for (std::size_t j = 1; j < phones.size(); ++j) {
    if (phones[j].shape == phones[j - 1].shape) continue;
    const double d = std::fabs(phones[j].start - t);
    // With <=, the later of two equally near edges wins.
    if (d <= bestDistance) {
      bestDistance = d;
      best = j;
    }
  }
  // The loop starts at 1, so 0 can only mean that no edge was in reach.
  if (best == 0) return "?";
  return phones[best - 1].kind + ">" + phones[best].kind;
}
