#include "ProjectFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELKO_KEY_SCAN_AVX2 1
#endif

#include "LineReader.h"
#include "atomicFile.h"
#include "numberText.h"
#include "regularFile.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Keys written between two copies from the track: a few pages of stack.
constexpr std::size_t kKeyBatch = 512;

// A header line: its number first, then whatever label follows.
bool HeaderInt(LineReader& lines, int& value) {
  std::string_view line;
  return lines.Next(line) && ReadIntText(line, value) != 0;
}

// "frame,phoneme" at the start of a key line, as "%i,%i" reads it.
bool KeyNumbers(std::string_view line, int& frame, int& phoneme) {
  const std::size_t first = ReadIntText(line, frame);
  if (first == 0 || first >= line.size() || line[first] != ',') return false;
  return ReadIntText(line.substr(first + 1), phoneme) != 0;
}

unsigned DigitAt(const char* p) {
  return static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
}

// A decimal that "%i" reads as written: no space, sign or base prefix, at most nine digits. The
// character after it, or nullptr for any other form. The line's LF stops every loop here.
const char* PlainDecimal(const char* p, int& value) {
  unsigned digit = DigitAt(p);
  if (digit > 9) return nullptr;
  if (digit == 0) {
    // A lone 0; 0 and a digit is octal, 0x hexadecimal.
    ++p;
    if (DigitAt(p) <= 9 || *p == 'x' || *p == 'X') return nullptr;
    value = 0;
    return p;
  }
  unsigned number = digit;
  for (int n = 1; n < 10; ++n) {
    digit = DigitAt(++p);
    if (digit > 9) {
      value = static_cast<int>(number);
      return p;
    }
    number = number * 10 + digit;
  }
  return nullptr;
}

// The two numbers of a plain key line at `p`, one byte at a time: false for another form.
bool PlainKeyNumbers(const char* p, PhonemeKey& key) {
  int frame = 0;
  int phoneme = 0;
  const char* const comma = PlainDecimal(p, frame);
  if (comma == nullptr || *comma != ',') return false;
  if (PlainDecimal(comma + 1, phoneme) == nullptr) return false;
  key = {frame, phoneme};
  return true;
}

// Line ends found ahead of the numbers, so that no line's reading waits on the search for its
// start.
constexpr std::size_t kLinesAhead = 64;

#if defined(__SSE2__)
constexpr std::ptrdiff_t kWideBytes = 32;

unsigned ByteMask(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}

// 1 to 8 decimal digits at `p`, with 8 bytes readable there: the eight-digit multiply of a
// little-endian word, the digits moved up so the missing ones read as leading zeros.
std::uint32_t DecimalDigits(const char* p, unsigned digits) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  word -= 0x3030303030303030;
  word <<= 8 * (8 - digits);
  word = word * 10 + (word >> 8);
  word = ((word & 0x000000FF000000FF) * 0x000F424000000064 +
          ((word >> 16) & 0x000000FF000000FF) * 0x0000271000000001) >>
         32;
  return static_cast<std::uint32_t>(word);
}

// PlainKeyNumbers for a line at least kWideBytes before the end, its digits found 16 at a time.
bool PlainKeyNumbersWide(const char* p, PhonemeKey& key) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // '0' to '9' moved to the lowest ten signed byte values.
  const __m128i digits =
      _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-0x80 + 10));
  const unsigned others = ~ByteMask(digits);
  const auto frameDigits = static_cast<unsigned>(std::countr_zero(others));
  if (frameDigits - 1 > 7 || p[frameDigits] != ',') return false;
  const char* const phoneme = p + frameDigits + 1;
  const auto phonemeDigits = static_cast<unsigned>(std::countr_zero(others >> (frameDigits + 1)));
  // The phoneme's end must be among the 16 bytes looked at.
  if (phonemeDigits - 1 > 7 || frameDigits + phonemeDigits >= 15) return false;
  // A leading 0 before a digit is octal, 0x hexadecimal: the general reading's.
  if (p[0] == '0' && frameDigits > 1) return false;
  if (phoneme[0] == '0' && (phonemeDigits > 1 || phoneme[1] == 'x' || phoneme[1] == 'X'))
    return false;
  key.frame = static_cast<std::int32_t>(DecimalDigits(p, frameDigits));
  // Most tables have fewer than ten shapes.
  key.phoneme = phonemeDigits == 1
                    ? static_cast<std::int32_t>(DigitAt(phoneme))
                    : static_cast<std::int32_t>(DecimalDigits(phoneme, phonemeDigits));
  return true;
}
#endif

// The LFs in [p, end), up to `most` of them (at most kLinesAhead) into `lineFeeds`, which holds
// kLinesAhead + kWideBytes: a block's LFs are all written before the count is looked at.
std::size_t FindLineFeeds(const char* p, const char* end, std::size_t most,
                          const char** lineFeeds) {
  std::size_t n = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; n < most && end - p >= kWideBytes; p += kWideBytes) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    unsigned found =
        ByteMask(_mm_cmpeq_epi8(low, lineFeed)) | ByteMask(_mm_cmpeq_epi8(high, lineFeed)) << 16;
    // Two at once, the second written over by the next when there was one or none.
    lineFeeds[n] = p + std::countr_zero(found);
    n += found != 0 ? 1 : 0;
    found &= found - 1;
    lineFeeds[n] = p + std::countr_zero(found);
    n += found != 0 ? 1 : 0;
    found &= found - 1;
    for (; found != 0; found &= found - 1) lineFeeds[n++] = p + std::countr_zero(found);
  }
#endif
  while (n < most && p < end) {
    const auto* const at =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (at == nullptr) break;
    lineFeeds[n++] = at;
    p = at + 1;
  }
  return std::min(n, most);
}

int ReadProjectLines(LineReader& lines, int loadedPhonemeCount, const WaveLoader& loadWave,
                     ProjectFileData& staged) {
  std::string_view line;
  if (!lines.Next(line)) return ProjectHeaderMismatch;
  const std::size_t lastQuote = line.rfind('"');
  if (lastQuote == std::string_view::npos) return ProjectHeaderMismatch;
  // A NUL would cut the name short on its way to the file system.
  if (line.find('\0') != std::string_view::npos) return ProjectHeaderMismatch;
  staged.waveFileName =
      std::string(lastQuote == 0 ? line.substr(1) : line.substr(1, lastQuote - 1));

  float fps = 0.0f;
  if (!lines.Next(line) || ReadFloatText(line, fps) == 0) return ProjectHeaderMismatch;
  staged.fps = fps;

  int clipFrames = 0;
  if (loadWave(staged.waveFileName, staged.fps, clipFrames) != 0) return ProjectWaveUnreadable;

  int frames = 0;
  if (!HeaderInt(lines, frames)) return ProjectHeaderMismatch;
  if (frames != clipFrames) return ProjectFrameCountMismatch;
  staged.frameCount = frames;

  int phonemes = 0;
  if (!HeaderInt(lines, phonemes)) return ProjectHeaderMismatch;
  if (phonemes > loadedPhonemeCount) return ProjectTooManyPhonemes;
  staged.phonemeCount = phonemes;

  int keyCount = 0;
  if (!HeaderInt(lines, keyCount)) return ProjectHeaderMismatch;

  staged.track.Clear();
  const KeyLineLimits limits{frames, loadedPhonemeCount};
  int previousFrame = -1;
  for (int left = keyCount; left > 0;) {
    // The keys are read straight into the track's storage.
    std::size_t room = 0;
    PhonemeKey* const keys = staged.track.AppendRoom(static_cast<std::size_t>(left), room);
    if (keys == nullptr) return ProjectOutOfMemory;
    std::size_t taken = 0;
    const std::size_t bytes =
        TakePlainKeyLines(lines.Held(), limits, previousFrame, keys, room, taken);
    int result = ProjectRead;
    if (taken == 0) {
      // A line in another form, a bad one, or the end of what the reader holds.
      if (!lines.Next(line))
        result = lines.TooLong() ? ProjectHeaderMismatch : ProjectKeyError;
      else if (ReadKeyLine(line, limits, previousFrame, keys[0]) != ProjectRead)
        result = ProjectKeyError;
      else
        taken = 1;
    } else {
      lines.Skip(bytes);
    }
    if (taken > 0) previousFrame = keys[taken - 1].frame;
    // Each key was checked to follow the one before, from the track's last on.
    staged.track.KeepAscending(taken);
    if (result != ProjectRead) return result;
    left -= static_cast<int>(taken);
  }
  return ProjectRead;
}

// "%i" of `value` at `out`, which has room for 11 characters: the end of what was written.
char* WriteDecimal(char* out, int value) {
  if (value >= 0 && value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  if (value < 0) *out++ = '-';
  auto magnitude = static_cast<std::uint32_t>(value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                                        : static_cast<std::uint32_t>(value));
  char digits[10];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(out, first, count);
  return out + count;
}

void AppendHeader(std::string& text, int value, std::string_view label) {
  AppendInt(text, value);
  text += label;
  text += kLineEnd;
}

// TakePlainKeyLines for every CPU.
std::size_t TakePlainKeyLinesPortable(std::string_view text, const KeyLineLimits& limits,
                                      int previousFrame, PhonemeKey* keys, std::size_t most,
                                      std::size_t& taken) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  const char* p = start;
  std::size_t n = 0;
  std::array<const char*, kLinesAhead + kWideBytes> lineFeeds;
  while (n < most) {
    const std::size_t ahead =
        FindLineFeeds(p, end, std::min(most - n, kLinesAhead), lineFeeds.data());
    if (ahead == 0) break;
    for (std::size_t k = 0; k < ahead; ++k, ++n) {
      // A line over the bound goes to the line reader, which refuses it.
      if (static_cast<std::size_t>(lineFeeds[k] - p) > kMaxLineLength) break;
      // Read in place: a key put together aside and copied would wait on its halves' stores.
      PhonemeKey& key = keys[n];
#if defined(__SSE2__)
      const bool plain =
          end - p >= kWideBytes ? PlainKeyNumbersWide(p, key) : PlainKeyNumbers(p, key);
#else
      const bool plain = PlainKeyNumbers(p, key);
#endif
      if (!plain || key.frame >= limits.frameCount || key.frame <= previousFrame ||
          key.phoneme >= limits.phonemeCount)
        break;
      previousFrame = key.frame;
      p = lineFeeds[k] + 1;
    }
    if (p != lineFeeds[ahead - 1] + 1) break;
  }
  taken = n;
  return static_cast<std::size_t>(p - start);
}

#if PELKO_KEY_SCAN_AVX2
#define PELKO_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

// The bytes read at once from a key line's start.
constexpr int kLineBytes = 16;

// For each count of frame digits (0 to 16, as found among kLineBytes) and of phoneme digits
// after the comma (0 to 15): where the digits go for the multiply-adds, the frame's into bytes
// 0 to 7 and the phoneme's into 8 to 15, each ending at the last byte with zeros before (a byte
// with its top bit set reads as zero); and the least frame and phoneme taken with them. Below
// the least, a number starts with a 0 and "%i" reads it as octal; a count of no digits, more
// than eight, or a phoneme whose end is not among the bytes read takes none.
struct KeyLineForm {
  alignas(16) std::uint8_t shuffle[16];
  std::uint32_t leastFrame;
  std::uint32_t leastPhoneme;
};

constexpr std::uint32_t kTakesNone = 0xFFFFFFFF;

// A key is written as one 64-bit word, the frame in its low half.
static_assert(sizeof(PhonemeKey) == 8 && offsetof(PhonemeKey, frame) == 0 &&
              std::endian::native == std::endian::little);

constexpr std::uint32_t LeastOfDigits(int digits) {
  std::uint32_t least = digits > 1 ? 1 : 0;
  for (int i = 1; i < digits; ++i) least *= 10;
  return least;
}

struct KeyLineForms {
  KeyLineForm form[kLineBytes + 1][kLineBytes];
};

constexpr KeyLineForms MakeKeyLineForms() {
  KeyLineForms forms{};
  for (int frame = 0; frame <= kLineBytes; ++frame) {
    for (int phoneme = 0; phoneme < kLineBytes; ++phoneme) {
      KeyLineForm& form = forms.form[frame][phoneme];
      const bool readable = frame >= 1 && frame <= 8 && phoneme >= 1 && phoneme <= 8 &&
                            frame + 1 + phoneme < kLineBytes;
      for (int j = 0; j < 8; ++j) {
        form.shuffle[j] =
            static_cast<std::uint8_t>(readable && j >= 8 - frame ? j - (8 - frame) : 0x80);
        form.shuffle[8 + j] = static_cast<std::uint8_t>(
            readable && j >= 8 - phoneme ? frame + 1 + j - (8 - phoneme) : 0x80);
      }
      form.leastFrame = readable ? LeastOfDigits(frame) : kTakesNone;
      form.leastPhoneme = readable ? LeastOfDigits(phoneme) : kTakesNone;
    }
  }
  return forms;
}

constexpr KeyLineForms kKeyLineForms = MakeKeyLineForms();

// Two key lines are read at once, one in each 16-byte lane of a 256-bit register. For a line
// whose first non-digit is at `f` and second at `e` among the bytes read, the shuffle puts each
// number's digits into six places, ending at the last with zeros before: the frame's into bytes
// 0 to 3 and 8 and 9, the phoneme's into 4 to 7 and 12 and 13, so that two multiply-adds and an
// add of the halves make both numbers. Multiplied by zero and compared apart, byte 10 takes the
// byte after the phoneme and byte 14 the one after the frame; bytes 11 and 15 each number's first
// digit (a leading 0 before more digits is octal to the general reading), or for a one-digit
// number the non-digit after it. A line this cannot read (a number of more than six digits or
// none, a phoneme whose end is not among the bytes) has zeros in every byte, and its comma is
// not found: the one-line reading then takes it or not.
struct KeyPairForm {
  alignas(16) std::uint8_t shuffle[16];
};

constexpr int kPairDigits = 6;
constexpr std::uint8_t kFramePlaces[kPairDigits] = {0, 1, 2, 3, 8, 9};
constexpr std::uint8_t kPhonemePlaces[kPairDigits] = {4, 5, 6, 7, 12, 13};
constexpr int kAfterPhoneme = 10;
constexpr int kFrameFirst = 11;
constexpr int kAfterFrame = 14;
constexpr int kPhonemeFirst = 15;
// Room for every `e`: up to kLineBytes + 1 when the frame fills the bytes read.
constexpr int kPairEnds = 32;

struct KeyPairForms {
  KeyPairForm form[kLineBytes + 1][kPairEnds];
};

constexpr KeyPairForms MakeKeyPairForms() {
  KeyPairForms forms{};
  for (int frame = 0; frame <= kLineBytes; ++frame) {
    for (int end = 0; end < kPairEnds; ++end) {
      std::uint8_t* const shuffle = forms.form[frame][end].shuffle;
      for (int j = 0; j < 16; ++j) shuffle[j] = 0x80;
      const int phoneme = end - frame - 1;
      if (frame < 1 || frame > kPairDigits || phoneme < 1 || phoneme > kPairDigits ||
          end >= kLineBytes)
        continue;
      shuffle[kAfterPhoneme] = static_cast<std::uint8_t>(end);
      shuffle[kFrameFirst] = static_cast<std::uint8_t>(frame > 1 ? 0 : frame);
      shuffle[kAfterFrame] = static_cast<std::uint8_t>(frame);
      shuffle[kPhonemeFirst] = static_cast<std::uint8_t>(phoneme > 1 ? frame + 1 : end);
      for (int j = 0; j < kPairDigits; ++j) {
        if (j >= kPairDigits - frame)
          shuffle[kFramePlaces[j]] = static_cast<std::uint8_t>(j - (kPairDigits - frame));
        if (j >= kPairDigits - phoneme)
          shuffle[kPhonemePlaces[j]] =
              static_cast<std::uint8_t>(frame + 1 + j - (kPairDigits - phoneme));
      }
    }
  }
  return forms;
}

constexpr KeyPairForms kKeyPairForms = MakeKeyPairForms();

// The line starts after the LFs in the whole 64-byte blocks from `p`, then after those of the
// rest of the text, as offsets from `p`: at least `want` of them when there are, all of a block's
// written before the count is looked at (`starts` holds want + 64). Stops at a block without an
// LF past the line bound.
PELKO_AVX2 std::size_t LineStartsAvx2(const char* p, const char* end, std::size_t want,
                                      std::uint32_t* starts) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const auto size = static_cast<std::size_t>(end - p);
  std::size_t n = 0;
  std::uint32_t block = 0;
  for (; n < want && block + 64 <= size; block += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + block + 32));
    std::uint64_t found =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lineFeed))) |
        static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lineFeed))))
            << 32;
    const auto count = static_cast<std::size_t>(_mm_popcnt_u64(found));
    std::uint32_t* const out = starts + n;
    const std::uint32_t after = block + 1;
    // Four at once, whatever the count: a block holds about three key lines, and a branch on a
    // count that changes from block to block would be mispredicted.
    for (int i = 0; i < 4; ++i) {
      out[i] = after + static_cast<std::uint32_t>(_tzcnt_u64(found));
      found = _blsr_u64(found);
    }
    for (std::size_t i = 4; found != 0; ++i) {
      out[i] = after + static_cast<std::uint32_t>(_tzcnt_u64(found));
      found = _blsr_u64(found);
    }
    n += count;
    if (count == 0 && block > kMaxLineLength) return n;
  }
  for (const char* q = p + block; n < want && q < end;) {
    const auto* const at =
        static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
    if (at == nullptr) break;
    starts[n++] = static_cast<std::uint32_t>(at + 1 - p);
    q = at + 1;
  }
  return n;
}

// The key of a plain key line with kLineBytes readable at `p`, frame in the low half and
// phoneme in the high, or a frame of kTakesNone for another form: the digits found by one
// compare, moved into place by one shuffle and multiplied out for both numbers together.
PELKO_AVX2 inline std::uint64_t PlainKeyNumbersAvx2(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digitBytes =
      _mm_cmpeq_epi8(_mm_subs_epu8(values, _mm_set1_epi8(9)), _mm_setzero_si128());
  const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(digitBytes));
  const unsigned frameDigits = _tzcnt_u32(others);
  const unsigned phonemeDigits = _tzcnt_u32(others >> (frameDigits + 1));
  const KeyLineForm& form = kKeyLineForms.form[frameDigits][phonemeDigits];
  const __m128i digits =
      _mm_shuffle_epi8(values, _mm_load_si128(reinterpret_cast<const __m128i*>(form.shuffle)));
  const __m128i pairs = _mm_maddubs_epi16(digits, _mm_set1_epi16(0x010A));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i both = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  const auto key = static_cast<std::uint64_t>(_mm_cvtsi128_si64(both));
  const auto frame = static_cast<std::uint32_t>(key);
  const auto phoneme = static_cast<std::uint32_t>(key >> 32);
  constexpr std::uint64_t kNone = kTakesNone;
  // Each check its own branch: they all go the same way line after line.
  if (frame < form.leastFrame) return kNone;
  if (phoneme < form.leastPhoneme) return kNone;
  if (p[frameDigits] != ',') return kNone;
  // A lone 0 phoneme before an x is hexadecimal to the general reading.
  if ((p[frameDigits + 1 + phonemeDigits] | 0x20) == 'x' && phoneme == 0) return kNone;
  return key;
}

// What a key must be to be taken, in the form the readings compare it.
struct KeyBounds {
  // Compared unsigned, so that no count takes a frame or phoneme of kTakesNone.
  std::uint32_t frameCount;
  std::uint32_t phonemeCount;
};

KeyBounds BoundsOf(const KeyLineLimits& limits) {
  return {static_cast<std::uint32_t>(std::max(limits.frameCount, 0)),
          static_cast<std::uint32_t>(std::max(limits.phonemeCount, 0))};
}

// The key line from `line` to its LF before `next` read into `key`, when taken. `Checked` looks
// at the line's length and at the bytes left after its start; without it, the caller knows the
// line is short enough and has kLineBytes readable. `previous` is wider than a frame, so that -1
// before the first key is below every frame.
template <bool Checked>
PELKO_AVX2 inline bool ReadKeyLineAvx2(const char* line, const char* next, const char* end,
                                       const KeyBounds& bounds, std::int64_t& previous,
                                       PhonemeKey& key) {
  std::uint64_t both = 0;
  if constexpr (Checked) {
    // A line over the bound goes to the line reader, which refuses it.
    if (static_cast<std::size_t>(next - 1 - line) > kMaxLineLength) return false;
    if (end - line >= kLineBytes) {
      both = PlainKeyNumbersAvx2(line);
    } else {
      PhonemeKey plain{};
      if (!PlainKeyNumbers(line, plain)) return false;
      both = static_cast<std::uint32_t>(plain.frame) |
             static_cast<std::uint64_t>(static_cast<std::uint32_t>(plain.phoneme)) << 32;
    }
  } else {
    both = PlainKeyNumbersAvx2(line);
  }
  const auto frame = static_cast<std::uint32_t>(both);
  if (frame >= bounds.frameCount) return false;
  if (static_cast<std::int64_t>(frame) <= previous) return false;
  if (static_cast<std::uint32_t>(both >> 32) >= bounds.phonemeCount) return false;
  std::memcpy(&key, &both, sizeof both);
  previous = frame;
  return true;
}

// What the pair reading adds, multiplies and compares with, made once a stretch.
struct KeyPairReading {
  __m256i zero;
  __m256i nonDigitUp;
  __m256i tens;
  __m256i hundreds;
  __m256i most;
  __m256i phonemeLanes;
  __m256i delimiterBits;
  __m256i delimiters;
};

// Byte 10 holds the byte after the phoneme: x and X (and '8', never found there) or'ed with 0x60
// meet 0x68. Byte 14 must be the comma, and bytes 11 and 15 no leading 0.
constexpr unsigned kDelimiterBytes = 0xCC00CC00;
constexpr unsigned kCommasOnly = 0x40004000;

PELKO_AVX2 inline KeyPairReading MakeKeyPairReading(const KeyBounds& bounds) {
  const auto lastFrame = static_cast<int>(bounds.frameCount - 1);
  const auto lastPhoneme = static_cast<int>(bounds.phonemeCount - 1);
  constexpr char kComma = ',' - '0';
  return {_mm256_set1_epi8('0'),
          _mm256_set1_epi8(0x7F - 9),
          _mm256_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 0, 0, 10, 1, 0, 0, 10, 1, 10, 1, 10,
                           1, 10, 1, 10, 1, 0, 0, 10, 1, 0, 0),
          _mm256_setr_epi16(10000, 100, 10000, 100, 1, 0, 1, 0, 10000, 100, 10000, 100, 1, 0, 1, 0),
          _mm256_setr_epi32(lastFrame, lastPhoneme, lastFrame, lastPhoneme, lastFrame, lastPhoneme,
                            lastFrame, lastPhoneme),
          _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1),
          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 0, 0x60, 0, 0, 0, 0, 0),
          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x68, 0, 0, 0, kComma, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 0, 0, 0x68, 0, 0, 0, kComma, 0)};
}

// The bytes of the lines at `first` and `second`, one a lane, moved where the numbers are made.
PELKO_AVX2 inline __m256i PairDigits(const char* first, const char* second,
                                     const KeyPairReading& r) {
  const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(second),
                                            reinterpret_cast<const __m128i*>(first));
  const __m256i values = _mm256_sub_epi8(bytes, r.zero);
  const auto others =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_adds_epu8(values, r.nonDigitUp)));
  // Each line's non-digits, with every bit past its own 16 set.
  const std::uint32_t low = others | 0xFFFF0000u;
  const auto high = static_cast<std::uint32_t>((others | 0xFFFFFFFF00000000u) >> 16);
  const KeyPairForm& lowForm = kKeyPairForms.form[_tzcnt_u32(low)][_tzcnt_u32(_blsr_u32(low))];
  const KeyPairForm& highForm = kKeyPairForms.form[_tzcnt_u32(high)][_tzcnt_u32(_blsr_u32(high))];
  const __m256i shuffle = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(highForm.shuffle),
                                              reinterpret_cast<const __m128i*>(lowForm.shuffle));
  return _mm256_shuffle_epi8(values, shuffle);
}

// Each lane's frame in its dword 0 and phoneme in dword 1 (and again in 2 and 3).
PELKO_AVX2 inline __m256i PairNumbers(__m256i digits, const KeyPairReading& r) {
  const __m256i groups = _mm256_madd_epi16(_mm256_maddubs_epi16(digits, r.tens), r.hundreds);
  return _mm256_add_epi32(groups, _mm256_shuffle_epi32(groups, 0x4E));
}

// The two keys into `keys`, which has room for them.
PELKO_AVX2 inline void StorePair(PhonemeKey* keys, __m256i numbers) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(keys),
                   _mm256_castsi256_si128(_mm256_permute4x64_epi64(numbers, 0x08)));
}

// True when both keys are taken: in bounds, delimited, each frame after the one before (the high
// lane's of `before`).
PELKO_AVX2 inline bool PairTaken(__m256i digits, __m256i numbers, __m256i before,
                                 const KeyPairReading& r) {
  const __m256i inBounds = _mm256_cmpeq_epi32(_mm256_min_epu32(numbers, r.most), numbers);
  const __m256i previousFrames = _mm256_permute2x128_si256(before, numbers, 0x21);
  const __m256i ascending =
      _mm256_or_si256(_mm256_cmpgt_epi32(numbers, previousFrames), r.phonemeLanes);
  const auto taken = static_cast<unsigned>(
      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(inBounds, ascending))));
  const auto delimited = static_cast<unsigned>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_or_si256(digits, r.delimiterBits), r.delimiters)));
  return taken == 0xFF && (delimited & kDelimiterBytes) == kCommasOnly;
}

// Of lines [k, found) starting at `from + starts[i]`, the pairs read until one is not taken
// whole: the index after the last pair taken. Every line is short enough and has kLineBytes
// readable; the keys are stored before they are looked at (the room is the caller's, and only
// keys taken are kept).
PELKO_AVX2 inline std::size_t ReadKeyPairsAvx2(const char* from, const std::uint32_t* starts,
                                               std::size_t k, std::size_t found,
                                               const KeyBounds& bounds, std::int64_t& previous,
                                               PhonemeKey* keys) {
  if (bounds.frameCount == 0 || bounds.phonemeCount == 0) return k;
  const KeyPairReading r = MakeKeyPairReading(bounds);
  // Frames in the high lane, the one the next pair's first line follows.
  __m256i before = _mm256_set1_epi32(static_cast<int>(previous));
  for (; k + 2 <= found; k += 2) {
    const __m256i digits = PairDigits(from + starts[k], from + starts[k + 1], r);
    const __m256i numbers = PairNumbers(digits, r);
    StorePair(keys + k, numbers);
    if (!PairTaken(digits, numbers, before, r)) break;
    before = numbers;
  }
  previous = _mm256_extract_epi32(before, 4);
  return k;
}

// TakePlainKeyLines on a CPU with AVX2 and BMI2: the line starts of a stretch found first, then
// its lines read two at a time in a loop whose every branch goes the same way until a pair is
// not taken; that pair's first line is then read alone.
PELKO_AVX2 std::size_t TakePlainKeyLinesAvx2(std::string_view text, const KeyLineLimits& limits,
                                             int previousFrame, PhonemeKey* keys, std::size_t most,
                                             std::size_t& taken) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  const KeyBounds bounds = BoundsOf(limits);  // in registers: the keys' stores cannot change them
  auto previous = static_cast<std::int64_t>(previousFrame);
  const char* p = start;
  std::size_t n = 0;
  // starts[0] is the stretch's own start, 0.
  std::array<std::uint32_t, 1 + kLinesAhead + 64> starts;
  starts[0] = 0;
  while (n < most) {
    const std::size_t want = std::min(most - n, kLinesAhead);
    const std::size_t found = std::min(LineStartsAvx2(p, end, want, starts.data() + 1), want);
    if (found == 0) break;
    const std::uint32_t last = starts[found] - 1;
    PhonemeKey* const out = keys + n;
    std::size_t k = 0;
    if (last <= kMaxLineLength && end - (p + last) >= kLineBytes) {
      for (;;) {
        k = ReadKeyPairsAvx2(p, starts.data(), k, found, bounds, previous, out);
        if (k == found || !ReadKeyLineAvx2<false>(p + starts[k], p + starts[k + 1], end, bounds,
                                                  previous, out[k]))
          break;
        ++k;
      }
    } else {
      while (k < found &&
             ReadKeyLineAvx2<true>(p + starts[k], p + starts[k + 1], end, bounds, previous, out[k]))
        ++k;
    }
    n += k;
    p += starts[k];
    if (k < found) break;
  }
  taken = n;
  return static_cast<std::size_t>(p - start);
}
#endif

// The scan a test selected, or -1 for the fastest this CPU runs.
std::atomic<int> selectedScan{-1};
}  // namespace

int ReadKeyLine(std::string_view line, const KeyLineLimits& limits, int previousFrame,
                PhonemeKey& key) {
  int frame = 0;
  int phoneme = 0;
  if (!KeyNumbers(line, frame, phoneme)) return ProjectKeyError;
  // The sheet, the preview and the writer index the phoneme table with these, the track
  // relies on ascending frames, and play ranges on frames inside the clip.
  if (phoneme < 0 || phoneme >= limits.phonemeCount) return ProjectKeyError;
  if (frame < 0 || frame >= limits.frameCount) return ProjectKeyError;
  if (frame <= previousFrame) return ProjectKeyError;
  key = {frame, phoneme};
  return ProjectRead;
}

bool KeyLineScanRuns(KeyLineScan scan) {
  switch (scan) {
    case KeyLineScanPortable:
      return true;
    case KeyLineScanAvx2:
#if PELKO_KEY_SCAN_AVX2
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
      return false;
#endif
  }
  return false;
}

KeyLineScan SelectedKeyLineScan() {
  const int selected = selectedScan.load(std::memory_order_relaxed);
  if (selected >= 0) return static_cast<KeyLineScan>(selected);
  static const KeyLineScan fastest =
      KeyLineScanRuns(KeyLineScanAvx2) ? KeyLineScanAvx2 : KeyLineScanPortable;
  return fastest;
}

bool SelectKeyLineScan(KeyLineScan scan) {
  if (!KeyLineScanRuns(scan)) return false;
  selectedScan.store(scan, std::memory_order_relaxed);
  return true;
}

std::size_t TakePlainKeyLines(std::string_view text, const KeyLineLimits& limits, int previousFrame,
                              PhonemeKey* keys, std::size_t most, std::size_t& taken) {
#if PELKO_KEY_SCAN_AVX2
  if (SelectedKeyLineScan() == KeyLineScanAvx2)
    return TakePlainKeyLinesAvx2(text, limits, previousFrame, keys, most, taken);
#endif
  return TakePlainKeyLinesPortable(text, limits, previousFrame, keys, most, taken);
}

char UnstorableWaveNameCharacter(std::string_view waveFileName) {
  const std::size_t at = waveFileName.find_first_of("\n\r\"");
  return at == std::string_view::npos ? '\0' : waveFileName[at];
}

std::string ProjectFileText(const std::string& waveFileName, float fps, int frameCount,
                            const Pdata& track, const std::vector<PhonemeShape>& table) {
  // What follows the two numbers of a key line, for each phoneme; a phoneme past the table has
  // an empty name. The trailing comma lets POV-Ray's #read go on to the next key line.
  const auto tail = [](std::string_view name) {
    std::string text = ",\"";
    text += name;
    text += "\",";
    text += kLineEnd;
    return text;
  };
  std::vector<std::string> tails;
  tails.reserve(table.size() + 1);
  std::size_t longestTail = 0;
  for (const PhonemeShape& shape : table) {
    tails.push_back(tail(shape.LongName()));
    longestTail = std::max(longestTail, tails.back().size());
  }
  const std::string noName = tail("");
  const int keyCount = track.KeyCount();
  std::string text;
  text += '"';
  text += waveFileName;
  text += "\",";
  text += kLineEnd;
  text += FixedText(static_cast<double>(fps), 6);
  text += ",\"Fps\",";
  text += kLineEnd;
  AppendHeader(text, frameCount, ",\"Frames\",");
  AppendHeader(text, static_cast<int>(table.size()), ",\"Phonemes\",");
  AppendHeader(text, keyCount, ",\"KeyFrames\",");
  // The key lines are written straight into room for the longest: two numbers of at most 11
  // characters, a comma and the longest tail each.
  const std::size_t header = text.size();
  const std::size_t longestLine = 2 * 11 + 1 + std::max(longestTail, noName.size());
  text.resize(header + static_cast<std::size_t>(keyCount) * longestLine);
  char* out = text.data() + header;
  std::array<PhonemeKey, kKeyBatch> batch;
  for (int first = 0; first < keyCount; first += static_cast<int>(kKeyBatch)) {
    const int n = std::min(keyCount - first, static_cast<int>(kKeyBatch));
    track.CopyKeys(first, n, batch.data());
    for (int i = 0; i < n; ++i) {
      const PhonemeKey& key = batch[static_cast<std::size_t>(i)];
      out = WriteDecimal(out, key.frame);
      *out++ = ',';
      out = WriteDecimal(out, key.phoneme);
      const std::string& rest =
          key.phoneme >= 0 && static_cast<std::size_t>(key.phoneme) < tails.size()
              ? tails[static_cast<std::size_t>(key.phoneme)]
              : noName;
      std::memcpy(out, rest.data(), rest.size());
      out += rest.size();
    }
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

int WriteProjectFile(const std::string& path, const std::string& waveFileName, float fps,
                     int frameCount, const Pdata& track, const std::vector<PhonemeShape>& table) {
  return WriteFileAtomically(path, ProjectFileText(waveFileName, fps, frameCount, track, table));
}

int ReadProjectFile(const std::string& path, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return ProjectCannotOpen;
  LineReader lines(fd);
  return ReadProjectLines(lines, loadedPhonemeCount, loadWave, staged);
}

int ReadProjectText(std::string_view text, int loadedPhonemeCount, const WaveLoader& loadWave,
                    ProjectFileData& staged) {
  LineReader lines(text);
  return ReadProjectLines(lines, loadedPhonemeCount, loadWave, staged);
}
