#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "vCanvasPane.h"

namespace {

constexpr vColor kBlack{0, 0, 0};
constexpr vColor kTint{200, 200, 210};
constexpr std::uint32_t kWhitePixel = 0xFFFFFF;
constexpr std::uint32_t kBlackPixel = 0x000000;
constexpr std::uint32_t kTintPixel = 0xC8C8D2;

std::vector<int> RowsDrawnInColumn(const vCanvasPane& c, int x, int from, int to) {
  std::vector<int> rows;
  for (int y = from; y <= to; ++y) {
    if (c.PixelAt(x, y) != kWhitePixel) rows.push_back(y);
  }
  return rows;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i <= to; ++i) r.push_back(i);
  return r;
}

}  // namespace

TEST(Canvas, StartsWhiteAtTheSheetSize) {
  vCanvasPane c;
  EXPECT_EQ(c.GetWidth(), 695);
  EXPECT_EQ(c.GetHeight(), 210);
  EXPECT_EQ(c.PixelAt(0, 0), kWhitePixel);
  EXPECT_EQ(c.PixelAt(694, 209), kWhitePixel);
  EXPECT_EQ(c.PixelAt(695, 0), 0xFFFFFFFFu);
}

TEST(Canvas, LineLeavesOutItsEndPoint) {
  vCanvasPane c;
  c.SetPen(vPen(kBlack, 1));
  c.DrawLine(151, 1, 151, 25);
  EXPECT_EQ(RowsDrawnInColumn(c, 151, 0, 30), Range(1, 24));
  c.DrawLine(10, 40, 20, 40);
  EXPECT_EQ(c.PixelAt(10, 40), kBlackPixel);
  EXPECT_EQ(c.PixelAt(19, 40), kBlackPixel);
  EXPECT_EQ(c.PixelAt(20, 40), kWhitePixel);
  c.DrawLine(50, 50, 50, 50);
  EXPECT_EQ(c.PixelAt(50, 50), kWhitePixel);
  c.DrawLine(300, 75, 300, 56);  // upwards: 75 drawn, 56 not
  EXPECT_EQ(RowsDrawnInColumn(c, 300, 40, 100), Range(57, 75));
  c.DrawLine(400, 100, 403, 103);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(c.PixelAt(400 + d, 100 + d), kBlackPixel) << d;
  EXPECT_EQ(c.PixelAt(403, 103), kWhitePixel);
}

TEST(Canvas, PointIsOnePixelWhateverThePenWidth) {
  vCanvasPane c;
  c.SetPen(vPen(kBlack, 3));
  c.DrawPoint(30, 30);
  EXPECT_EQ(c.PixelAt(30, 30), kBlackPixel);
  EXPECT_EQ(c.PixelAt(31, 30), kWhitePixel);
  EXPECT_EQ(c.PixelAt(30, 29), kWhitePixel);
}

TEST(Canvas, RectangleRunsThroughBothCorners) {
  vCanvasPane c;
  c.SetPen(vPen(kBlack, 1));
  c.SetBrush(vBrush({255, 255, 255}, vFillStyle::Hollow));
  c.DrawRectangle(153, 3, 48, 19);
  for (auto [x, y] : {std::pair{153, 3}, {201, 3}, {153, 22}, {201, 22}, {170, 3}, {201, 10}}) {
    EXPECT_EQ(c.PixelAt(x, y), kBlackPixel) << x << "," << y;
  }
  EXPECT_EQ(c.PixelAt(202, 22), kWhitePixel);
  EXPECT_EQ(c.PixelAt(153, 23), kWhitePixel);
  EXPECT_EQ(c.PixelAt(170, 10), kWhitePixel);  // hollow
  c.DrawRectangle(300, 50, 0, 10);
  EXPECT_EQ(c.PixelAt(300, 55), kWhitePixel);
}

TEST(Canvas, WidePenOutlineIsCentredAndCornersAreFilled) {
  vCanvasPane c;
  c.SetPen(vPen(kBlack, 3));
  c.SetBrush(vBrush({255, 255, 255}, vFillStyle::Hollow));
  c.DrawRectangle(100, 100, 50, 24);
  for (int d : {-1, 0, 1}) EXPECT_EQ(c.PixelAt(100 + d, 110), kBlackPixel) << d;
  EXPECT_EQ(c.PixelAt(98, 110), kWhitePixel);
  EXPECT_EQ(c.PixelAt(102, 110), kWhitePixel);
  EXPECT_EQ(c.PixelAt(99, 99), kBlackPixel);  // corner
}

TEST(Canvas, CrossHatchIsTintLinesEightPixelsApartOnWhite) {
  vCanvasPane c;
  c.SetPen(vPen(kBlack, 1));
  c.SetBrush(vBrush(kTint, vFillStyle::CrossHatch));
  c.DrawRectangle(2, 2, 149, 149);
  std::vector<int> tintColumns;
  for (int x = 3; x < 151; ++x) {
    if (c.PixelAt(x, 77) == kTintPixel && c.PixelAt(x, 78) == kTintPixel) tintColumns.push_back(x);
  }
  ASSERT_GE(tintColumns.size(), 17u);
  for (std::size_t i = 1; i < tintColumns.size(); ++i)
    EXPECT_EQ(tintColumns[i] - tintColumns[i - 1], 8);
  int white = 0;
  for (int x = 3; x < 151; ++x) white += c.PixelAt(x, 77) == kWhitePixel;
  EXPECT_GT(white, 100);
}

TEST(Canvas, TextSitsOnItsBottomEdgeOnWhite) {
  vCanvasPane c;
  c.SetFont(vFont(vFontFamily::FixedSystem, 10));
  c.SetPen(vPen(kTint, 1));
  c.SetBrush(vBrush(kTint, vFillStyle::Solid));
  c.DrawRectangle(0, 0, 200, 60);  // a tinted ground shows the text's own background
  const int height = c.TextHeight();
  const int width = c.TextWidth("0.0400");
  ASSERT_GT(height, 8);
  EXPECT_EQ(width, c.TextWidth("WWWWWW")) << "fixed pitch";
  EXPECT_GT(width, 30) << "a missing font draws boxes of no width";
  c.SetPen(vPen(kBlack, 1));
  c.DrawText(20, 40, "0.0400");
  // The opaque white background covers rows 40 - height to 39, columns 20 to 20 + width - 1.
  EXPECT_EQ(c.PixelAt(20, 40 - height), kWhitePixel);
  EXPECT_EQ(c.PixelAt(20, 39), kWhitePixel);
  EXPECT_EQ(c.PixelAt(20, 40), kTintPixel);
  EXPECT_EQ(c.PixelAt(20, 40 - height - 1), kTintPixel);
  int black = 0;
  int lowest = 0;
  for (int y = 40 - height; y < 40; ++y) {
    for (int x = 20; x < 20 + width; ++x) {
      if (c.PixelAt(x, y) == kBlackPixel) {
        ++black;
        lowest = y;
      }
    }
  }
  EXPECT_GT(black, 20);
  EXPECT_LT(lowest, 40);
}

TEST(Canvas, ScaleDividesCoordinates) {
  vCanvasPane c;
  c.SetPen(vPen(kBlack, 1));
  c.SetScale(1, 5);
  c.DrawLine(905, 375, 905, 275);  // column 181, rows 75 down to 56
  c.SetScale(1, 1);
  EXPECT_EQ(RowsDrawnInColumn(c, 181, 40, 100), Range(56, 75));
}

namespace {

// Pixels of the canvas that differ from a QImage painted by QPainter directly.
int Differing(const vCanvasPane& c, const QImage& reference) {
  int differing = 0;
  for (int y = 0; y < c.GetHeight(); ++y) {
    for (int x = 0; x < c.GetWidth(); ++x)
      differing += c.PixelAt(x, y) != (reference.pixel(x, y) & 0xFFFFFFu);
  }
  return differing;
}

QImage WhiteImage(const vCanvasPane& c) {
  QImage image(c.GetWidth(), c.GetHeight(), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

TEST(Canvas, RectanglesArePaintedAsQPainterPaintsThem) {
  struct Fill {
    vFillStyle style;
    QBrush brush;
  };
  QImage tile(8, 8, QImage::Format_RGB32);
  tile.fill(Qt::white);
  for (int i = 0; i < 8; ++i) {
    tile.setPixel(i, 0, qRgb(200, 200, 210));
    tile.setPixel(0, i, qRgb(200, 200, 210));
  }
  const std::vector<Fill> fills = {{vFillStyle::Hollow, QBrush(Qt::NoBrush)},
                                   {vFillStyle::Solid, QBrush(QColor(200, 200, 210))},
                                   {vFillStyle::CrossHatch, QBrush(tile)}};
  for (const Fill& fill : fills) {
    for (int pen = 1; pen <= 5; ++pen) {
      vCanvasPane c;
      QImage reference = WhiteImage(c);
      QPainter p(&reference);
      p.setPen(QPen(QColor(128, 128, 128), pen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      p.setBrush(fill.brush);
      c.SetPen(vPen({128, 128, 128}, pen));
      c.SetBrush(vBrush(kTint, fill.style));
      int x = 3;
      for (auto [w, h] : {std::pair{1, 1},
                          {2, 1},
                          {1, 3},
                          {3, 3},
                          {4, 7},
                          {9, 5},
                          {48, 19},
                          {149, 149},
                          {543, 25},
                          {-20, 10},
                          {10, -6}}) {
        const int top = h < 0 ? 190 : 160 - (x % 3) * 50;
        c.DrawRectangle(x + (w < 0 ? 30 : 0), top, w, h);
        p.drawRect(x + (w < 0 ? 30 : 0), top, w, h);
        x += std::abs(w) > 100 ? 7 : std::abs(w) + 11;
      }
      p.end();
      EXPECT_EQ(Differing(c, reference), 0) << "pen " << pen << " style " << int(fill.style);
    }
  }
}

TEST(Canvas, TextIsPaintedAsQPainterPaintsItEveryTime) {
  vCanvasPane c;
  c.SetPen(vPen(kTint, 1));
  c.SetBrush(vBrush(kTint, vFillStyle::Solid));
  c.DrawRectangle(0, 0, 694, 209);
  QImage reference = WhiteImage(c);
  QPainter p(&reference);
  p.fillRect(QRect(0, 0, 695, 210), QColor(200, 200, 210));
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(QBrush(Qt::white));
  int y = 20;
  for (int points : {8, 9, 10, 12}) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(points);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    c.SetFont(vFont(vFontFamily::FixedSystem, points));
    for (int again = 0; again < 2; ++again) {  // drawn afresh, then from what was kept
      int x = 5 + 300 * again;
      for (const std::string text : {"0.0416", "1166.7", "res", "129600", "AI"}) {
        for (QColor color : {QColor(0, 0, 0), QColor(128, 128, 128)}) {
          c.SetPen(vPen(
              {static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
               static_cast<std::uint8_t>(color.blue())},
              1));
          c.DrawText(x, y, text);
          p.setPen(QPen(color));
          p.drawText(QPoint(x, y - QFontMetrics(font).descent()), QString::fromStdString(text));
          EXPECT_EQ(c.TextWidth(text),
                    QFontMetrics(font).horizontalAdvance(QString::fromStdString(text)));
          x += 58;
        }
      }
    }
    y += 45;
  }
  p.end();
  EXPECT_EQ(Differing(c, reference), 0);
}

TEST(Canvas, ColumnsFillAsOnePixelLinesDo) {
  vCanvasPane c;
  vCanvasPane lines;
  c.SetPen(vPen(kBlack, 1));
  lines.SetPen(vPen(kBlack, 1));
  const std::vector<vCanvasPane::Span> spans = {{75, 75}, {1, 0},     {28, 75}, {75, 122},
                                                {-5, 3},  {200, 230}, {74, 75}};
  c.FillColumns(690, spans.data(), static_cast<int>(spans.size()));
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const int x = 690 + static_cast<int>(i);
    if (spans[i].top <= spans[i].bottom) lines.DrawLine(x, spans[i].top, x, spans[i].bottom + 1);
  }
  for (int y = 0; y < c.GetHeight(); ++y) {
    for (int x = 680; x < c.GetWidth(); ++x)
      ASSERT_EQ(c.PixelAt(x, y), lines.PixelAt(x, y)) << x << "," << y;
  }
  EXPECT_EQ(c.PixelAt(692, 28), kBlackPixel);
}

namespace {

// A pixel whose colour names its place, so that a copy from the wrong place shows; white away
// from the corners the cases copy from.
bool Patterned(int x, int y) {
  return (x < 80 && y < 60) || (x >= 640 && y >= 150);
}
std::uint32_t PatternPixel(int x, int y) {
  if (!Patterned(x, y)) return kWhitePixel;
  return static_cast<std::uint32_t>((x % 256) << 16 | (y % 256) << 8 | ((x / 256) * 64 + y / 256));
}

}  // namespace

TEST(Canvas, CopyAreaMovesPixelsAsTheyWereBeforeTheCopy) {
  struct Case {
    int x, y, width, height, dx, dy;
  };
  const Case cases[] = {
      {10, 10, 40, 30, 7, 0},     // to the right, overlapping
      {10, 10, 40, 30, -7, 0},    // to the left, overlapping
      {10, 10, 40, 30, 0, 5},     // down, overlapping
      {10, 10, 40, 30, 3, -5},    // up and right
      {670, 190, 40, 30, 10, 4},  // partly outside the image, source and target
      {-20, -20, 30, 30, 5, 5},  {10, 10, 40, 30, 700, 0},  // wholly outside: nothing
      {10, 10, 0, 30, 5, 0},
  };
  for (const Case& c : cases) {
    vCanvasPane canvas;
    for (int y = 0; y < canvas.GetHeight(); ++y) {
      for (int x = 0; x < canvas.GetWidth(); ++x) {
        if (!Patterned(x, y)) continue;
        const std::uint32_t p = PatternPixel(x, y);
        canvas.SetPen(vPen({static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                            static_cast<std::uint8_t>(p)},
                           1));
        canvas.DrawPoint(x, y);
      }
    }
    canvas.CopyArea(c.x, c.y, c.width, c.height, c.dx, c.dy);
    int wrong = 0;
    for (int y = 0; y < canvas.GetHeight(); ++y) {
      for (int x = 0; x < canvas.GetWidth(); ++x) {
        const int fromX = x - c.dx;
        const int fromY = y - c.dy;
        const bool copied = fromX >= std::max(c.x, 0) && fromX < c.x + c.width &&
                            fromY >= std::max(c.y, 0) && fromY < c.y + c.height &&
                            fromX < canvas.GetWidth() && fromY < canvas.GetHeight();
        const std::uint32_t want = copied ? PatternPixel(fromX, fromY) : PatternPixel(x, y);
        if (canvas.PixelAt(x, y) != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
  }
}

namespace {

constexpr vColor kRed{240, 55, 55};

// Every kind of drawing, each over the pixels the others leave.
void DrawEveryPrimitive(vCanvasPane& c) {
  c.SetPen(vPen(kBlack, 1));
  c.DrawLine(5, 7, 120, 90);
  c.DrawLine(60, 3, 60, 100);
  c.DrawPoint(44, 44);
  c.SetPen(vPen(kRed, 4));
  c.DrawLine(10, 80, 110, 20);
  c.SetPen(vPen(kBlack, 4));
  c.SetBrush(vBrush(kTint, vFillStyle::CrossHatch));
  c.DrawRectangle(2, 2, 149, 149);
  c.SetBrush(vBrush(kBlack, vFillStyle::Hollow));
  c.SetPen(vPen(kBlack, 3));
  c.DrawRectangle(30, 40, 50, 20);
  c.SetPen(vPen(kRed, 1));
  c.DrawText(20, 60, "Clip 0.125");
  const vCanvasPane::Span spans[] = {{30, 70}, {50, 52}, {1, 0}, {10, 100}};
  c.FillColumns(70, spans, 4);
}

}  // namespace

TEST(Canvas, AClipKeepsDrawingToItsRectangleWithTheSamePixels) {
  vCanvasPane whole;
  DrawEveryPrimitive(whole);
  struct Clip {
    int x, y, width, height;
  };
  const Clip clips[] = {{40, 35, 30, 25}, {0, 0, 153, 153}, {100, 10, 3, 200}, {50, 50, 0, 9}};
  for (const Clip& clip : clips) {
    vCanvasPane clipped;
    // The painter already at work when the clip comes.
    clipped.SetPen(vPen({255, 255, 255}, 1));
    clipped.DrawPoint(0, 0);
    clipped.SetClip(clip.x, clip.y, clip.width, clip.height);
    clipped.StartDrawnArea();
    const std::uint64_t before = clipped.DrawCount();
    DrawEveryPrimitive(clipped);
    const vCanvasPane::Area drawn = clipped.DrawnArea();
    clipped.ClearClip();
    int wrong = 0;
    int outside = 0;
    for (int y = 0; y < whole.GetHeight(); ++y) {
      for (int x = 0; x < whole.GetWidth(); ++x) {
        const bool in =
            x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
        if (in && clipped.PixelAt(x, y) != whole.PixelAt(x, y)) ++wrong;
        if (!in && clipped.PixelAt(x, y) != kWhitePixel) ++outside;
      }
    }
    EXPECT_EQ(wrong, 0) << clip.x << "," << clip.y;
    EXPECT_EQ(outside, 0) << clip.x << "," << clip.y;
    if (clip.width == 0) {
      EXPECT_EQ(drawn.width, 0);
      EXPECT_EQ(clipped.DrawCount(), before) << "nothing drawn, nothing counted";
      continue;
    }
    EXPECT_GT(clipped.DrawCount(), before);
    EXPECT_GE(drawn.x, clip.x);
    EXPECT_GE(drawn.y, clip.y);
    EXPECT_LE(drawn.x + drawn.width, clip.x + clip.width);
    EXPECT_LE(drawn.y + drawn.height, clip.y + clip.height);
    // A copy under the clip, from pixels drawn before it, changes only what lies in it.
    vCanvasPane copied;
    DrawEveryPrimitive(copied);
    vCanvasPane copiedWhole;
    DrawEveryPrimitive(copiedWhole);
    copiedWhole.CopyArea(0, 0, 60, 60, 25, 30);
    copied.SetClip(clip.x, clip.y, clip.width, clip.height);
    copied.CopyArea(0, 0, 60, 60, 25, 30);
    copied.ClearClip();
    int copyWrong = 0;
    for (int y = 0; y < whole.GetHeight(); ++y) {
      for (int x = 0; x < whole.GetWidth(); ++x) {
        const bool in =
            x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
        copyWrong += copied.PixelAt(x, y) != (in ? copiedWhole : whole).PixelAt(x, y);
      }
    }
    EXPECT_EQ(copyWrong, 0) << clip.x << "," << clip.y;
    // After ClearClip the whole image is drawn on again.
    clipped.SetPen(vPen(kBlack, 1));
    clipped.DrawPoint(690, 200);
    EXPECT_EQ(clipped.PixelAt(690, 200), kBlackPixel);
  }
}

TEST(Canvas, TheDrawnAreaHoldsEveryPixelDrawnSinceItStarted) {
  vCanvasPane c;
  DrawEveryPrimitive(c);
  c.StartDrawnArea();
  EXPECT_EQ(c.DrawnArea().width, 0);
  vCanvasPane before;
  DrawEveryPrimitive(before);
  c.SetPen(vPen(kRed, 4));
  c.DrawLine(300, 100, 340, 60);
  c.DrawLine(340, 60, 380, 120);
  const vCanvasPane::Area a = c.DrawnArea();
  int changed = 0;
  for (int y = 0; y < c.GetHeight(); ++y) {
    for (int x = 0; x < c.GetWidth(); ++x) {
      if (c.PixelAt(x, y) == before.PixelAt(x, y)) continue;
      ++changed;
      EXPECT_TRUE(x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 0);
}
