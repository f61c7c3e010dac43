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
  int GetPosition(WavePosition& position) override;
  std::string ErrorText(int code) override;

  // Bytes of the written buffer the device has taken so far.
  std::size_t Played() const { return played.load(std::memory_order_acquire); }
  // Bytes of silence or sound SDL asks for at each call: one device buffer.
  std::size_t BufferBytes() const { return bufferBytes; }

  // One call of the device for the written buffer: when, from which byte, how many bytes.
  struct CallbackRecord {
    std::int64_t at = 0;
    std::size_t offset = 0;
    std::size_t bytes = 0;
  };
  // Tests time every call into `records` (room for `capacity`); set while the device is closed.
  void RecordCallbacks(CallbackRecord* records, std::size_t capacity);
  std::size_t RecordedCallbacks() const { return recorded.load(std::memory_order_acquire); }

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);
  int Fail(int code);
  void Publish(std::size_t heard, std::size_t taken, std::int64_t at);
  // Lets the device thread run: it is held from Open to Write so it sends nothing before the
  // buffer's first byte.
  void Release();

  std::uint32_t device = 0;
  bool subsystemUp = false;
  bool held = false;
  std::uint8_t silence = 0;
  std::size_t bufferBytes = 0;
  // Set before the device runs and cleared only while it is paused; the callback only reads.
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  std::atomic<std::size_t> played{0};
  // The position, published by one writer at a time under a sequence count.
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<std::size_t> positionHeard{0};
  std::atomic<std::size_t> positionTaken{0};
  std::atomic<std::int64_t> positionAt{0};
  CallbackRecord* records = nullptr;
  std::size_t recordCapacity = 0;
  std::atomic<std::size_t> recorded{0};
  std::string lastError;
};
