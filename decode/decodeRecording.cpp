#include "decodeRecording.h"

#include <sndfile.h>

#include <filesystem>
#include <vector>

#include "Pcm16WaveFile.h"
#include "pcm16Conversion.h"

namespace {

constexpr sf_count_t kChunkFrames = 8192;

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Closes the decoder on every way out.
class SoundFile {
 public:
  // A FIFO or a device would block the open or never end.
  explicit SoundFile(const std::string& path)
      : file(IsRegularFile(path) ? sf_open(path.c_str(), SFM_READ, &info) : nullptr) {}
  ~SoundFile() {
    if (file != nullptr) sf_close(file);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  bool Usable() const {
    return file != nullptr && info.channels > 0 && info.samplerate > 0 && info.frames > 0;
  }
  SF_INFO info{};
  SNDFILE* file;
};

}  // namespace

int ProbeRecording(const std::string& path, RecordingInfo& out) {
  SoundFile sound(path);
  if (!sound.Usable()) return convertUnreadable;
  out.channels = sound.info.channels;
  out.sampleRate = sound.info.samplerate;
  out.sampleFrames = sound.info.frames;
  return convertDone;
}

int ConvertToPcm16Wave(const std::string& source, const std::string& target,
                       const ConvertProgress& progress) {
  SoundFile sound(source);
  if (!sound.Usable()) return convertUnreadable;
  const int channels = sound.info.channels;
  const int copyChannels = CopyChannelCount(channels);
  const std::uint64_t frames = static_cast<std::uint64_t>(sound.info.frames);
  // Divided, not multiplied: a decoder that cannot tell the length reports the largest count.
  if (frames > kMaxCanonicalDataBytes / (2u * static_cast<std::uint64_t>(copyChannels)))
    return convertTooLong;
  // Full scale is +-1 whatever the source's sample type; float data is taken as it is.
  sf_command(sound.file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);

  Pcm16WaveFile copy;
  if (copy.Begin(target, copyChannels, static_cast<std::uint32_t>(sound.info.samplerate)) != 0)
    return convertCannotWrite;
  std::vector<double> decoded(static_cast<std::size_t>(kChunkFrames * channels));
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kChunkFrames * copyChannels));
  double mixed[2] = {};
  std::uint64_t done = 0;
  while (done < frames) {
    const sf_count_t got = sf_readf_double(sound.file, decoded.data(), kChunkFrames);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      MixFrame(&decoded[static_cast<std::size_t>(f * channels)], channels, mixed);
      for (int c = 0; c < copyChannels; ++c)
        samples[static_cast<std::size_t>(f * copyChannels + c)] = ToPcm16(mixed[c]);
    }
    if (copy.Append(samples.data(), static_cast<std::size_t>(got * copyChannels)) != 0)
      return convertCannotWrite;
    done += static_cast<std::uint64_t>(got);
    if (progress && !progress(static_cast<double>(done) / static_cast<double>(frames)))
      return convertStopped;
  }
  // Some decoders only estimate the length: a copy that ends early is still the recording,
  // but one that ends with nothing read is not.
  if (done == 0 || sf_error(sound.file) != SF_ERR_NO_ERROR) return convertReadFailed;
  return copy.Commit() == 0 ? convertDone : convertCannotWrite;
}
