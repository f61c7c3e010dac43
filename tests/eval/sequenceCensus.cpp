#include "sequenceCensus.h"

#include <algorithm>
#include <cstdio>
#include <utility>

std::vector<ShapeRun> RunsOf(const std::vector<int>& frames) {
  std::vector<ShapeRun> runs;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const int at = static_cast<int>(k);
    if (runs.empty() || runs.back().shape != frames[k]) {
      runs.push_back({frames[k], at, at + 1});
    } else {
      runs.back().end = at + 1;
    }
  }
  return runs;
}

std::vector<RunPair> AlignRuns(const std::vector<ShapeRun>& truth,
                               const std::vector<ShapeRun>& keyed, int reach) {
  const std::size_t m = truth.size();
  const std::size_t n = keyed.size();
  const std::size_t width = n + 1;
  std::vector<int> cost((m + 1) * width, 0);
  const auto at = [&](std::size_t i, std::size_t j) -> int& { return cost[i * width + j]; };
  const auto matches = [&](std::size_t i, std::size_t j) {
    const ShapeRun& t = truth[i];
    const ShapeRun& k = keyed[j];
    return t.shape == k.shape && k.first < t.end + reach && t.first < k.end + reach;
  };
  for (std::size_t i = 0; i <= m; ++i) at(i, 0) = static_cast<int>(i);
  for (std::size_t j = 0; j <= n; ++j) at(0, j) = static_cast<int>(j);
  constexpr int kNever = 1 << 28;
  for (std::size_t i = 1; i <= m; ++i) {
    for (std::size_t j = 1; j <= n; ++j) {
      const int diagonal = at(i - 1, j - 1) + (matches(i - 1, j - 1) ? 0 : 1);
      at(i, j) = std::min({diagonal, at(i - 1, j) + 1, at(i, j - 1) + 1, kNever});
    }
  }
  std::vector<RunPair> pairs;
  std::size_t i = m;
  std::size_t j = n;
  while (i > 0 || j > 0) {
    const int ti = static_cast<int>(i) - 1;
    const int kj = static_cast<int>(j) - 1;
    if (i > 0 && j > 0 && matches(i - 1, j - 1) && at(i, j) == at(i - 1, j - 1)) {
      pairs.push_back({RunEdit::Match, ti, kj});
      --i, --j;
    } else if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
      pairs.push_back({RunEdit::Substitute, ti, kj});
      --i, --j;
    } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
      pairs.push_back({RunEdit::Delete, ti, -1});
      --i;
    } else {
      pairs.push_back({RunEdit::Insert, -1, kj});
      --j;
    }
  }
  std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<int> FrameCauses(const std::vector<int>& truth, const std::vector<int>& keyed,
                             const std::vector<RunPair>& pairs) {
  const std::vector<ShapeRun> truthRuns = RunsOf(truth);
  const std::vector<ShapeRun> keyedRuns = RunsOf(keyed);
  std::vector<int> pairOfTruth(truthRuns.size(), -1);
  std::vector<int> pairOfKeyed(keyedRuns.size(), -1);
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    if (pairs[p].truth >= 0)
      pairOfTruth[static_cast<std::size_t>(pairs[p].truth)] = static_cast<int>(p);
    if (pairs[p].keyed >= 0)
      pairOfKeyed[static_cast<std::size_t>(pairs[p].keyed)] = static_cast<int>(p);
  }
  const auto matched = [&](int p) {
    return p >= 0 && pairs[static_cast<std::size_t>(p)].edit == RunEdit::Match;
  };
  std::vector<int> causes(truth.size(), kRightFrame);
  std::size_t ti = 0;
  std::size_t kj = 0;
  for (std::size_t k = 0; k < truth.size() && k < keyed.size(); ++k) {
    const int frame = static_cast<int>(k);
    while (truthRuns[ti].end <= frame) ++ti;
    while (keyedRuns[kj].end <= frame) ++kj;
    if (truth[k] == keyed[k]) continue;
    const int tp = pairOfTruth[ti];
    const int kp = pairOfKeyed[kj];
    if (matched(tp) && matched(kp)) {
      causes[k] = kEdgeFrame;
    } else {
      causes[k] = matched(kp) ? tp : kp;
    }
  }
  return causes;
}

void CensusTable::Add(const std::string& label, long frames) {
  Entry& e = entries[label];
  e.frames += frames;
  ++e.times;
}

void CensusTable::Print(const std::string& title, long allFrames, std::size_t top) const {
  std::vector<std::pair<std::string, Entry>> sorted(entries.begin(), entries.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second.frames > b.second.frames; });
  long total = 0;
  for (const auto& [label, e] : sorted) total += e.frames;
  std::printf(
      "\n%s: %ld frames, %.2f%% of all\n", title.c_str(), total,
      allFrames > 0 ? 100.0 * static_cast<double>(total) / static_cast<double>(allFrames) : 0.0);
  std::printf("%7s %6s %6s  %s\n", "frames", "%", "times", "what");
  for (std::size_t i = 0; i < sorted.size() && i < top; ++i) {
    const Entry& e = sorted[i].second;
    std::printf("%7ld %6.2f %6ld  %s\n", e.frames,
                allFrames > 0
                    ? 100.0 * static_cast<double>(e.frames) / static_cast<double>(allFrames)
                    : 0.0,
                e.times, sorted[i].first.c_str());
  }
}

namespace {

const char* EditName(RunEdit edit) {
  switch (edit) {
    case RunEdit::Match:
      return "match";
    case RunEdit::Substitute:
      return "sub";
    case RunEdit::Insert:
      return "ins";
    case RunEdit::Delete:
      return "del";
  }
  return "";
}

// The IPA of the true phones whose middle lies in [from, to), or, when none does, of those
// overlapping it.
std::string TrueText(const std::vector<SpokenPhone>& phones, double from, double to) {
  std::string out;
  for (int pass = 0; pass < 2 && out.empty(); ++pass) {
    for (const SpokenPhone& p : phones) {
      const double middle = 0.5 * (p.start + p.end);
      const bool in = pass == 0 ? middle >= from && middle < to : p.start < to && p.end > from;
      if (in) out += (out.empty() ? "" : " ") + p.ipa;
    }
  }
  return out.empty() ? "-" : out;
}

std::string HeardText(const std::vector<lipsync::HeardPhone>& heard, double from, double to) {
  std::string out;
  for (const lipsync::HeardPhone& h : heard) {
    if (h.start < to && h.end > from) out += (out.empty() ? "" : " ") + h.phone;
  }
  return out.empty() ? "-" : out;
}

// The heard phone at time t, or nullptr.
const lipsync::HeardPhone* HeardAt(const std::vector<lipsync::HeardPhone>& heard, double t) {
  const lipsync::HeardPhone* nearest = nullptr;
  double distance = 1e9;
  for (const lipsync::HeardPhone& h : heard) {
    const double d = t < h.start ? h.start - t : t >= h.end ? t - h.end : 0;
    if (d < distance) distance = d, nearest = &h;
  }
  return nearest;
}

}  // namespace

void SequenceCensus::AddClip(const std::vector<int>& truth, const std::vector<int>& keyed,
                             const std::vector<SpokenPhone>& truePhones,
                             const std::vector<lipsync::HeardPhone>& heard,
                             const std::vector<std::string>& names, double fps) {
  const std::vector<ShapeRun> truthRuns = RunsOf(truth);
  const std::vector<ShapeRun> keyedRuns = RunsOf(keyed);
  const std::vector<RunPair> pairs = AlignRuns(truthRuns, keyedRuns, 2);
  const std::vector<int> causes = FrameCauses(truth, keyed, pairs);
  std::vector<long> cost(pairs.size(), 0);
  for (int c : causes) {
    ++frames;
    if (c != kRightFrame) ++wrong;
    if (c == kEdgeFrame) ++edges;
    if (c >= 0) ++cost[static_cast<std::size_t>(c)];
  }
  const auto name = [&](int shape) { return names[static_cast<std::size_t>(shape)]; };
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    if (cost[p] == 0) continue;
    const RunPair& pair = pairs[p];
    const ShapeRun* t =
        pair.truth >= 0 ? &truthRuns[static_cast<std::size_t>(pair.truth)] : nullptr;
    const ShapeRun* k =
        pair.keyed >= 0 ? &keyedRuns[static_cast<std::size_t>(pair.keyed)] : nullptr;
    const std::string truthShape = t != nullptr ? name(t->shape) : "-";
    const std::string keyedShape = k != nullptr ? name(k->shape) : "-";
    byEdit.Add(std::string(EditName(pair.edit)) + " " + truthShape + " > " + keyedShape, cost[p]);
    const ShapeRun& at = k != nullptr ? *k : *t;
    const double from = at.first / fps;
    const double to = at.end / fps;
    const std::string trueText = t != nullptr ? TrueText(truePhones, t->first / fps, t->end / fps)
                                              : TrueText(truePhones, from, to);
    const std::string heardText =
        k != nullptr ? HeardText(heard, k->first / fps, k->end / fps) : HeardText(heard, from, to);
    byPhone.Add(std::string(EditName(pair.edit)) + " " + truthShape + " > " + keyedShape + "  [" +
                    trueText + "] heard " + heardText,
                cost[p]);
    const lipsync::HeardPhone* h = HeardAt(heard, 0.5 * (from + to));
    if (h == nullptr || h->wordIndex < 0) {
      byWord.Add("(pause) heard " + heardText + " true [" + trueText + "]", cost[p]);
      continue;
    }
    double wordStart = 1e9;
    double wordEnd = -1e9;
    std::string reading;
    for (const lipsync::HeardPhone& other : heard) {
      if (other.wordIndex != h->wordIndex) continue;
      wordStart = std::min(wordStart, other.start);
      wordEnd = std::max(wordEnd, other.end);
      reading += (reading.empty() ? "" : " ") + other.phone;
    }
    byWord.Add(h->word + ": heard " + reading + " / true [" +
                   TrueText(truePhones, wordStart, wordEnd) + "] " + truthShape + " > " +
                   keyedShape,
               cost[p]);
  }
}

void SequenceCensus::Print(std::size_t top) const {
  const auto pct = [&](long n) {
    return frames > 0 ? 100.0 * static_cast<double>(n) / static_cast<double>(frames) : 0.0;
  };
  std::printf("census: %ld frames, %.2f%% wrong: %.2f%% an edge off, %.2f%% another sequence\n",
              frames, pct(wrong), pct(edges), pct(wrong - edges));
  byEdit.Print("by edit", frames, top);
  byPhone.Print("by phones (true [IPA], heard model phones)", frames, top);
  byWord.Print("by word (heard reading / true phones)", frames, top);
}
