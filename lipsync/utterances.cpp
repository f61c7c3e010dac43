#include "utterances.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <set>
#include <string>
#include <utility>

#include "ipaTables.h"

namespace lipsync {

namespace {

bool OneOf(const std::string& phone, std::initializer_list<const char*> set) {
  for (const char* p : set) {
    if (phone == p) return true;
  }
  return false;
}

bool IsLipClosure(const std::string& phone) {
  return OneOf(phone, {"M", "B", "P", "F", "V"});
}

bool IsObstruent(const std::string& phone) {
  return OneOf(phone, {"B", "P", "T", "D", "K", "G", "CH", "JH", "F", "V", "TH", "DH", "S", "Z",
                       "SH", "ZH"});
}

bool IsVoicedSonorant(const std::string& phone) {
  return OneOf(phone, {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER", "EY", "IH", "IY",
                       "OW", "OY", "UH", "UW", "L",  "R",  "W",  "Y",  "M",  "N",  "NG"});
}

// The first of the loudest frames in [from, end), or `from` where that is empty.
int LoudestFrame(const std::vector<double>& frameDb, int from, int end) {
  int at = from;
  for (int f = from; f < end; ++f) {
    if (frameDb[static_cast<std::size_t>(f)] > frameDb[static_cast<std::size_t>(at)]) at = f;
  }
  return at;
}

}  // namespace

std::vector<SampleRange> SplitAtPauses(const std::vector<short>& samples, std::size_t maxSamples,
                                       std::size_t rate) {
  std::vector<SampleRange> ranges;
  const std::size_t hop = std::max<std::size_t>(1, rate / 100);
  std::size_t start = 0;
  while (samples.size() - start > maxSamples) {
    // Look for the quietest 200 ms in the second half of the allowed stretch.
    const std::size_t from = start + maxSamples / 2;
    const std::size_t to = start + maxSamples - 20 * hop;
    std::size_t best = to;
    double bestEnergy = -1;
    // The window's energy slides with it, a hop in and a hop out: its sums of squares are
    // whole numbers that a double holds exactly.
    const auto squares = [&](std::size_t begin, std::size_t end) {
      double sum = 0;
      for (std::size_t i = begin; i < end && i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
      }
      return sum;
    };
    double energy = squares(from, from + 20 * hop);
    for (std::size_t at = from; at + 20 * hop <= to + 20 * hop && at < to; at += hop) {
      if (at > from) {
        energy += squares(at + 19 * hop, at + 20 * hop) - squares(at - hop, at);
      }
      if (bestEnergy < 0 || energy < bestEnergy) {
        bestEnergy = energy;
        best = at + 10 * hop;
      }
    }
    ranges.push_back({start, best});
    start = best;
  }
  ranges.push_back({start, samples.size()});
  return ranges;
}

std::vector<std::size_t> SplitWordsByShare(const std::vector<double>& weights,
                                           const std::vector<double>& shares,
                                           const std::vector<bool>& preferred, std::size_t slack) {
  std::vector<std::size_t> cuts;
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  const double shareTotal = std::accumulate(shares.begin(), shares.end(), 0.0);
  if (weights.size() < 2 || shareTotal <= 0) return cuts;
  double target = 0;
  std::size_t previous = 0;
  for (std::size_t u = 0; u + 1 < shares.size(); ++u) {
    target += shares[u] / shareTotal * total;
    double sum = 0;
    std::size_t cut = previous + 1;
    for (std::size_t w = 0; w < weights.size(); ++w) {
      if (sum + weights[w] / 2 > target) {
        cut = w;
        break;
      }
      sum += weights[w];
      cut = w + 1;
    }
    // A nearby pause in the text is the likelier place of the recording's pause.
    std::size_t bestCut = cut;
    for (std::size_t d = 0; d <= slack; ++d) {
      if (cut >= d && cut - d > previous && cut - d > 0 && preferred[cut - d - 1]) {
        bestCut = cut - d;
        break;
      }
      if (cut + d < weights.size() && cut + d > previous && cut + d > 0 && preferred[cut + d - 1]) {
        bestCut = cut + d;
        break;
      }
    }
    bestCut = std::clamp(bestCut, previous + 1, weights.size() - 1);
    if (bestCut <= previous || bestCut >= weights.size()) continue;
    cuts.push_back(bestCut);
    previous = bestCut;
  }
  return cuts;
}

int WordsRead(const std::vector<std::vector<Pronunciation>>& words,
              const std::vector<bool>& optional, const std::vector<AlignedPhone>& phones) {
  std::vector<std::string> spoken;
  for (const AlignedPhone& p : phones) {
    if (p.phone != "SIL") spoken.push_back(p.phone);
  }
  // Depth first over (word, phone) places, each tried once.
  std::set<std::pair<std::size_t, std::size_t>> tried;
  std::vector<std::pair<std::size_t, std::size_t>> open = {{0, 0}};
  int best = -1;
  while (!open.empty()) {
    const auto [w, at] = open.back();
    open.pop_back();
    if (!tried.insert({w, at}).second) continue;
    if (at == spoken.size()) best = std::max(best, static_cast<int>(w));
    if (w >= words.size()) continue;
    if (w < optional.size() && optional[w]) open.push_back({w + 1, at});
    for (const Pronunciation& p : words[w]) {
      if (p.empty() || at + p.size() > spoken.size()) continue;
      if (std::equal(p.begin(), p.end(), spoken.begin() + static_cast<std::ptrdiff_t>(at),
                     IsOneOfPhones)) {
        open.push_back({w + 1, at + p.size()});
      }
    }
  }
  return best;
}

std::vector<double> FrameEnergiesDb(const std::vector<short>& samples) {
  constexpr std::size_t kHop = 160;
  const std::size_t frames = samples.size() / kHop;
  std::vector<double> db(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    double energy = 0;
    for (std::size_t i = f * kHop; i < (f + 1) * kHop; ++i) {
      energy += static_cast<double>(samples[i]) * samples[i];
    }
    db[f] = 10.0 * std::log10(1.0 + energy / kHop);
  }
  return db;
}

SpeechSpan FindSpeech(const std::vector<short>& samples, double aboveFloorDb, double belowLevelDb) {
  return FindSpeechInEnergies(FrameEnergiesDb(samples), aboveFloorDb, belowLevelDb);
}

SpeechSpan FindSpeechInEnergies(const std::vector<double>& db, double aboveFloorDb,
                                double belowLevelDb) {
  constexpr std::size_t kRun = 3;
  const std::size_t frames = db.size();
  SpeechSpan span;
  if (frames < kRun) return span;
  std::vector<double> sorted = db;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(frames / 10),
                   sorted.end());
  double threshold = sorted[frames / 10] + aboveFloorDb;
  if (belowLevelDb > 0) {
    // The speech's level: its loudest tenth.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(frames * 9 / 10),
                     sorted.end());
    threshold = std::max(threshold, sorted[frames * 9 / 10] - belowLevelDb);
  }
  const auto loud = [&](std::size_t f) {
    for (std::size_t k = f; k < f + kRun; ++k) {
      if (db[k] <= threshold) return false;
    }
    return true;
  };
  std::size_t first = 0;
  while (first + kRun <= frames && !loud(first)) ++first;
  if (first + kRun > frames) return span;
  std::size_t last = frames - kRun;
  while (last > first && !loud(last)) --last;
  span.first = first;
  span.end = last + kRun;
  return span;
}

void TrimToSpeech(std::vector<AlignedPhone>& phones, int first, int end) {
  if (phones.empty() || end <= first) return;
  std::size_t a = 0;
  while (a < phones.size() && phones[a].phone == "SIL") ++a;
  if (a < phones.size() && phones[a].start < first && phones[a].end - 1 > first) {
    if (a > 0) {
      phones[a - 1].end = first;
    } else {
      phones.insert(phones.begin(), {"SIL", phones[0].start, first});
      ++a;
    }
    phones[a].start = first;
  }
  std::size_t b = phones.size();
  while (b > 0 && phones[b - 1].phone == "SIL") --b;
  if (b > 0 && phones[b - 1].end > end && phones[b - 1].start + 1 < end) {
    if (b < phones.size()) {
      phones[b].start = end;
    } else {
      phones.push_back({"SIL", end, phones[b - 1].end});
    }
    phones[b - 1].end = end;
  }
}

void LengthenShortClosures(std::vector<AlignedPhone>& phones, int minFrames, int keepFrames) {
  for (std::size_t i = 1; i < phones.size(); ++i) {
    AlignedPhone& closure = phones[i];
    AlignedPhone& before = phones[i - 1];
    if (before.phone == "SIL" || !IsLipClosure(closure.phone)) continue;
    if (closure.end - closure.start >= minFrames) continue;
    const int start = std::max(closure.end - minFrames, before.start + keepFrames);
    if (start < closure.start) {
      closure.start = start;
      before.end = start;
    }
  }
}

void HoldLipsShut(std::vector<AlignedPhone>& phones, int minFrames, int keepFrames) {
  for (std::size_t i = 1; i + 1 < phones.size(); ++i) {
    AlignedPhone& closure = phones[i];
    AlignedPhone& after = phones[i + 1];
    if (phones[i - 1].phone == "SIL" || after.phone == "SIL") continue;
    if (!OneOf(closure.phone, {"M", "B", "P"}) || closure.end - closure.start >= minFrames) {
      continue;
    }
    const int end = std::min(closure.start + minFrames, after.end - keepFrames);
    if (end > closure.end) {
      closure.end = end;
      after.start = end;
    }
  }
}

void LengthenFinalObstruents(std::vector<AlignedPhone>& phones, int minFrames, int keepFrames) {
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    AlignedPhone& last = phones[i];
    AlignedPhone& silence = phones[i + 1];
    if (silence.phone != "SIL" || !IsObstruent(last.phone)) continue;
    if (last.end - last.start >= minFrames) continue;
    const int end = std::min(last.start + minFrames, silence.end - keepFrames);
    if (end > last.end) {
      last.end = end;
      silence.start = end;
    }
  }
}

void EndFinalStops(std::vector<AlignedPhone>& phones, int maxFrames) {
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    AlignedPhone& stop = phones[i];
    AlignedPhone& silence = phones[i + 1];
    if (silence.phone != "SIL" || !OneOf(stop.phone, {"B", "P", "T", "D", "K", "G"})) continue;
    if (stop.end - stop.start <= maxFrames) continue;
    stop.end = stop.start + maxFrames;
    silence.start = stop.end;
  }
}

void EndWhereTheSoundFalls(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                           double dropDb, int keepFrames) {
  constexpr int kSteadyFrom = 3;
  const int frames = static_cast<int>(frameDb.size());
  for (std::size_t i = 0; i + 1 < phones.size(); ++i) {
    AlignedPhone& voiced = phones[i];
    AlignedPhone& silence = phones[i + 1];
    if (silence.phone != "SIL" || !IsVoicedSonorant(voiced.phone)) continue;
    if (voiced.start < 0 || voiced.start >= voiced.end || voiced.end > frames) continue;
    std::vector<double> own(frameDb.begin() + voiced.start, frameDb.begin() + voiced.end);
    std::nth_element(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(own.size() / 2),
                     own.end());
    const double floor = own[own.size() / 2] - dropDb;
    const int limit = std::min(silence.end - keepFrames, frames);
    int end = voiced.start + kSteadyFrom;
    while (end < limit && frameDb[static_cast<std::size_t>(end)] >= floor) ++end;
    if (end < voiced.end || (end > voiced.end && voiced.phone == "M")) {
      voiced.end = std::max(end, voiced.start + kSteadyFrom);
      silence.start = voiced.end;
    }
  }
}

void CloseLipsWhereTheSoundDips(std::vector<AlignedPhone>& phones,
                                const std::vector<double>& frameDb, double dropDb, int keepFrames,
                                bool vowelPairs) {
  const int frames = static_cast<int>(frameDb.size());
  for (std::size_t i = 1; i < phones.size(); ++i) {
    AlignedPhone& vowel = phones[i - 1];
    AlignedPhone& lips = phones[i];
    if (lips.phone != "M" && lips.phone != "B" && lips.phone != "P") continue;
    if (!IsModelVowel(vowel.phone) || vowel.end != lips.start) continue;
    if (vowel.start < 0 || vowel.end > frames || vowel.end - vowel.start <= keepFrames) continue;
    const int peak = LoudestFrame(frameDb, vowel.start, vowel.end);
    const double floor = frameDb[static_cast<std::size_t>(peak)] - dropDb;
    bool moved = false;
    for (int f = std::max(peak + 1, vowel.start + keepFrames); f < vowel.end; ++f) {
      if (frameDb[static_cast<std::size_t>(f)] < floor) {
        vowel.end = f;
        lips.start = f;
        moved = true;
        break;
      }
    }
    // A vowel after a vowel ("the empty"): the aligner may stretch the first over the second and
    // the second over the closure, so the loudest frame is the pair's.
    if (moved || !vowelPairs || i < 2) continue;
    AlignedPhone& first = phones[i - 2];
    if (!IsModelVowel(first.phone) || first.end != vowel.start || first.start < 0) continue;
    const int pairPeak = LoudestFrame(frameDb, first.start, vowel.end);
    const double pairFloor = frameDb[static_cast<std::size_t>(pairPeak)] - dropDb;
    for (int f = std::max(pairPeak + 1, first.start + 1 + keepFrames); f < vowel.end; ++f) {
      if (frameDb[static_cast<std::size_t>(f)] < pairFloor) {
        vowel.start = std::min(vowel.start, f - keepFrames);
        first.end = vowel.start;
        vowel.end = f;
        lips.start = f;
        break;
      }
    }
  }
}

void CloseLipsThroughTheDip(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                            double dropDb, double loudDb, int minDipFrames, int keepFrames) {
  const int frames = static_cast<int>(frameDb.size());
  const auto isLips = [](const std::string& p) { return OneOf(p, {"M", "B", "P"}); };
  const auto db = [&](int f) { return frameDb[static_cast<std::size_t>(f)]; };
  for (std::size_t c0 = 1; c0 < phones.size(); ++c0) {
    if (!isLips(phones[c0].phone) || !IsModelVowel(phones[c0 - 1].phone) ||
        phones[c0 - 1].end != phones[c0].start) {
      continue;
    }
    std::size_t c1 = c0 + 1;
    while (c1 < phones.size() && isLips(phones[c1].phone) &&
           phones[c1 - 1].end == phones[c1].start) {
      ++c1;
    }
    // The voiced stretch after the closure: its vowel and the liquids and glides after it.
    std::size_t e = c1;
    while (e < phones.size() && phones[e - 1].end == phones[e].start &&
           (IsModelVowel(phones[e].phone) || OneOf(phones[e].phone, {"L", "R", "W", "Y"}))) {
      ++e;
    }
    const AlignedPhone& before = phones[c0 - 1];
    if (e == c1 || !IsModelVowel(phones[c1].phone) || before.start < 0 ||
        phones[e - 1].end > frames) {
      c0 = c1 - 1;
      continue;
    }
    const int closureStart = phones[c0].start;
    const int closureEnd = phones[c1 - 1].end;
    const int stretchEnd = phones[e - 1].end;
    const int peak = LoudestFrame(frameDb, before.start, closureEnd);
    const double floor = db(peak) - dropDb;
    int dipStart = -1;
    int dipEnd = -1;
    for (int f = peak + 1, run = 0; f < stretchEnd; ++f) {
      run = db(f) < floor ? run + 1 : 0;
      if (dipStart < 0 && run == minDipFrames) dipStart = f - run + 1;
      if (dipStart >= 0 && db(f) >= floor) {
        dipEnd = f;
        break;
      }
    }
    const int after = static_cast<int>(e - c1);
    // The sound must rise again inside the stretch: a quiet end of a phrase is not a closure.
    if (dipStart < 0 || dipEnd < 0 || dipEnd <= closureEnd + 1 ||
        dipEnd + keepFrames * after > stretchEnd) {
      c0 = c1 - 1;
      continue;
    }
    // Only a closure aligned on sound as loud as a vowel's is not where the lips shut.
    std::vector<double> own(frameDb.begin() + closureStart, frameDb.begin() + closureEnd);
    std::nth_element(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(own.size() / 2),
                     own.end());
    const int start = dipStart >= closureEnd ? dipStart : closureStart;
    const int count = static_cast<int>(c1 - c0);
    if (own[own.size() / 2] < floor + loudDb || start - before.start < keepFrames ||
        dipEnd - start < count) {
      c0 = c1 - 1;
      continue;
    }
    phones[c0 - 1].end = start;
    // The closure's phones share the dip in the shares the aligner gave them.
    const int length = closureEnd - closureStart;
    int at = start;
    for (std::size_t k = c0; k < c1; ++k) {
      const int aligned = phones[k].end - phones[k].start;
      const int remaining = static_cast<int>(c1 - k);
      int share = k + 1 == c1 ? dipEnd - at
                              : static_cast<int>(std::lround(static_cast<double>(aligned) *
                                                             (dipEnd - start) / length));
      share = std::clamp(share, 1, dipEnd - at - (remaining - 1));
      phones[k].start = at;
      phones[k].end = at + share;
      at += share;
    }
    // The phones after start after the dip, each keeping its least time.
    int next = dipEnd;
    for (std::size_t k = c1; k < e; ++k) {
      phones[k].start = std::max(phones[k].start, next);
      phones[k - 1].end = phones[k].start;
      next = phones[k].start + keepFrames;
    }
    c0 = c1 - 1;
  }
}

void CloseLipsAtAnEarlierDip(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                             double dipDb, double shallowDb, double spanDb, int reachFrames) {
  const int frames = static_cast<int>(frameDb.size());
  const auto db = [&](int f) { return frameDb[static_cast<std::size_t>(f)]; };
  const auto loudest = [&](int from, int end) { return LoudestFrame(frameDb, from, end); };
  for (std::size_t c = 2; c + 1 < phones.size(); ++c) {
    const AlignedPhone& before = phones[c - 1];
    const AlignedPhone& after = phones[c + 1];
    if (!OneOf(phones[c].phone, {"M", "B", "P"}) || !IsModelVowel(before.phone) ||
        !IsModelVowel(after.phone) || before.end != phones[c].start ||
        phones[c].end != after.start || before.start < 0 || after.end > frames) {
      continue;
    }
    const int peak = loudest(before.start, before.end);
    const double quieterPeak = std::min(db(peak), db(loudest(after.start, after.end)));
    double closureLow = db(phones[c].start);
    for (int f = phones[c].start; f < phones[c].end; ++f) closureLow = std::min(closureLow, db(f));
    if (quieterPeak - closureLow >= shallowDb) continue;
    // The stretch searched: back from the vowel's loudest frame, not over a pause.
    std::size_t first = c - 1;
    while (first > 0 && phones[first - 1].end == phones[first].start &&
           phones[first - 1].phone != "SIL" && phones[first - 1].end > peak - reachFrames) {
      --first;
    }
    const int from = std::max(phones[first].start, peak - reachFrames);
    int dip = -1;
    double deepest = 0;
    for (int f = from + 1; f < peak; ++f) {
      const double depth = std::min(db(loudest(from, f)), db(peak)) - db(f);
      if (depth >= dipDb && depth > deepest) {
        deepest = depth;
        dip = f;
      }
    }
    if (dip < 0) continue;
    // Only a vowel aligned over the dip is the aligner running on: a consonant's dip is its own.
    std::size_t holder = first;
    while (phones[holder].end <= dip) ++holder;
    if (!IsModelVowel(phones[holder].phone)) continue;
    int start = dip;
    int end = dip + 1;
    while (start > from && db(start - 1) <= db(dip) + spanDb) --start;
    while (end < peak && db(end) <= db(dip) + spanDb) ++end;
    // A dip touching another closure of the lips is that closure's own.
    bool owned = false;
    for (std::size_t k = first; k < c; ++k) {
      owned = owned || (OneOf(phones[k].phone, {"M", "B", "P"}) && phones[k].end >= start &&
                        phones[k].start <= end);
    }
    if (owned) continue;
    // The phones between share the time before the dip, a frame each at least.
    std::size_t k0 = first;
    while (phones[k0].end <= start) ++k0;
    while (k0 > first && start - phones[k0].start < static_cast<int>(c - k0)) --k0;
    const int room = start - phones[k0].start;
    const int count = static_cast<int>(c - k0);
    if (room < count) continue;
    int at = phones[k0].start;
    for (std::size_t k = k0; k < c; ++k) {
      const int share = room / count + (static_cast<int>(k - k0) < room % count ? 1 : 0);
      phones[k].start = at;
      phones[k].end = at + share;
      at += share;
    }
    phones[c].start = start;
    phones[c].end = end;
    phones[c + 1].start = end;
  }
}

void CloseLipsAtASharpRise(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                           double riseDb, double marginDb, double dipDb, double shallowDb,
                           double loudBeforeDb, int beforeFrames, double spanDb) {
  const int frames = static_cast<int>(frameDb.size());
  const auto db = [&](int f) { return frameDb[static_cast<std::size_t>(f)]; };
  // The rise over 2 frames from `f`.
  const auto rise = [&](int f) { return f + 2 < frames ? db(f + 2) - db(f) : 0.0; };
  for (std::size_t c = 1; c + 1 < phones.size(); ++c) {
    AlignedPhone& vowel = phones[c - 1];
    AlignedPhone& after = phones[c + 1];
    if (!OneOf(phones[c].phone, {"M", "B", "P"}) || !IsModelVowel(vowel.phone) ||
        !IsModelVowel(after.phone) || vowel.end != phones[c].start ||
        phones[c].end != after.start || vowel.start < 0 || after.end > frames) {
      continue;
    }
    // After a stop, a breath, a nasal or a pause the vowel's own start is a sharp rise.
    if (c < 2 || OneOf(phones[c - 2].phone,
                       {"SIL", "B", "P", "T", "D", "K", "G", "CH", "JH", "HH", "M", "N", "NG"})) {
      continue;
    }
    const double quieterPeak = std::min(db(LoudestFrame(frameDb, vowel.start, vowel.end)),
                                        db(LoudestFrame(frameDb, after.start, after.end)));
    double closureLow = db(phones[c].start);
    for (int f = phones[c].start; f < phones[c].end; ++f) closureLow = std::min(closureLow, db(f));
    if (quieterPeak - closureLow >= shallowDb) continue;
    double released = 0;
    for (int f = std::max(0, after.start - 3); f <= after.start + 1; ++f) {
      released = std::max(released, rise(f));
    }
    // Of the sharp rises, the one out of the deepest dip.
    int sharpest = -1;
    int dip = -1;
    double deepest = 0;
    for (int f = vowel.start + 1; f + 2 < vowel.end; ++f) {
      if (rise(f) < riseDb || rise(f) < released + marginDb) continue;
      int low = f;
      while (low > vowel.start && db(low - 1) <= db(low)) --low;
      const double depth = db(LoudestFrame(frameDb, f, vowel.end)) - db(low);
      // A vowel's sound before the dip too: else the rise is where the vowel itself starts.
      const double before = db(LoudestFrame(frameDb, std::max(0, low - beforeFrames), low));
      if (depth >= dipDb && depth > deepest && db(low) + depth - before <= loudBeforeDb) {
        deepest = depth;
        sharpest = f;
        dip = low;
      }
    }
    if (sharpest < 0) continue;
    int start = std::max(dip, vowel.start + 1);
    while (start > vowel.start + 1 && db(start - 1) <= db(dip) + spanDb) --start;
    int end = sharpest + 1;
    while (end < sharpest + 2 && db(end) <= db(dip) + spanDb) ++end;
    vowel.end = start;
    phones[c].start = start;
    phones[c].end = end;
    after.start = end;
  }
}

void CloseLipsAtALaterDip(std::vector<AlignedPhone>& phones, const std::vector<double>& frameDb,
                          double dipDb, double marginDb, double shallowDb, double spanDb) {
  const int frames = static_cast<int>(frameDb.size());
  const auto db = [&](int f) { return frameDb[static_cast<std::size_t>(f)]; };
  const auto loudest = [&](int from, int end) { return LoudestFrame(frameDb, from, end); };
  for (std::size_t c = 1; c + 1 < phones.size(); ++c) {
    AlignedPhone& before = phones[c - 1];
    AlignedPhone& lips = phones[c];
    AlignedPhone& after = phones[c + 1];
    if (!OneOf(lips.phone, {"M", "B", "P"}) || !IsModelVowel(before.phone) ||
        !IsModelVowel(after.phone) || before.end != lips.start || lips.end != after.start ||
        before.start < 0 || after.end > frames || after.end - after.start < 3) {
      continue;
    }
    double closureLow = db(lips.start);
    for (int f = lips.start; f < lips.end; ++f) closureLow = std::min(closureLow, db(f));
    const double quieterPeak =
        std::min(db(loudest(before.start, before.end)), db(loudest(after.start, after.end)));
    const double ownDepth = quieterPeak - closureLow;
    if (ownDepth >= shallowDb) continue;
    // The deepest frame inside the vowel after, under the loudest sound on either side of it
    // within the closure and that vowel: the sound rises again before the vowel ends.
    int dip = -1;
    double deepest = 0;
    for (int f = after.start + 1; f + 1 < after.end; ++f) {
      const double depth =
          std::min(db(loudest(lips.start, f)), db(loudest(f + 1, after.end))) - db(f);
      if (depth >= dipDb && depth >= ownDepth + marginDb && db(f) < closureLow && depth > deepest) {
        deepest = depth;
        dip = f;
      }
    }
    if (dip < 0) continue;
    int start = dip;
    int end = dip + 1;
    while (start - 1 > after.start && db(start - 1) <= db(dip) + spanDb) --start;
    while (end + 1 < after.end && db(end) <= db(dip) + spanDb) ++end;
    before.end = start;
    lips.start = start;
    lips.end = end;
    after.start = end;
  }
}

void CloseLipsWhereTheVowelDipsAndRises(std::vector<AlignedPhone>& phones,
                                        const std::vector<double>& frameDb, double dipDb,
                                        double riseDb, double spanDb, int keepFrames) {
  const int frames = static_cast<int>(frameDb.size());
  const auto db = [&](int f) { return frameDb[static_cast<std::size_t>(f)]; };
  for (std::size_t i = 1; i < phones.size(); ++i) {
    AlignedPhone& before = phones[i - 1];
    AlignedPhone& lips = phones[i];
    // The voiced stretch before the closure: its vowel, and an r after it ("poor baby").
    const bool r = before.phone == "R" && i >= 2 && IsModelVowel(phones[i - 2].phone) &&
                   phones[i - 2].end == before.start;
    const int from = r ? phones[i - 2].start : before.start;
    if (!OneOf(lips.phone, {"M", "B", "P"}) || (!r && !IsModelVowel(before.phone)) ||
        before.end != lips.start || from < 0 || before.end > frames) {
      continue;
    }
    const int peak = LoudestFrame(frameDb, from, before.end);
    // The deepest frame after the peak that the sound rises `riseDb` from again before the
    // closure: a new syllable's start, which the closure before it makes.
    int dip = -1;
    double after = db(before.end - 1);
    for (int f = before.end - 2; f > peak && f >= before.start + keepFrames; --f) {
      after = std::max(after, db(f + 1));
      if (db(peak) - db(f) >= dipDb && after - db(f) >= riseDb && (dip < 0 || db(f) < db(dip))) {
        dip = f;
      }
    }
    // The closure aligned on the risen sound, not on a fall of its own after it.
    if (dip < 0 || lips.start >= frames || db(lips.start) - db(dip) < riseDb) continue;
    int start = dip;
    while (start - 1 > peak && start - 1 >= before.start + keepFrames &&
           db(start - 1) <= db(dip) + spanDb) {
      --start;
    }
    before.end = start;
    lips.start = start;
  }
}

bool IsSyllabicL(const std::vector<AlignedPhone>& phones, std::size_t at,
                 const std::vector<int>& wordOf) {
  if (!IsDarkL(phones, at) || phones[at - 1].phone != "AH") return false;
  if (wordOf.size() != phones.size() || wordOf[at] < 0) return true;
  // "bulb", "dull": the AH is the word's only vowel, a full one, and the l is dark.
  for (std::size_t k = at - 1; k-- > 0 && wordOf[k] == wordOf[at];) {
    if (IsModelVowel(phones[k].phone)) return true;
  }
  return false;
}

void KeySyllabicL(std::vector<TimedShape>& timed, double end, int lShape) {
  if (timed.empty()) return;
  TimedShape& vowel = timed.back();
  if (lShape < 0 || end <= vowel.start) {
    vowel.end = std::max(vowel.end, end);
    return;
  }
  const double half = 0.5 * (vowel.start + end);
  vowel.end = half;
  timed.push_back({half, end, lShape});
}

int PauseAtPunctuation(std::vector<AlignedPhone>& phones, std::vector<std::string>& shapes,
                       std::vector<int>& wordOf, const std::vector<bool>& pauseBefore,
                       const std::vector<double>& frameDb, double dropDb, int minFrames,
                       int keepFrames, const std::string& restShape) {
  if (wordOf.size() != phones.size() || shapes.size() != phones.size()) return 0;
  const int frames = static_cast<int>(frameDb.size());
  std::vector<AlignedPhone> out;
  std::vector<std::string> outShapes;
  std::vector<int> outWords;
  int added = 0;
  for (std::size_t i = 0; i < phones.size(); ++i) {
    if (i > 0 && wordOf[i] >= 0 && wordOf[i - 1] >= 0 && wordOf[i] != wordOf[i - 1] &&
        static_cast<std::size_t>(wordOf[i]) < pauseBefore.size() &&
        pauseBefore[static_cast<std::size_t>(wordOf[i])] && !out.empty()) {
      AlignedPhone& before = out.back();
      AlignedPhone after = phones[i];
      const int from = before.start + keepFrames;
      const int to = std::min(after.end - keepFrames, frames);
      if (before.start >= 0 && from < to && before.end == after.start) {
        double level = frameDb[static_cast<std::size_t>(std::max(0, before.start))];
        for (int f = before.start; f < std::min(after.end, frames); ++f) {
          level = std::max(level, frameDb[static_cast<std::size_t>(f)]);
        }
        // The longest run of frames under the level.
        int bestStart = 0;
        int bestLength = 0;
        for (int f = from, run = 0; f < to; ++f) {
          run = frameDb[static_cast<std::size_t>(f)] < level - dropDb ? run + 1 : 0;
          if (run > bestLength) {
            bestLength = run;
            bestStart = f - run + 1;
          }
        }
        if (bestLength >= minFrames) {
          before.end = bestStart;
          out.push_back({"SIL", bestStart, bestStart + bestLength});
          outShapes.push_back(restShape);
          outWords.push_back(-1);
          phones[i].start = bestStart + bestLength;
          ++added;
        }
      }
    }
    out.push_back(phones[i]);
    outShapes.push_back(shapes[i]);
    outWords.push_back(wordOf[i]);
  }
  phones = std::move(out);
  shapes = std::move(outShapes);
  wordOf = std::move(outWords);
  return added;
}

double SteepestFallDb(const std::vector<double>& frameDb, int frames) {
  double most = 0;
  const std::size_t step = static_cast<std::size_t>(std::max(1, frames));
  for (std::size_t f = 0; f + step < frameDb.size(); ++f) {
    most = std::max(most, frameDb[f] - frameDb[f + step]);
  }
  return most;
}

bool IsSonorantIntoVowel(const std::vector<AlignedPhone>& phones, std::size_t at, bool withL) {
  if (at + 1 >= phones.size() || phones[at].end != phones[at + 1].start) return false;
  const std::string& before = phones[at].phone;
  if (!IsModelVowel(phones[at + 1].phone)) return false;
  return (withL && before == "L") || OneOf(before, {"M", "N", "NG", "W", "Y", "R"});
}

void HoldOpeningBreaths(const std::vector<AlignedPhone>& phones, double least, double keep,
                        std::vector<double>& starts, std::vector<double>& ends) {
  if (starts.size() != phones.size() || ends.size() != phones.size()) return;
  for (std::size_t i = 1; i + 1 < phones.size(); ++i) {
    if (phones[i - 1].phone != "SIL" || !OneOf(phones[i].phone, {"HH", "TH", "DH"})) continue;
    if (ends[i - 1] != starts[i]) continue;
    const double start = std::max(starts[i - 1] + keep, std::min(starts[i], ends[i] - least));
    if (start < starts[i]) {
      starts[i] = start;
      ends[i - 1] = start;
    }
  }
}

void StartOpeningStopsAtRelease(const std::vector<AlignedPhone>& phones, double most,
                                std::vector<double>& starts, std::vector<double>& ends) {
  if (starts.size() != phones.size() || ends.size() != phones.size()) return;
  for (std::size_t i = 1; i + 1 < phones.size(); ++i) {
    if (phones[i - 1].phone != "SIL" || !OneOf(phones[i].phone, {"T", "D", "K", "G"})) continue;
    if (phones[i + 1].phone == "SIL" || ends[i - 1] != starts[i] || ends[i] != starts[i + 1]) {
      continue;
    }
    const double start = std::max(starts[i], ends[i] - most);
    ends[i - 1] = start;
    starts[i] = start;
  }
}

}  // namespace lipsync
