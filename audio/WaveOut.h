#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The format handed to the sound device, as the clip's header gives it.
struct WaveFormat {
  std::uint16_t formatTag = 0;
  std::int16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::int16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
};

// The one buffer of a play: it points into the clip's data, nothing is copied.
struct WaveHeader {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  bool prepared = false;
};

// Where the sound of the written buffer stands: `heard` bytes had been played at the instant
// `at` (HiResClock's counter), and the `taken` bytes the device held beyond them play on in real
// time from then. `at` 0: the device tells nothing, so the play follows the clock alone.
struct WavePosition {
  std::size_t heard = 0;
  std::size_t taken = 0;
  std::int64_t at = 0;
};

// Result codes of the device steps.
enum WaveOutResult : int {
  waveOk = 0,
  waveErrorNoDevice = 6,
  waveErrorNotOpen = 5,
  waveErrorNotPrepared = 34,
  waveErrorBadFormat = 32,
  waveErrorAlreadyOpen = 4,
  waveErrorFailed = 1,
};

// The sound output device in the steps the playback engine takes: check a format, open without
// completion notices, prepare and write one buffer that then plays on its own, pause, reset
// (stop at once and give the buffer back), unprepare, close, and the text of a result code.
// Every step on a device that is not open fails with waveErrorNotOpen. Write may follow Open or
// Reset; the position says what of the written buffer has been heard so far.
class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;
  virtual int Query(const WaveFormat& format) = 0;
  virtual int Open(const WaveFormat& format) = 0;
  virtual int Prepare(WaveHeader& header) = 0;
  virtual int Write(WaveHeader& header) = 0;
  virtual int Pause() = 0;
  virtual int Reset() = 0;
  virtual int Unprepare(WaveHeader& header) = 0;
  virtual int Close() = 0;
  virtual int GetPosition(WavePosition& position) = 0;
  // At most 256 characters.
  virtual std::string ErrorText(int code) = 0;
};

// The system's device (SDL's audio output).
std::unique_ptr<WaveOutDevice> MakeSystemWaveOut();
