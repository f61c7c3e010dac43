#include "SdlWaveOut.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "HiResClock.h"
#include "soundPosition.h"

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
  Release();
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
  want.samples = DeviceBufferSamples(format.samplesPerSec);
  want.callback = &SdlWaveOut::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  SDL_ClearError();
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return Fail(waveErrorFailed);
  // SDL's thread starts paused and would send silence each period: held at its lock instead,
  // it sends nothing until Write has the buffer in place.
  SDL_LockAudioDevice(device);
  held = true;
  silence = have.silence;
  bufferBytes = have.size;
  data = nullptr;
  length = 0;
  played.store(0, std::memory_order_release);
  recorded.store(0, std::memory_order_release);
  Publish(0, 0, 0);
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
  // Paused, the callback is neither running nor called, so these are free to change.
  SDL_PauseAudioDevice(device, 1);
  data = header.data;
  length = header.length;
  played.store(0, std::memory_order_release);
  Publish(0, 0, HiResClock::Now());
  SDL_PauseAudioDevice(device, 0);
  Release();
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
  Publish(0, 0, 0);
  Release();
  return waveOk;
}

int SdlWaveOut::Unprepare(WaveHeader& header) {
  if (device == 0) return waveErrorNotOpen;
  header.prepared = false;
  return waveOk;
}

int SdlWaveOut::Close() {
  if (device == 0) return waveErrorNotOpen;
  Release();
  SDL_CloseAudioDevice(device);
  device = 0;
  data = nullptr;
  length = 0;
  return waveOk;
}

int SdlWaveOut::GetPosition(WavePosition& position) {
  if (device == 0) return waveErrorNotOpen;
  for (;;) {
    const std::uint32_t before = sequence.load(std::memory_order_acquire);
    position.heard = positionHeard.load(std::memory_order_relaxed);
    position.taken = positionTaken.load(std::memory_order_relaxed);
    position.at = positionAt.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if ((before & 1u) == 0 && sequence.load(std::memory_order_relaxed) == before) return waveOk;
  }
}

void SdlWaveOut::RecordCallbacks(CallbackRecord* into, std::size_t capacity) {
  records = into;
  recordCapacity = into != nullptr ? capacity : 0;
  recorded.store(0, std::memory_order_release);
}

void SdlWaveOut::Publish(std::size_t heard, std::size_t taken, std::int64_t at) {
  const std::uint32_t s = sequence.load(std::memory_order_relaxed);
  sequence.store(s + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  positionHeard.store(heard, std::memory_order_relaxed);
  positionTaken.store(taken, std::memory_order_relaxed);
  positionAt.store(at, std::memory_order_relaxed);
  sequence.store(s + 2, std::memory_order_release);
}

void SdlWaveOut::Release() {
  if (!held) return;
  held = false;
  SDL_UnlockAudioDevice(device);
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
  const std::int64_t now = HiResClock::Now();
  auto* out = static_cast<SdlWaveOut*>(self);
  const std::size_t want = static_cast<std::size_t>(std::max(requested, 0));
  const std::size_t done = out->played.load(std::memory_order_relaxed);
  const std::size_t left = out->data != nullptr && done < out->length ? out->length - done : 0;
  const std::size_t n = std::min(want, left);
  if (n > 0) std::memcpy(stream, out->data + done, n);
  std::memset(stream + n, out->silence, want - n);
  out->played.store(done + n, std::memory_order_release);
  // What came before this buffer has been heard; this buffer plays from now.
  out->Publish(done, n, now);
  const std::size_t k = out->recorded.load(std::memory_order_relaxed);
  if (k < out->recordCapacity) {
    out->records[k] = {now, done, n};
    out->recorded.store(k + 1, std::memory_order_release);
  }
}
