#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "HiResClock.h"
#include "SdlWaveOut.h"
#include "commandIds.h"
#include "frameMath.h"
#include "windowFixture.h"

// The real play path on SDL's disk driver, in real time: every call of the device is timed, and
// so is every tick's frame. A frame's sound starts when the call that hands over its first sample
// starts, plus that sample's place in the call's buffer.

namespace {

constexpr double kMs = 1e6;  // counter ticks (ns) per millisecond

struct Clip {
  std::uint32_t rate;
  std::uint16_t channels;
  std::uint16_t bits;
};

struct Tick {
  std::int64_t at;
  int frame;
};

// What one whole play measured.
struct PlayMeasure {
  double meanMs = 0;
  double earliestMs = 0;  // most negative: picture before sound
  double latestMs = 0;
  int earliestFrame = 0;
  int latestFrame = 0;
  std::size_t tailBytes = 0;      // bytes of the range the device never received
  std::size_t bytesAtTheEnd = 0;  // bytes handed over when the play ended
  std::size_t length = 0;
  int frames = 0;
};

class SyncTest : public StartedWindowTest {
 protected:
  void SetUp() override {
    StartedWindowTest::SetUp();
    outFile = folder / "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outFile.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // real time
    auto sdl = std::make_unique<SdlWaveOut>();
    device = sdl.get();
    records.assign(20000, {});
    device->RecordCallbacks(records.data(), records.size());
    window->waveOut = std::move(sdl);
  }
  void TearDown() override {
    window->StopRunningPlay();
    WindowTest::TearDown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // About a second of a recording whose every byte is told from its neighbours.
  void Load(const Clip& c, float fps, double seconds = 1.0) {
    WavSpec wav;
    wav.sampleRate = c.rate;
    wav.channels = c.channels;
    wav.bitsPerSample = c.bits;
    const std::size_t bytes =
        static_cast<std::size_t>(seconds * c.rate) * c.channels * (c.bits / 8u);
    wav.samples.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i) wav.samples[i] = static_cast<std::uint8_t>(i * 7 + 3);
    WriteFile(folder / "clip.wav", WavBytes(wav));
    SheetState.fps = fps;
    ASSERT_EQ(sheet().LoadWave(folder / "clip.wav"), 0);
    // Keys that blend, so the preview draws on every frame as in real work.
    for (int cell : {1, 5, 9}) {
      SheetState.cursorCell = cell;
      sheet().RefreshSheet();
      window->HandleKey(cell == 5 ? 'a' : 'e', 0);
    }
    SheetState.cursorCell = 0;
    sheet().RefreshSheet();
  }

  // Runs the event loop until `done`, or for at most `limitMs`.
  template <typename Done>
  void RunUntil(Done done, double limitMs) {
    const std::int64_t until = HiResClock::Now() + static_cast<std::int64_t>(limitMs * kMs);
    while (!done() && HiResClock::Now() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      if (window->playing != 0 && window->playClock->nowCount != lastTick) {
        lastTick = window->playClock->nowCount;
        ticks.push_back({lastTick, window->playFrame});
      }
    }
  }

  // A whole play of the clip with its keys, timed at the device.
  PlayMeasure PlayWhole() {
    ticks.clear();
    lastTick = window->playClock->nowCount;  // the last play's last tick is not this play's
    const std::int64_t clicked = HiResClock::Now();
    window->ClickControl(cmdPlayStartToEnd);
    EXPECT_EQ(window->playing, 1);
    // The first frame is drawn before the write; it can be painted once the click is handled.
    ticks.push_back({HiResClock::Now(), window->playStartFrame});
    const PlayBuffer range = sheet().GetPlayBuffer(0, SheetState.frameCount);
    RunUntil([this] { return window->playing == 0; }, 5000);
    EXPECT_EQ(window->playing, 0) << "the play ended";
    const std::int64_t ended = window->playClock->nowCount;
    const std::size_t calls = device->RecordedCallbacks();
    PlayMeasure m;
    m.length = range.length;
    for (std::size_t k = 0; k < calls; ++k) {
      if (records[k].at <= ended) m.bytesAtTheEnd += records[k].bytes;
    }
    const double bytesPerSecond =
        static_cast<double>(sheet().GetSampleRate()) * sheet().GetBlockAlign();
    std::vector<double> offsets;
    for (int f = 0; f < SheetState.frameCount; ++f) {
      // The frame's first sample, as the sheet's waveform places it.
      const std::size_t first =
          static_cast<std::size_t>(WaveSampleFrame(f, 0, sheet().GetSampleRate(), SheetState.fps)) *
          static_cast<std::size_t>(sheet().GetBlockAlign());
      // The call that handed over the frame's first byte.
      std::int64_t heard = -1;
      for (std::size_t k = 0; k < calls; ++k) {
        const auto& r = records[k];
        if (r.bytes > 0 && first >= r.offset && first < r.offset + r.bytes) {
          heard = r.at + static_cast<std::int64_t>((first - r.offset) / bytesPerSecond * 1e9);
          break;
        }
      }
      const auto shown =
          std::find_if(ticks.begin(), ticks.end(), [f](const Tick& t) { return t.frame >= f; });
      if (heard < 0 || shown == ticks.end()) {
        ADD_FAILURE() << "frame " << f
                      << (heard < 0 ? " never reached the device" : " never shown");
        continue;
      }
      offsets.push_back(static_cast<double>(shown->at - heard) / kMs);
      if (std::getenv("PELKO_SYNC_TRACE") != nullptr && std::abs(offsets.back()) > 5) {
        std::printf("frame %d: shown %.2f ms, heard %.2f ms after the click\n", f,
                    (shown->at - clicked) / kMs, (heard - clicked) / kMs);
      }
    }
    m.frames = static_cast<int>(offsets.size());
    if (!offsets.empty()) {
      m.meanMs = std::accumulate(offsets.begin(), offsets.end(), 0.0) / offsets.size();
      const auto earliest = std::min_element(offsets.begin(), offsets.end());
      const auto latest = std::max_element(offsets.begin(), offsets.end());
      m.earliestMs = *earliest;
      m.latestMs = *latest;
      m.earliestFrame = static_cast<int>(earliest - offsets.begin());
      m.latestFrame = static_cast<int>(latest - offsets.begin());
    }
    // The device has written everything once it is closed.
    const std::string written = ReadFile(outFile);
    const std::string expected(reinterpret_cast<const char*>(range.data), range.length);
    std::size_t same = 0;
    while (same < range.length && same < written.size() && written[same] == expected[same]) {
      ++same;
    }
    m.tailBytes = range.length - same;
    return m;
  }

  std::string outFile;
  SdlWaveOut* device = nullptr;
  std::vector<SdlWaveOut::CallbackRecord> records;
  std::vector<Tick> ticks;
  std::int64_t lastTick = 0;
};

struct SyncCase {
  Clip clip;
  float fps;
};

class PlaySync : public SyncTest, public ::testing::WithParamInterface<SyncCase> {};

int PlaysPerCase() {
  const char* n = std::getenv("PELKO_SYNC_PLAYS");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 1;
}

}  // namespace

TEST_P(PlaySync, ThePictureShowsTheFrameBeingHeardAndTheWholeRangeIsPlayed) {
  const SyncCase c = GetParam();
  Load(c.clip, c.fps);
  const int plays = PlaysPerCase();
  int whole = 0;
  double worstEarly = 0, worstLate = 0, meanSum = 0;
  std::size_t tails = 0;
  for (int i = 0; i < plays; ++i) {
    const PlayMeasure m = PlayWhole();
    EXPECT_EQ(m.frames, SheetState.frameCount);
    EXPECT_GE(m.meanMs, -5.0);
    EXPECT_LE(m.meanMs, 5.0);
    EXPECT_GE(m.earliestMs, -5.0) << "frame " << m.earliestFrame << "'s picture came first";
    EXPECT_LE(m.latestMs, 10.0) << "frame " << m.latestFrame;
    EXPECT_EQ(m.bytesAtTheEnd, m.length) << "every byte reached the device before the end";
    EXPECT_EQ(m.tailBytes, 0u);
    if (m.tailBytes == 0 && m.bytesAtTheEnd == m.length) ++whole;
    worstEarly = std::min(worstEarly, m.earliestMs);
    worstLate = std::max(worstLate, m.latestMs);
    meanSum += m.meanMs;
    tails += m.tailBytes;
  }
  std::printf(
      "sync | %u Hz %u-bit %s | %.2f fps | mean %+.2f ms | earliest %+.2f ms | latest "
      "%+.2f ms | tail bytes %zu | whole plays %d of %d\n",
      c.clip.rate, c.clip.bits, c.clip.channels == 1 ? "mono" : "stereo", c.fps, meanSum / plays,
      worstEarly, worstLate, tails, whole, plays);
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndFrameRates, PlaySync,
    ::testing::Values(SyncCase{{8000, 1, 8}, 24.0f}, SyncCase{{8000, 1, 8}, 29.97f},
                      SyncCase{{22050, 1, 16}, 24.0f}, SyncCase{{22050, 1, 16}, 29.97f},
                      SyncCase{{44100, 2, 16}, 24.0f}, SyncCase{{44100, 2, 16}, 29.97f}),
    [](const ::testing::TestParamInfo<SyncCase>& info) {
      return std::to_string(info.param.clip.rate) + "Hz_" +
             (info.param.fps == 24.0f ? "24" : "2997") + "fps";
    });

TEST_F(SyncTest, AStepWritesExactlyItsFramesBytes) {
  Load({22050, 1, 16}, 24.0f, 0.5);
  window->HandleCommand(cmdSoundWhileStepping, 0, C_Button);
  window->HandleKey(vk_Right, 0);
  ASSERT_TRUE(window->stepSounding);
  EXPECT_EQ(window->playing, 0);
  RunUntil([this] { return !window->stepSounding; }, 2000);
  ASSERT_FALSE(window->stepSounding) << "the device closed once the frame was heard";
  const PlayBuffer frame = sheet().GetPlayBuffer(1, 2);
  const std::string written = ReadFile(outFile);
  ASSERT_GE(written.size(), frame.length);
  EXPECT_EQ(written.substr(0, frame.length),
            std::string(reinterpret_cast<const char*>(frame.data), frame.length));
  EXPECT_EQ(written.substr(frame.length), std::string(written.size() - frame.length, '\0'));
}

TEST_F(SyncTest, HeldArrowKeysAt30StepsASecondSoundEachFrameWithoutABacklog) {
  Load({44100, 1, 16}, 24.0f);
  window->HandleCommand(cmdSoundWhileStepping, 0, C_Button);
  constexpr int kSteps = 20;
  constexpr double kStepMs = 1000.0 / 30;
  std::vector<std::int64_t> pressed;
  const std::int64_t start = HiResClock::Now();
  for (int i = 0; i < kSteps; ++i) {
    const std::int64_t due = start + static_cast<std::int64_t>(i * kStepMs * kMs);
    RunUntil([due] { return HiResClock::Now() >= due; }, kStepMs * 2);
    pressed.push_back(HiResClock::Now());
    window->HandleKey(vk_Right, 0);
    EXPECT_EQ(window->playing, 0);
  }
  RunUntil([this] { return !window->stepSounding; }, 2000);
  // Each step's sound starts at a call that hands over the first byte of a new buffer.
  std::vector<std::int64_t> started;
  const std::size_t calls = device->RecordedCallbacks();
  for (std::size_t k = 0; k < calls; ++k) {
    if (records[k].offset == 0 && records[k].bytes > 0) started.push_back(records[k].at);
  }
  ASSERT_EQ(started.size(), static_cast<std::size_t>(kSteps)) << "every step was heard";
  double worst = 0;
  for (int i = 0; i < kSteps; ++i) {
    const double lag = static_cast<double>(started[i] - pressed[i]) / kMs;
    worst = std::max(worst, lag);
    EXPECT_GE(lag, 0.0) << i;
    EXPECT_LE(lag, kStepMs) << "step " << i << " lagged more than a step behind";
  }
  std::printf("step sound | 44100 Hz, 30 steps/s | worst lag %.2f ms\n", worst);
}
