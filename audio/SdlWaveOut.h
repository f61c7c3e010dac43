#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "WaveOut.h"

// WaveOutDevice on SDL2's audio output (PipeWire, PulseAudio, ALSA; dummy and disk for tests).
class SdlWaveOut : public WaveOutDevice {
 public:
  SdlWaveOut();
  ~SdlWaveOut() override;
  int Query(const WaveFormat& format) override;
  int Open(const WaveFormat& format) override;
  int Prepare(WaveHeader& header) override;
  int Write(WaveHeader& header) override;
  int Pause() override;
  int Reset() override;
  int Unprepare(WaveHeader& header) override;
  int Close() override;
  std::string ErrorText(int code) override;

  // Bytes of the written buffer the device has taken so far.
  std::size_t Played() const { return played.load(std::memory_order_acquire); }

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);
  int Fail(int code);

  std::uint32_t device = 0;
  bool subsystemUp = false;
  std::uint8_t silence = 0;
  // Set before the device runs and cleared only while it is paused; the callback only reads.
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  std::atomic<std::size_t> played{0};
  std::string lastError;
};
