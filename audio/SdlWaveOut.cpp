#include "SdlWaveOut.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

bool Playable(const WaveFormat& f) {
  return f.formatTag == 1 && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         (f.channels == 1 || f.channels == 2) && f.samplesPerSec > 0 &&
         f.blockAlign == f.channels * f.bitsPerSample / 8;
}

}  // namespace

std::unique_ptr<WaveOutDevice> MakeSystemWaveOut() {
  return std::make_unique<SdlWaveOut>();
}

SdlWaveOut::SdlWaveOut() = default;

SdlWaveOut::~SdlWaveOut() {
  if (device != 0) SDL_CloseAudioDevice(device);
  if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlWaveOut::Fail(int code) {
  if (code == waveErrorFailed) {
    const char* text = SDL_GetError();
    lastError = text != nullptr && *text != '\0' ? text : "The sound device failed.";
  }
  return code;
}

int SdlWaveOut::Query(const WaveFormat& format) {
  if (!Playable(format)) return waveErrorBadFormat;
  if (!subsystemUp) {
    // SDL must leave SIGINT and SIGTERM to the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_ClearError();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(waveErrorFailed);
    subsystemUp = true;
  }
  return waveOk;
}

int SdlWaveOut::Open(const WaveFormat& format) {
  if (device != 0) return waveErrorAlreadyOpen;
  const int query = Query(format);
  if (query != waveOk) return query;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.samplesPerSec);
  want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = 1024;
  want.callback = &SdlWaveOut::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  SDL_ClearError();
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return Fail(waveErrorFailed);
  silence = have.silence;
  data = nullptr;
  length = 0;
  played.store(0, std::memory_order_release);
  return waveOk;
}

int SdlWaveOut::Prepare(WaveHeader& header) {
  if (device == 0) return waveErrorNotOpen;
  header.prepared = true;
  return waveOk;
}

int SdlWaveOut::Write(WaveHeader& header) {
  if (device == 0) return waveErrorNotOpen;
  if (!header.prepared) return waveErrorNotPrepared;
  // The device is still paused here: the callback cannot be reading these.
  data = header.data;
  length = header.length;
  played.store(0, std::memory_order_release);
  SDL_PauseAudioDevice(device, 0);
  return waveOk;
}

int SdlWaveOut::Pause() {
  if (device == 0) return waveErrorNotOpen;
  SDL_PauseAudioDevice(device, 1);
  return waveOk;
}

int SdlWaveOut::Reset() {
  if (device == 0) return waveErrorNotOpen;
  // Once paused the callback is neither running nor called again, so the buffer is free.
  SDL_PauseAudioDevice(device, 1);
  data = nullptr;
  length = 0;
  return waveOk;
}

int SdlWaveOut::Unprepare(WaveHeader& header) {
  if (device == 0) return waveErrorNotOpen;
  header.prepared = false;
  return waveOk;
}

int SdlWaveOut::Close() {
  if (device == 0) return waveErrorNotOpen;
  SDL_CloseAudioDevice(device);
  device = 0;
  data = nullptr;
  length = 0;
  return waveOk;
}

std::string SdlWaveOut::ErrorText(int code) {
  std::string text;
  switch (code) {
    case waveOk:
      text = "The command completed successfully.";
      break;
    case waveErrorNotOpen:
      text = "The sound device is not open.";
      break;
    case waveErrorAlreadyOpen:
      text = "The sound device is already open.";
      break;
    case waveErrorBadFormat:
      text = "The sound device cannot play this wave format.";
      break;
    case waveErrorNotPrepared:
      text = "The sound buffer is not prepared.";
      break;
    case waveErrorNoDevice:
      text = "No sound device is available.";
      break;
    default:
      text = lastError.empty() ? "The sound device failed." : lastError;
      break;
  }
  return text.substr(0, 256);
}

void SdlWaveOut::Callback(void* self, std::uint8_t* stream, int requested) {
  auto* out = static_cast<SdlWaveOut*>(self);
  const std::size_t want = static_cast<std::size_t>(std::max(requested, 0));
  const std::size_t done = out->played.load(std::memory_order_relaxed);
  const std::size_t left = out->data != nullptr && done < out->length ? out->length - done : 0;
  const std::size_t n = std::min(want, left);
  if (n > 0) std::memcpy(stream, out->data + done, n);
  std::memset(stream + n, out->silence, want - n);
  out->played.store(done + n, std::memory_order_release);
}
