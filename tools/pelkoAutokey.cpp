// pelko-autokey: keys a recording from its dialogue text and writes the Xsheet the editor opens.
#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AutoKey.h"
#include "Pdata.h"
#include "Pelkowaves.h"
#include "PhonemeFile.h"
#include "ProjectFile.h"
#include "SheetState.h"
#include "frameMath.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitInput = 3;
constexpr int kExitAutoKey = 4;
constexpr int kExitWrite = 5;

const char kUsage[] =
    "usage: pelko-autokey WAV TEXTFILE --fps F -o OUT.txt [--range A:B] [--lead N] "
    "[--on 1|2|3] [--phonemes DIR] [--times] [--lang LANG]";

struct Arguments {
  std::string wav;
  std::string textFile;
  std::string out;
  float fps = 0;
  int first = 0;
  int end = -1;
  int lead = 0;
  int exposure = 1;
  std::string phonemeDir = ".";
  bool times = false;
  std::string language = "en-us";
};

int Fail(int code, const std::string& line) {
  std::fprintf(stderr, "pelko-autokey: %s\n", line.c_str());
  return code;
}

template <typename T>
bool Number(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [p, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && p == end;
}

// "" when the arguments read; otherwise the complaint.
std::string Parse(int argc, char** argv, Arguments& a) {
  std::vector<std::string> positional;
  bool haveFps = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--fps") {
      if (!value(v) || !Number(v, a.fps) || !UsableFrameRate(a.fps)) return "bad --fps";
      haveFps = true;
    } else if (arg == "-o") {
      if (!value(a.out)) return "-o needs a file";
    } else if (arg == "--range") {
      const std::size_t colon = value(v) ? v.find(':') : std::string::npos;
      if (colon == std::string::npos || !Number(v.substr(0, colon), a.first) ||
          !Number(v.substr(colon + 1), a.end) || a.first < 0 || a.end <= a.first) {
        return "bad --range (A:B, frames A to B-1)";
      }
    } else if (arg == "--lead") {
      if (!value(v) || !Number(v, a.lead) || a.lead < 0) return "bad --lead";
    } else if (arg == "--on") {
      if (!value(v) || !Number(v, a.exposure) || a.exposure < 1 || a.exposure > 3) {
        return "bad --on (1, 2 or 3)";
      }
    } else if (arg == "--phonemes") {
      if (!value(a.phonemeDir)) return "--phonemes needs a folder";
    } else if (arg == "--lang") {
      if (!value(a.language)) return "--lang needs a language";
    } else if (arg == "--times") {
      a.times = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return "unknown option " + arg;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2 || !haveFps || a.out.empty()) return kUsage;
  a.wav = positional[0];
  a.textFile = positional[1];
  return {};
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  const std::string complaint = Parse(argc, argv, a);
  if (!complaint.empty()) return Fail(kExitUsage, complaint);
  if (!lipsync::KnownLanguage(a.language))
    return Fail(kExitUsage, "unknown language: " + a.language);

  std::vector<PhonemeShape> table;
  const std::string phonemeFile = (std::filesystem::path(a.phonemeDir) / "Phonem.txt").string();
  const std::string phonemap = (std::filesystem::path(a.phonemeDir) / "Phonemap.txt").string();
  if (ReadPhonemeFile(phonemeFile, table) != 0) {
    return Fail(kExitInput, "cannot read " + phonemeFile);
  }
  if (!std::ifstream(phonemap)) return Fail(kExitInput, "cannot read " + phonemap);
  std::ifstream textIn(a.textFile, std::ios::binary);
  if (!textIn) return Fail(kExitInput, "cannot read " + a.textFile);
  const std::string text((std::istreambuf_iterator<char>(textIn)), {});

  const double cpuStart = ProcessCpuSeconds();
  Pelkowaves clip;
  if (clip.Load(a.wav) != 0 || clip.blockAlign <= 0 || clip.sampleRate == 0) {
    return Fail(kExitInput, "cannot load " + a.wav);
  }
  // The editor's own frame count, so the Xsheet opens against this recording.
  const std::int64_t frames = FrameCountOf(
      clip.dataSize / static_cast<std::uint32_t>(clip.blockAlign), clip.sampleRate, a.fps);
  if (frames < 1) return Fail(kExitInput, a.wav + " has no frames at this frame rate");
  if (a.end < 0) a.end = static_cast<int>(frames);
  a.end = std::min(a.end, static_cast<int>(frames));

  lipsync::ClipAudio audio;
  audio.data = clip.Data();
  audio.bytes = std::min<std::size_t>(clip.DataLength(), clip.dataSize);
  audio.sampleRate = static_cast<int>(clip.sampleRate);
  audio.channels = clip.channels;
  audio.bitsPerSample = clip.bitsPerSample;
  lipsync::AutoKeyOptions options;
  options.fps = a.fps;
  options.firstFrame = a.first;
  options.endFrame = a.end;
  options.lead = a.lead;
  options.exposure = a.exposure;
  options.language = a.language;
  std::vector<std::string> shapeNames;
  for (const PhonemeShape& shape : table) {
    shapeNames.emplace_back(shape.shortName, strnlen(shape.shortName, sizeof shape.shortName));
  }

  const lipsync::AutoKeyResult result =
      lipsync::AutoKey(audio, text, options, shapeNames, phonemap, nullptr);
  const double cpu = ProcessCpuSeconds() - cpuStart - result.startCpuSeconds;
  if (result.code != lipsync::AutoKeyCode::Ok) {
    std::string line = result.detail;
    for (std::size_t i = 0; i < result.unknownWords.size(); ++i) {
      line += (i == 0 ? ": " : ", ") + result.unknownWords[i];
    }
    return Fail(kExitAutoKey, line);
  }
  for (const std::string& name : result.skippedShapes) {
    std::fprintf(stderr, "pelko-autokey: %s is not in %s: skipped\n", name.c_str(),
                 phonemeFile.c_str());
  }

  SheetState.phonemeCount = static_cast<std::int32_t>(table.size());
  Pdata track;
  for (const lipsync::AutoKeyKey& key : result.keys) track.Append(key.frame, key.phoneme);
  const std::string waveName = std::filesystem::absolute(a.wav).string();
  if (WriteProjectFile(a.out, waveName, a.fps, static_cast<int>(frames), track, table) != 0) {
    return Fail(kExitWrite, "cannot write " + a.out);
  }
  if (a.times) {
    std::fprintf(stderr, "cpu %.4f\n", cpu);
  }
  return 0;
}
