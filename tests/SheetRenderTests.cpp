#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "PhonemeFile.h"
#include "SheetState.h"
#include "WavCanvasPane.h"
#include "frameMath.h"
#include "sheetLayout.h"
#include "testFiles.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kTint = 0xC8C8D2;
constexpr std::uint32_t kRed = 0xF03737;

class SheetRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SheetState = SheetStateRecord{};
    WriteFile(dir / "Phonem.txt", ThreePhonemes());
    ASSERT_EQ(sheet.LoadPhonemeFile(dir / "Phonem.txt"), 0);
    sheet.RepaintAll();
  }
  void TearDown() override { SheetState = SheetStateRecord{}; }

  // Loads a wave of `frames` frames in which every sample of frame k has value(k), at a rate
  // of 270 sample frames a frame, so that sub-column j of frame k shows sample 270 k + j.
  void FramesOfValue(int frames, const std::function<std::int16_t(int)>& value) {
    SheetState.fps = 10;
    WavSpec wav;
    wav.sampleRate = 2700;
    wav.samples = Pcm16(static_cast<std::uint32_t>(frames) * 270);
    for (int k = 0; k < frames; ++k) {
      for (int j = 0; j < 270; ++j)
        PutSample16(wav.samples, static_cast<std::uint32_t>(270 * k + j), value(k));
    }
    WriteFile(dir / "w.wav", WavBytes(wav));
    ASSERT_EQ(sheet.LoadWave(dir / "w.wav"), 0);
  }

  // The rows of column x between `from` and `to` that are not white or tint (the ink).
  std::vector<int> InkRows(int x, int from = 27, int to = 123) {
    std::vector<int> rows;
    for (int y = from; y <= to; ++y) {
      const std::uint32_t p = sheet.PixelAt(x, y);
      if (p != kWhite && p != kTint) rows.push_back(y);
    }
    return rows;
  }

  // Draws `text` as the sheet would on a clean canvas and compares the box interior.
  bool BoxShowsText(int left, int top, int right, int bottom, int centre, int baseline,
                    const std::string& text, std::uint32_t colour,
                    vFont font = vFont(vFontFamily::FixedSystem, 10)) {
    vCanvasPane reference;
    reference.SetFont(font);
    reference.SetPen(
        vPen({static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
              static_cast<std::uint8_t>(colour)},
             1));
    reference.DrawText(centre - reference.TextWidth(text) / 2, baseline, text);
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        if (sheet.PixelAt(x, y) != reference.PixelAt(x, y)) return false;
      }
    }
    return true;
  }

  bool TimeLabel(int cell, const std::string& text) {
    const int l = sheet::CellLeft(cell);
    return BoxShowsText(l + 2, 5, l + 46, 19, 179 + 54 * cell, 20, text, kTint,
                        sheet.timeLabelFont);
  }
  bool FrameNumber(int cell, const std::string& text) {
    const int l = sheet::CellLeft(cell);
    return BoxShowsText(l + 2, 130, l + 46, 144, 179 + 54 * cell, 145, text, kTint);
  }
  bool PhonemeLabel(int cell, const std::string& text, std::uint32_t colour) {
    const int l = sheet::CellLeft(cell);
    return BoxShowsText(l + 2, 155, l + 48, 175, 177 + 54 * cell, 179, text, colour);
  }

  TempDir dir;
  WavCanvasPane sheet;
};

}  // namespace

TEST_F(SheetRenderTest, FreshStartShowsTheEmptySheet) {
  // Cell dividers, rows 1 to 24 and 125 to 179.
  for (int i = 1; i < 10; ++i) {
    const int x = 151 + 54 * i;
    EXPECT_EQ(sheet.PixelAt(x, 1), kGrey) << x;
    EXPECT_EQ(sheet.PixelAt(x, 12), kGrey) << x;
    EXPECT_EQ(sheet.PixelAt(x, 140), kGrey) << x;
  }
  // The strips' 3-pixel grey outlines and the waveform's right edge.
  EXPECT_EQ(sheet.PixelAt(400, 0), kGrey);
  EXPECT_EQ(sheet.PixelAt(400, 1), kGrey);
  EXPECT_EQ(sheet.PixelAt(693, 75), kGrey);
  EXPECT_EQ(sheet.PixelAt(400, 125), kGrey);
  EXPECT_EQ(sheet.PixelAt(1, 165), kGrey);
  EXPECT_EQ(sheet.PixelAt(400, 180), kGrey);
  // The preview box: grey outline, tint hatching on white.
  EXPECT_EQ(sheet.PixelAt(2, 75), kGrey);
  EXPECT_EQ(sheet.PixelAt(151, 75), kGrey);
  int tint = 0;
  int white = 0;
  for (int x = 5; x < 148; ++x) {
    tint += sheet.PixelAt(x, 77) == kTint;
    white += sheet.PixelAt(x, 77) == kWhite;
  }
  EXPECT_GT(tint, 10);
  EXPECT_GT(white, 100);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(TimeLabel(i, FrameTimeLabel(i, 25.0f))) << i;
    EXPECT_TRUE(FrameNumber(i, std::to_string(i))) << i;
    EXPECT_TRUE(PhonemeLabel(i, "", kGrey)) << "empty box " << i;
  }
  EXPECT_TRUE(TimeLabel(9, "0.3600"));
  // No waveform, and no centre marks: they come with the waveform.
  for (int x = 153; x <= 691; ++x) {
    for (int y = 27; y <= 123; ++y) ASSERT_EQ(sheet.PixelAt(x, y), kWhite) << x << "," << y;
  }
}

TEST_F(SheetRenderTest, CursorOutlinesTheTimeAndPhonemeBoxesOfItsCell) {
  auto cursorAt = [this](int cell) {
    const int l = sheet::CellLeft(cell);
    return sheet.PixelAt(l - 1, 160) == kBlack && sheet.PixelAt(l + 1, 160) == kBlack &&
           sheet.PixelAt(l + 51, 160) == kBlack && sheet.PixelAt(l + 20, 152) == kBlack &&
           sheet.PixelAt(l + 20, 177) == kBlack && sheet.PixelAt(l + 20, 3) == kBlack &&
           sheet.PixelAt(l + 20, 22) == kBlack && sheet.PixelAt(l + 50, 12) == kBlack;
  };
  EXPECT_TRUE(cursorAt(0));
  sheet.MoveCursorTo(sheet::CursorX(6));
  EXPECT_EQ(SheetState.cursorCell, 6);
  EXPECT_TRUE(cursorAt(6));
  EXPECT_FALSE(cursorAt(0));
  EXPECT_EQ(sheet.PixelAt(sheet::CellLeft(0) + 20, 152), kWhite);
}

TEST_F(SheetRenderTest, KeyedLabelIsBlackUntilTheNextFullDrawing) {
  SheetState.cursorCell = 2;
  ASSERT_EQ(sheet.EditCursorPhoneme(1, editSet), 0);
  sheet.DrawCursorCell();
  EXPECT_TRUE(PhonemeLabel(2, "AI", kBlack));
  sheet.RepaintAll();
  EXPECT_TRUE(PhonemeLabel(2, "AI", kGrey));
  SheetState.cursorCell = 3;
  ASSERT_EQ(sheet.EditCursorPhoneme(0, editSet), 0);
  sheet.DrawCursorCell();
  EXPECT_TRUE(PhonemeLabel(3, "res", kBlack)) << "three characters of a longer name";
}

TEST_F(SheetRenderTest, SampleValuesDrawTheirRows) {
  const std::int16_t values[] = {0, 579, 9638, 9735, -9735, 32767, -482, -200};
  FramesOfValue(20, [&](int k) { return values[k % 8]; });
  SheetState.firstFrame = 0;
  sheet.RepaintAll();
  auto rowsOfCell = [&](int cell) { return InkRows(sheet::CellLeft(cell) + 20); };
  auto range = [](int a, int b) {
    std::vector<int> r;
    for (int y = a; y <= b; ++y) r.push_back(y);
    return r;
  };
  EXPECT_EQ(rowsOfCell(0), range(75, 75)) << "0 is a point";
  EXPECT_EQ(rowsOfCell(1), range(74, 75)) << "6";
  EXPECT_EQ(rowsOfCell(2), range(56, 75)) << "100";
  EXPECT_EQ(rowsOfCell(3), range(28, 75)) << "101 is a full bar";
  EXPECT_EQ(rowsOfCell(4), range(75, 122)) << "-101";
  EXPECT_EQ(rowsOfCell(5), range(28, 75)) << "340";
  EXPECT_EQ(rowsOfCell(6), range(75, 75)) << "-5";
  EXPECT_EQ(rowsOfCell(7), std::vector<int>{}) << "-2: a line of no length";
}

TEST_F(SheetRenderTest, WaveformStartsAtColumn154ForEveryFirstFrame) {
  FramesOfValue(30, [](int) { return std::int16_t{9638}; });
  for (int first : {0, 1, 17}) {
    SheetState.firstFrame = first;
    sheet.RepaintAll();
    EXPECT_TRUE(InkRows(153).empty()) << first;
    EXPECT_FALSE(InkRows(154).empty()) << first;
    EXPECT_FALSE(InkRows(691).empty()) << first;
    EXPECT_EQ(sheet.PixelAt(693, 60), kGrey) << "the edge stays grey";
  }
}

TEST_F(SheetRenderTest, SamplesPastTheEndAreSilence) {
  FramesOfValue(12, [](int) { return std::int16_t{9638}; });
  SheetState.firstFrame = 3;  // frames 3 to 12; frame 12 has no sound
  sheet.RepaintAll();
  EXPECT_EQ(InkRows(sheet::CellLeft(8) + 20).front(), 56);
  EXPECT_EQ(InkRows(sheet::CellLeft(9) + 20), std::vector<int>{75});
}

TEST_F(SheetRenderTest, AClickShowsInTheCellOfItsFrameEarlyAndLate) {
  SheetState.fps = 25;
  WavSpec wav;
  wav.samples = Pcm16(44100 * 41);  // 1025 frames
  for (int frame : {10, 1000}) {
    for (int s = 0; s < 40; ++s)
      PutSample16(wav.samples, static_cast<std::uint32_t>(1764 * frame + 800 + s), 30000);
  }
  WriteFile(dir / "clicks.wav", WavBytes(wav));
  ASSERT_EQ(sheet.LoadWave(dir / "clicks.wav"), 0);
  for (int frame : {10, 1000}) {
    SheetState.firstFrame = frame - 4;  // frame in cell 4
    sheet.RepaintAll();
    std::vector<int> loud;
    for (int x = 154; x <= 691; ++x) {
      if (InkRows(x).size() > 40) loud.push_back(x);
    }
    ASSERT_FALSE(loud.empty()) << frame;
    EXPECT_GE(loud.front(), sheet::CellLeft(4) + 1) << frame;
    EXPECT_LE(loud.back(), sheet::CellLeft(4) + 53) << frame;
  }
}

TEST_F(SheetRenderTest, ScrollingKeepsTheGreyFrameWork) {
  FramesOfValue(40, [](int) { return std::int16_t{0}; });
  sheet.RepaintAll();
  sheet.DrawCellLabels();  // leaves the white pen 3 wide
  sheet.DrawFrameLabels();
  sheet.DrawWaveStrip();
  EXPECT_EQ(sheet.PixelAt(400, 25), kGrey);
  EXPECT_EQ(sheet.PixelAt(400, 126), kGrey);
  EXPECT_EQ(sheet.PixelAt(151 + 54 * 3, 24), kGrey);
  EXPECT_EQ(sheet.PixelAt(693, 60), kGrey);
  EXPECT_EQ(sheet.PixelAt(694, 60), kGrey);
}

TEST_F(SheetRenderTest, PreviewDrawsTheOutlineAndBlends) {
  const ShapePoint* rest = sheet.phonemeTable[0].outline;
  const ShapePoint* open = sheet.phonemeTable[1].outline;
  // The middle of the lower lip, from point 4 to point 5.
  const auto lip = [](const ShapePoint* p) {
    return std::pair{static_cast<int>((p[4].x + p[5].x) / 2),
                     static_cast<int>((p[4].y + p[5].y) / 2)};
  };
  const auto red = [this](std::pair<int, int> at) {
    return sheet.PixelAt(at.first, at.second) == kRed;
  };
  sheet.currentPhoneme = 1;
  sheet.DrawMouthShape();
  EXPECT_TRUE(red(lip(open)));
  EXPECT_FALSE(red(lip(rest)));

  sheet.DrawBlendedMouth(15, 10, 20, 0, 1);  // halfway
  ShapePoint half[6];
  for (int i = 0; i < 6; ++i) half[i] = {(rest[i].x + open[i].x) / 2, (rest[i].y + open[i].y) / 2};
  EXPECT_TRUE(red(lip(half)));
  EXPECT_FALSE(red(lip(open)));
  EXPECT_FALSE(red(lip(rest)));

  sheet.DrawBlendedMouth(10, 10, 20, 0, 1);  // not after the start: an empty box
  int redPixels = 0;
  for (int y = 4; y < 150; ++y) {
    for (int xx = 4; xx < 150; ++xx) redPixels += sheet.PixelAt(xx, y) == kRed;
  }
  EXPECT_EQ(redPixels, 0);
}

TEST_F(SheetRenderTest, PreviewDuringAPlaySetsTheCurrentPhoneme) {
  sheet.track.Append(10, 2);
  sheet.track.Append(20, 2);
  sheet.UpdateMouthPreview(-1, 0);
  sheet.UpdateMouthPreview(0, 12);
  EXPECT_EQ(sheet.currentPhoneme, 2);
  sheet.UpdateMouthPreview(-1, 0);
  EXPECT_FALSE(sheet.preview.previewStarted);
  EXPECT_EQ(sheet.currentPhoneme, 2) << "nothing sets it back";
}

namespace {

// The waveform as the sheet drew it before it went column by column: every sub-column a line
// through the canvas's 1/5 scale. Kept as the reference the faster drawing must match exactly.
void ReferenceWaveStrip(WavCanvasPane& s) {
  s.SetPen(vPen(sheet::colorWhite, 1));
  s.SetBrush(vBrush(sheet::colorWhite, vFillStyle::Solid));
  s.DrawRectangle(153, 26, 539, 97);
  s.SetPen(vPen(sheet::colorTint, 1));
  for (int i = 0; i < 10; ++i) s.DrawLine(178 + 54 * i, 25, 178 + 54 * i, 125);
  s.SetScale(1, 5);
  s.SetPen(vPen(sheet::colorBlack, 1));
  for (int i = 0; i < 10; ++i) {
    const int frame = SheetState.firstFrame + i;
    const int x0 = sheet::CellLeft(i) + 1;
    for (int j = 0; j < 270; ++j) {
      const int x = x0 * 5 + j;
      if (x / 5 > 691) break;
      int v = s.clip.GetSample(WaveSampleFrame(frame, j, s.clip.sampleRate, SheetState.fps));
      if (v > 100) v = 240;
      if (v < -100) v = -240;
      if (v != 0) {
        s.DrawLine(x, 375, x, 375 - v);
      } else {
        s.DrawPoint(x, 375);
      }
    }
  }
  s.SetScale(1, 1);
}

std::vector<std::uint32_t> Pixels(const vCanvasPane& c) {
  std::vector<std::uint32_t> all;
  for (int y = 0; y < c.GetHeight(); ++y) {
    for (int x = 0; x < c.GetWidth(); ++x) all.push_back(c.PixelAt(x, y));
  }
  return all;
}

}  // namespace

TEST(WaveRun, RowsOfOneSubColumn) {
  struct Case {
    int sample, top, bottom;
  };
  // Ends at 75 - v / 5 in integer division, the end row left out; 0 is a point.
  for (const Case& c :
       {Case{0, 75, 75}, Case{4, 75, 75}, Case{5, 75, 75}, Case{6, 74, 75}, Case{10, 74, 75},
        Case{-2, 1, 0}, Case{-4, 1, 0}, Case{-5, 75, 75}, Case{-10, 75, 76}, Case{100, 56, 75},
        Case{101, 28, 75}, Case{-101, 75, 122}, Case{340, 28, 75}, Case{-340, 75, 122}}) {
    const sheet::WaveRun run = sheet::WaveRunOf(c.sample);
    EXPECT_EQ(run.top, c.top) << c.sample;
    EXPECT_EQ(run.bottom, c.bottom) << c.sample;
  }
}

TEST_F(SheetRenderTest, WaveformPixelsMatchTheSubColumnDrawing) {
  struct Clip {
    const char* name;
    std::uint16_t bits;
    std::uint16_t channels;
    std::uint32_t rate;
    float fps;
    std::function<int(std::uint32_t, int)> value;  // sample frame, channel -> signed value
  };
  const auto noise = [](std::uint32_t i, int c) {
    return static_cast<int>((i * 2654435761u + static_cast<std::uint32_t>(c) * 40503u) >> 16) -
           32768;
  };
  const std::vector<Clip> clips = {
      {"16-bit mono speech", 16, 1, 44100, 25.0f,
       [](std::uint32_t i, int) { return static_cast<int>(9000 * std::sin(i * 0.013)); }},
      {"16-bit stereo loud", 16, 2, 48000, 24.0f, noise},
      {"16-bit mono silent", 16, 1, 22050, 29.97f, [](std::uint32_t, int) { return 0; }},
      {"16-bit stereo clipped", 16, 2, 44100, 25.0f,
       [](std::uint32_t i, int c) {
         return (i / 300 + static_cast<std::uint32_t>(c)) % 2 ? 32767 : -32768;
       }},
      {"8-bit mono", 8, 1, 11025, 25.0f,
       [](std::uint32_t i, int) { return static_cast<int>(60 * std::sin(i * 0.05)) * 256; }},
      {"8-bit stereo quiet and loud", 8, 2, 8000, 12.0f,
       [](std::uint32_t i, int c) { return (i % 997 < 400 ? 3 : 120) * (c ? 256 : -256); }},
  };
  for (const Clip& clip : clips) {
    WavSpec wav;
    wav.bitsPerSample = clip.bits;
    wav.channels = clip.channels;
    wav.sampleRate = clip.rate;
    const std::uint32_t frames = clip.rate * 3;
    for (std::uint32_t i = 0; i < frames; ++i) {
      for (int c = 0; c < clip.channels; ++c) {
        const int v = std::clamp(clip.value(i, c), -32768, 32767);
        if (clip.bits == 16) {
          wav.samples.push_back(static_cast<std::uint8_t>(v & 0xFF));
          wav.samples.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        } else {
          wav.samples.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
        }
      }
    }
    WriteFile(dir / "clip.wav", WavBytes(wav));
    SheetState.fps = clip.fps;
    ASSERT_EQ(sheet.LoadWave(dir / "clip.wav"), 0) << clip.name;
    for (int first : {0, 7, SheetState.frameCount - 9}) {
      SheetState.firstFrame = first;
      sheet.RefreshSheet();
      const std::vector<std::uint32_t> drawn = Pixels(sheet);
      ReferenceWaveStrip(sheet);
      const std::vector<std::uint32_t> reference = Pixels(sheet);
      ASSERT_EQ(drawn.size(), reference.size());
      std::size_t differing = 0;
      for (std::size_t k = 0; k < drawn.size(); ++k) differing += drawn[k] != reference[k];
      ASSERT_EQ(differing, 0u) << clip.name << " from frame " << first;
    }
  }
}

TEST_F(SheetRenderTest, TimeLabelsStayWholeAsTheCursorCrossesThem) {
  struct Rate {
    float fps;
    int firstFrame;
    std::vector<std::string> labels;
  };
  const std::vector<Rate> rates = {
      {25.0f,
       0,
       {"0.0000", "0.0400", "0.0800", "0.1200", "0.1600", "0.2000", "0.2400", "0.2800", "0.3200",
        "0.3600"}},
      {24.0f,
       0,
       {"0.0000", "0.0416", "0.0833", "0.1250", "0.1666", "0.2083", "0.2500", "0.2916", "0.3333",
        "0.3750"}},
      {29.97f,
       0,
       {"0.0000", "0.0333", "0.0667", "0.1001", "0.1334", "0.1668", "0.2002", "0.2335", "0.2669",
        "0.3003"}},
      {24.0f,
       28000,
       {"1166.6", "1166.7", "1166.7", "1166.7", "1166.8", "1166.8", "1166.9", "1166.9", "1167.0",
        "1167.0"}},
  };
  vCanvasPane probe;
  probe.SetFont(sheet.timeLabelFont);
  EXPECT_EQ(probe.TextWidth("000000"), probe.TextWidth("......")) << "fixed pitch";
  // The largest size that fits: one point more puts some label's ink outside its room.
  const int points = sheet.timeLabelFont.GetPoints();
  if (points < 10) {
    vCanvasPane larger;
    larger.SetFont(vFont(vFontFamily::FixedSystem, points + 1));
    bool outside = false;
    for (char g : std::string("0123456789.")) {
      const std::string label(6, g);
      const vCanvasPane::InkBox ink = larger.TextInk(label);
      const int x = 179 - larger.TextWidth(label) / 2 - 153;
      outside = outside || x + ink.left < 3 || x + ink.right > 47 || 20 + ink.top < 5 ||
                20 + ink.bottom > 20;
    }
    EXPECT_TRUE(outside) << points + 1 << " points would fit";
  }
  for (const Rate& r : rates) {
    SheetState.fps = r.fps;
    SheetState.firstFrame = r.firstFrame;
    sheet.RepaintAll();
    for (int cell : {1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 0}) sheet.MoveCursorTo(sheet::CursorX(cell));
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(FrameTimeLabel(r.firstFrame + i, r.fps), r.labels[static_cast<std::size_t>(i)]);
      const int l = sheet::CellLeft(i);
      // Every column inside the cursor's outline, the whole label and its white margins.
      EXPECT_TRUE(BoxShowsText(l + 2, 5, l + 48, 20, 179 + 54 * i, 20, r.labels[i], kTint,
                               sheet.timeLabelFont))
          << r.fps << " cell " << i;
      const vCanvasPane::InkBox ink = probe.TextInk(r.labels[i]);
      const int x = 179 + 54 * i - probe.TextWidth(r.labels[i]) / 2;
      EXPECT_GE(x + ink.left, l + 3) << r.labels[i];
      EXPECT_LE(x + ink.right, l + 47) << r.labels[i];
      EXPECT_GE(20 + ink.top, 5) << r.labels[i];
      EXPECT_LE(20 + ink.bottom, 20) << r.labels[i];
    }
  }
}

TEST_F(SheetRenderTest, APreviewDrawingRepaintsOnlyThePreviewBox) {
  sheet.RefreshSheet();
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet.PendingRepaint().width, 0) << "shown once the event loop turns";
  sheet.currentPhoneme = 1;
  sheet.DrawMouthShape();
  const vCanvasPane::Area area = sheet.PendingRepaint();
  EXPECT_GT(area.width, 0);
  EXPECT_GE(area.x, 0);
  EXPECT_GE(area.y, 0);
  EXPECT_LE(area.x + area.width, 156);
  EXPECT_LE(area.y + area.height, 156);
}

TEST(SheetLayout, RectanglePixelsAreThoseDrawRectangleCovers) {
  for (int pen = 1; pen <= 4; ++pen) {
    for (const sheet::Box box : {sheet::Box{10, 20, 30, 40}, sheet::kWaveArea,
                                 sheet::Box{sheet::kBoxLeft, sheet::kPhonemeBoxTop,
                                            sheet::kCursorBoxWidth, sheet::kPhonemeBoxHeight}}) {
      vCanvasPane c;
      c.SetPen(vPen(sheet::colorBlack, pen));
      c.SetBrush(vBrush(sheet::colorBlack, vFillStyle::Solid));
      c.DrawRectangle(box.x, box.y, box.w, box.h);
      const sheet::PixelRect r = sheet::RectanglePixels(box, pen);
      int wrong = 0;
      for (int y = 0; y < c.GetHeight(); ++y) {
        for (int x = 0; x < c.GetWidth(); ++x) {
          const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
          if ((c.PixelAt(x, y) == kBlack) != inside) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "pen " << pen << " at " << box.x << "," << box.y;
    }
  }
}

namespace {

// A play's preview step drawn the whole way, clear box and outline, whatever the box showed.
void WholePreviewStep(WavCanvasPane& s, MouthPreview& state, int frame) {
  const PreviewAction a = StepMouthPreview(state, s.track, 0, frame, SheetState.phonemeCount);
  if (a.kind == PreviewAction::Single) {
    s.currentPhoneme = a.from;
    s.DrawMouthShape();
  } else if (a.kind == PreviewAction::Blend) {
    s.DrawBlendedMouth(static_cast<int>(a.frame), static_cast<int>(a.startFrame),
                       static_cast<int>(a.endFrame), a.from, a.to);
  }
}

int PixelsThatDiffer(const vCanvasPane& a, const vCanvasPane& b) {
  int n = 0;
  for (int y = 0; y < a.GetHeight(); ++y) {
    for (int x = 0; x < a.GetWidth(); ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
  }
  return n;
}

}  // namespace

TEST_F(SheetRenderTest, APlaysPreviewShowsAtEveryFrameWhatAWholeRedrawShows) {
  const std::string table = std::string(PELKO_SHARE_DIR) + "/Phonem.txt";
  ASSERT_EQ(sheet.LoadPhonemeFile(table), 0);
  WavCanvasPane whole;
  ASSERT_EQ(whole.LoadPhonemeFile(table), 0);
  // Blends long and short, a key held (a single shape), shapes that fill the box and shapes
  // that close it, and the rest shape's empty outline.
  const std::pair<int, int> keys[] = {{2, 1},  {8, 3},  {9, 4},  {15, 4}, {20, 7},
                                      {27, 0}, {30, 8}, {31, 2}, {40, 9}, {44, 5}};
  for (auto [frame, phoneme] : keys) {
    sheet.track.Append(frame, phoneme);
    whole.track.Append(frame, phoneme);
  }
  sheet.RefreshSheet();
  whole.RefreshSheet();
  ASSERT_EQ(PixelsThatDiffer(sheet, whole), 0);
  MouthPreview state;
  sheet.UpdateMouthPreview(-1, 0);
  int smaller = 0;
  for (int frame = 0; frame <= 50; ++frame) {
    QCoreApplication::processEvents();  // the last step's repaint shown
    sheet.UpdateMouthPreview(0, frame);
    WholePreviewStep(whole, state, frame);
    EXPECT_EQ(PixelsThatDiffer(sheet, whole), 0) << "frame " << frame;
    const vCanvasPane::Area repaint = sheet.PendingRepaint();
    if (repaint.width > 0 && repaint.width * repaint.height < 153 * 153) ++smaller;
    if (frame == 24) {
      // Something else drawn over the box meanwhile: the next step clears the box whole.
      sheet.SetPen(sheet.blackPen);
      whole.SetPen(whole.blackPen);
      sheet.DrawText(10, 30, "over the box");
      whole.DrawText(10, 30, "over the box");
    }
  }
  EXPECT_GT(smaller, 20) << "steps that repainted less than the box";
}
