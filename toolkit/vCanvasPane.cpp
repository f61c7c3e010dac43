#include "vCanvasPane.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "vQt.h"
#include "zoomMath.h"

namespace {

constexpr int kInitialWidth = 695;
constexpr int kInitialHeight = 210;

QColor ToQColor(vColor c) {
  return QColor(c.r, c.g, c.b);
}

int ButtonNumber(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::MiddleButton:
      return 2;
    case Qt::RightButton:
      return 3;
    default:
      return 0;
  }
}

QFont MakeFont(const vFont& f) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(f.GetPoints());
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  // Exact pen colours on the sheet: no grey fringes around the glyphs.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

zoomMath::Rect ToZoomRect(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

QRect ToQRect(const zoomMath::Rect& r) {
  return QRect(r.x, r.y, r.width, r.height);
}

// Shows the backing image `zoom` device pixels to the image pixel, nearest neighbour, and hands
// on mouse positions in image pixels.
class vQtCanvasWidget : public QWidget {
 public:
  vQtCanvasWidget(vCanvasPane& pane, QSize hint) : pane(pane), hint(hint) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetZoom(1);
  }
  QSize sizeHint() const override { return Zoomed(hint); }
  void SetZoom(int z) {
    zoom = z;
    setMinimumSize(Zoomed(kMinimumSize));
    updateGeometry();
    update();
  }
  // Asks for a repaint of the widget area that shows an area of the image.
  void ShowImageRect(const QRect& area) {
    update(ToQRect(zoomMath::WidgetRect(ToZoomRect(area), zoom, devicePixelRatioF())));
  }
  void ShowImageRectNow(const QRect& area) {
    repaint(ToQRect(zoomMath::WidgetRect(ToZoomRect(area), zoom, devicePixelRatioF())));
  }
  const QImage* image = nullptr;
  std::function<void(int, int)> grow;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The canvas's painter may stay active: the raster engine has written its pixels already.
    const double ratio = devicePixelRatioF();
    if (zoom == 1 && ratio == 1.0 && CopyToDevice(*event)) return;
    QPainter p(this);
    // The image is opaque: only what it does not cover whole is painted white first.
    const QRect covered =
        ToQRect(zoomMath::WidgetRectInside(ToZoomRect(image->rect()), zoom, ratio));
    if (!covered.contains(event->rect())) {
      for (const QRect& r : QRegion(event->rect()) - covered) p.fillRect(r, Qt::white);
    }
    const QRect area =
        ToQRect(zoomMath::SheetRect(ToZoomRect(event->rect()), zoom, ratio)) & image->rect();
    if (area.isEmpty()) return;
    // A whole number of device pixels per image pixel and no smoothing: crisp blocks.
    const double scale = zoomMath::Scale(zoom, ratio);
    p.scale(scale, scale);
    p.drawImage(area.topLeft(), *image, area);
  }
  // One image pixel to the device pixel, painted into an image: the region's pixels copied
  // straight in, what drawImage would write, without a painter to start. False when the paint
  // goes anywhere else (nothing done then).
  bool CopyToDevice(const QPaintEvent& event) {
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    if (device == nullptr || sharedPainter() != nullptr || device->devType() != QInternal::Image) {
      return false;
    }
    auto* target = static_cast<QImage*>(device);
    const QImage::Format format = target->format();
    if (target->devicePixelRatio() != 1.0 ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied)) {
      return false;
    }
    // Widget point p is device point p - offset.
    const QRect inside = image->rect() & target->rect().translated(offset);
    if (!inside.contains(event.rect())) return false;
    uchar* bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    for (const QRect& r : event.region()) {
      const std::size_t bytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
      for (int y = r.top(); y <= r.bottom(); ++y) {
        std::memcpy(reinterpret_cast<QRgb*>(bits + (y - offset.y()) * stride) + r.x() - offset.x(),
                    reinterpret_cast<const QRgb*>(image->constScanLine(y)) + r.x(), bytes);
      }
    }
    return true;
  }
  void resizeEvent(QResizeEvent* event) override {
    const double ratio = devicePixelRatioF();
    grow(zoomMath::SheetLength(event->size().width(), zoom, ratio),
         zoomMath::SheetLength(event->size().height(), zoom, ratio));
  }
  void mousePressEvent(QMouseEvent* e) override {
    pane.MouseDown(SheetX(e), SheetY(e), ButtonNumber(e->button()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    pane.MouseUp(SheetX(e), SheetY(e), ButtonNumber(e->button()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    int button = 0;
    if (e->buttons() & Qt::LeftButton)
      button = 1;
    else if (e->buttons() & Qt::MiddleButton)
      button = 2;
    else if (e->buttons() & Qt::RightButton)
      button = 3;
    if (button != 0) pane.MouseMove(SheetX(e), SheetY(e), button);
  }

 private:
  static constexpr QSize kMinimumSize{695, 182};
  QSize Zoomed(QSize size) const {
    const double ratio = devicePixelRatioF();
    return QSize(zoomMath::WidgetLength(size.width(), zoom, ratio),
                 zoomMath::WidgetLength(size.height(), zoom, ratio));
  }
  int SheetX(const QMouseEvent* e) const {
    return zoomMath::ToSheet(e->position().x(), zoom, devicePixelRatioF());
  }
  int SheetY(const QMouseEvent* e) const {
    return zoomMath::ToSheet(e->position().y(), zoom, devicePixelRatioF());
  }

  vCanvasPane& pane;
  QSize hint;
  int zoom = 1;
};

}  // namespace

struct vCanvasPane::Impl {
  // A font with its metrics, made once per size.
  struct FontEntry {
    QFont font;
    QFontMetrics metrics;
  };

  QImage image{kInitialWidth, kInitialHeight, QImage::Format_RGB32};
  QPainter painter;
  QPen pen{QColor(0, 0, 0), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin};
  QPen previousPen = pen;
  QBrush brush{Qt::NoBrush};
  std::map<int, std::unique_ptr<FontEntry>> fonts;
  const FontEntry* font = nullptr;
  std::map<QRgb, QBrush> hatches;
  // The brush as the fast fills see it.
  enum class Fill { None, Solid, Hatch } fill = Fill::None;
  QColor fillColor;
  std::map<QRgb, QImage> hatchSheets;  // the hatch over the whole canvas, in phase with (0, 0)
  // A text once drawn: its opaque pixels (background and ink), stamped again where it recurs.
  struct Stamp {
    QImage image;
    QPoint offset;  // of the image's corner from the drawing point
  };
  std::map<std::tuple<const FontEntry*, QRgb, std::string>, Stamp> stamps;
  QImage scratch;  // where a new stamp is drawn
  std::map<std::pair<const FontEntry*, std::string>, int> widths;
  static constexpr std::size_t kCacheLimit = 2048;
  int mult = 1;
  int div = 1;
  int zoom = 1;
  QPointer<vQtCanvasWidget> widget;
  QRect dirty;
  QObject flusher;    // context of the queued repaint; its calls die with it
  QRect clip;         // null: none
  QRect painterClip;  // the clip the active painter has
  std::uint64_t drawCount = 0;
  QRect drawn;

  Impl() { UseFont(vFont()); }

  // The painter, begun once and kept: starting one costs more than most drawing. It takes up
  // the clip only when it is used, since most clipped drawing goes straight to the image.
  QPainter& P() {
    if (!painter.isActive()) {
      painter.begin(&image);
      painterClip = QRect();
    }
    if (painterClip != clip) {
      if (clip.isNull()) {
        painter.setClipping(false);
      } else {
        painter.setClipRect(clip);
      }
      painterClip = clip;
    }
    return painter;
  }
  // The part of r that drawing may change.
  QRect Drawable(const QRect& r) const {
    const QRect area = r.intersected(image.rect());
    return clip.isNull() ? area : area.intersected(clip);
  }
  void Flush() {
    if (painter.isActive()) painter.end();
  }
  int S(int c) const { return c * mult / div; }
  void UseFont(const vFont& f) {
    std::unique_ptr<FontEntry>& entry = fonts[f.GetPoints()];
    if (!entry) {
      QFont made = MakeFont(f);
      entry = std::make_unique<FontEntry>(FontEntry{made, QFontMetrics(made)});
    }
    font = entry.get();
  }
  const QBrush& Hatch(QRgb line) {
    auto it = hatches.find(line);
    if (it != hatches.end()) return it->second;
    // Own 8x8 tile: lines in the brush colour, white (not transparent) gaps.
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::white);
    for (int i = 0; i < 8; ++i) {
      tile.setPixel(i, 0, line);
      tile.setPixel(0, i, line);
    }
    return hatches.emplace(line, QBrush(tile)).first->second;
  }
  const QImage& HatchSheet(QRgb line) {
    QImage& sheet = hatchSheets[line];
    if (sheet.size() != image.size()) {
      sheet = QImage(image.size(), QImage::Format_RGB32);
      QPainter p(&sheet);
      p.fillRect(sheet.rect(), Hatch(line));
    }
    return sheet;
  }
  // Row y of the image from `bits`, its first pixel: one detach for a whole fill, not one a row.
  QRgb* Row(uchar* bits, int y) const {
    return reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * image.bytesPerLine());
  }
  // The pixels of r (within the image and the clip) set to one opaque colour, straight in the
  // image: what QPainter's aliased fillRect writes, without a painter to start.
  void FillSolid(const QRect& whole, QRgb color) {
    const QRect r = Drawable(whole);
    if (r.isEmpty()) return;
    uchar* bits = image.bits();
    const std::size_t width = static_cast<std::size_t>(r.width());
    QRgb* first = Row(bits, r.top()) + r.left();
    std::fill_n(first, width, color);
    // The first row copied down: memcpy is the fast fill here.
    for (int y = r.top() + 1; y <= r.bottom(); ++y) {
      std::memcpy(Row(bits, y) + r.left(), first, width * sizeof(QRgb));
    }
  }
  // Fills with the brush, as QPainter would with the brush origin at (0, 0).
  void FillArea(const QRect& whole) {
    if (fill == Fill::Solid) {
      FillSolid(whole, fillColor.rgb());
    } else if (fill == Fill::Hatch) {
      const QRect r = Drawable(whole);
      if (r.isEmpty()) return;
      // The hatch sheet is opaque and in phase with the image: its rows copied as they are.
      const QImage& sheet = HatchSheet(fillColor.rgb());
      uchar* bits = image.bits();
      const uchar* from = sheet.constBits();
      const qsizetype stride = sheet.bytesPerLine();
      const std::size_t bytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
      for (int y = r.top(); y <= r.bottom(); ++y) {
        std::memcpy(Row(bits, y) + r.left(),
                    reinterpret_cast<const QRgb*>(from + y * stride) + r.left(), bytes);
      }
    }
  }
  const Stamp& StampOf(const std::string& text, QRgb color) {
    auto key = std::make_tuple(font, color, text);
    auto it = stamps.find(key);
    if (it != stamps.end()) return it->second;
    if (stamps.size() >= kCacheLimit) stamps.clear();
    const QFontMetrics& metrics = font->metrics;
    const QString q = ToQ(text);
    const int margin = 2 * metrics.maxWidth();
    const QRect area(0, 0, WidthOf(text) + 2 * margin, metrics.height() + 2 * margin);
    // Drawn on one kept image, whose painter costs far less than a new image's.
    if (scratch.width() < area.width() || scratch.height() < area.height()) {
      scratch =
          QImage(std::max(area.width(), scratch.width()), std::max(area.height(), scratch.height()),
                 QImage::Format_ARGB32_Premultiplied);
    }
    const QPoint at(margin, area.height() - margin);
    {
      QPainter p(&scratch);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(area, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.setFont(font->font);
      p.setPen(QPen(QColor(color)));
      p.setBackgroundMode(Qt::OpaqueMode);
      p.setBackground(QBrush(Qt::white));
      p.drawText(QPoint(at.x(), at.y() - metrics.descent()), q);
    }
    // Only the pixels the text covers: the transparent rest changes nothing where it is drawn.
    // Transparent is all zero bits, so whole rows are skipped by one comparison.
    const std::vector<QRgb> clear(static_cast<std::size_t>(area.width()), 0);
    const std::size_t rowBytes = clear.size() * sizeof(QRgb);
    int left = area.width();
    int right = -1;
    int top = area.height();
    int bottom = -1;
    for (int y = 0; y < area.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
      if (std::memcmp(row, clear.data(), rowBytes) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      int x = 0;
      while (x < left && row[x] == 0) ++x;
      left = std::min(left, x);
      x = area.width() - 1;
      while (x > right && row[x] == 0) --x;
      right = std::max(right, x);
    }
    Stamp made;
    if (right >= 0) {
      const QRect used(QPoint(left, top), QPoint(right, bottom));
      made = Stamp{scratch.copy(used), used.topLeft() - at};
    }
    return stamps.emplace(std::move(key), std::move(made)).first->second;
  }
  int WidthOf(const std::string& text) {
    auto key = std::make_pair(font, text);
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
    if (widths.size() >= kCacheLimit) widths.clear();
    const int width = font->metrics.horizontalAdvance(ToQ(text));
    widths.emplace(std::move(key), width);
    return width;
  }

  // Marks pixels for repaint; the widget hears of them once, when the event loop next turns
  // (or at ShowHeld, while the repaint is held).
  void Touched(const QRect& r) {
    const QRect area = Drawable(r);
    if (area.isEmpty()) return;
    ++drawCount;
    drawn = drawn.united(area);
    const bool first = dirty.isEmpty();
    dirty = dirty.united(area);
    if (first && !holding && QCoreApplication::instance() != nullptr) {
      QMetaObject::invokeMethod(
          &flusher, [this] { ShowDirty(); }, Qt::QueuedConnection);
    }
  }
  void ShowDirty() {
    if (widget && !dirty.isEmpty()) widget->ShowImageRect(dirty);
    dirty = QRect();
  }
  bool holding = false;
};

vCanvasPane::vCanvasPane() : impl(std::make_unique<Impl>()) {
  impl->image.fill(Qt::white);
}

vCanvasPane::~vCanvasPane() {
  impl->Flush();
  delete impl->widget.data();
}

void vCanvasPane::SetPen(const vPen& pen) {
  const QColor color = ToQColor(pen.GetColor());
  // A pen is an allocation: the one in use is kept when nothing changes, and the one before it
  // is taken back (drawing often turns between two pens).
  const auto same = [&](const QPen& p) {
    return p.color() == color && p.width() == pen.GetWidth();
  };
  if (same(impl->pen)) return;
  std::swap(impl->pen, impl->previousPen);
  if (same(impl->pen)) return;
  impl->pen = QPen(color, pen.GetWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void vCanvasPane::SetBrush(const vBrush& brush) {
  const QColor color = ToQColor(brush.GetColor());
  const vFillStyle style = brush.GetStyle();
  const Impl::Fill fill = style == vFillStyle::Solid    ? Impl::Fill::Solid
                          : style == vFillStyle::Hollow ? Impl::Fill::None
                                                        : Impl::Fill::Hatch;
  // Like a pen, a solid brush is an allocation: kept while it stays the same.
  if (fill == impl->fill && color == impl->fillColor) return;
  impl->fillColor = color;
  switch (style) {
    case vFillStyle::Solid:
      impl->brush = QBrush(impl->fillColor);
      impl->fill = Impl::Fill::Solid;
      break;
    case vFillStyle::Hollow:
      impl->brush = QBrush(Qt::NoBrush);
      impl->fill = Impl::Fill::None;
      break;
    case vFillStyle::CrossHatch:
      impl->brush = impl->Hatch(impl->fillColor.rgb());
      impl->fill = Impl::Fill::Hatch;
      break;
  }
}

void vCanvasPane::SetFont(const vFont& font) {
  impl->UseFont(font);
}

void vCanvasPane::SetScale(int mult, int div) {
  if (mult <= 0 || div <= 0) return;
  impl->mult = mult;
  impl->div = div;
}

void vCanvasPane::SetClip(int x, int y, int width, int height) {
  // A clip that holds nothing is kept as an empty one outside the image, never as none.
  QRect r(x, y, std::max(width, 0), std::max(height, 0));
  impl->clip = r.isEmpty() ? QRect(-1, -1, 1, 1) : r;
}

void vCanvasPane::ClearClip() {
  impl->clip = QRect();
}

void vCanvasPane::DrawLine(int x1, int y1, int x2, int y2) {
  x1 = impl->S(x1);
  y1 = impl->S(y1);
  x2 = impl->S(x2);
  y2 = impl->S(y2);
  if (x1 == x2 && y1 == y2) return;
  QPainter& p = impl->P();
  const int reach = impl->pen.width();
  impl->Touched(
      QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
          .adjusted(-reach, -reach, reach, reach));
  if (impl->pen.width() > 1) {
    p.setPen(impl->pen);
    p.drawLine(x1, y1, x2, y2);
    return;
  }
  // Qt leaves out the lower end of a line, not its end point: rasterize 1-pixel lines here,
  // from the start point up to but without the end point, whichever way they run.
  const QColor color = impl->pen.color();
  if (x1 == x2) {
    const int top = y2 > y1 ? y1 : y2 + 1;
    p.fillRect(x1, top, 1, std::abs(y2 - y1), color);
  } else if (y1 == y2) {
    const int left = x2 > x1 ? x1 : x2 + 1;
    p.fillRect(left, y1, std::abs(x2 - x1), 1, color);
  } else {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
      p.fillRect(x, y, 1, 1, color);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
}

void vCanvasPane::DrawPoint(int x, int y) {
  x = impl->S(x);
  y = impl->S(y);
  impl->P().fillRect(x, y, 1, 1, impl->pen.color());
  impl->Touched(QRect(x, y, 1, 1));
}

void vCanvasPane::FillColumns(int firstX, const Span* spans, int count) {
  if (count <= 0) return;
  // Straight into the image: hundreds of painter fills cost more than the pixels.
  impl->Flush();
  QImage& image = impl->image;
  const QRgb color = impl->pen.color().rgb();
  const QRect within = impl->Drawable(image.rect());
  int top = image.height();
  int bottom = -1;
  for (int i = 0; i < count; ++i) {
    const int x = firstX + i;
    if (x < within.left() || x > within.right()) continue;
    const int from = std::max(within.top(), spans[i].top);
    const int to = std::min(within.bottom(), spans[i].bottom);
    for (int y = from; y <= to; ++y) reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color;
    if (from <= to) {
      top = std::min(top, from);
      bottom = std::max(bottom, to);
    }
  }
  if (top <= bottom) impl->Touched(QRect(QPoint(firstX, top), QPoint(firstX + count - 1, bottom)));
}

void vCanvasPane::DrawRectangle(int x, int y, int w, int h) {
  const int x1 = impl->S(x);
  const int y1 = impl->S(y);
  const int x2 = impl->S(x + w);
  const int y2 = impl->S(y + h);
  if (x1 == x2 || y1 == y2) return;
  const int width = impl->pen.width();
  impl->Touched(
      QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
          .adjusted(-width, -width, width, width));
  if (x2 < x1 || y2 < y1 || width < 1) {
    QPainter& p = impl->P();
    p.setPen(impl->pen);
    p.setBrush(impl->brush);
    p.setBrushOrigin(0, 0);
    p.drawRect(x1, y1, x2 - x1, y2 - y1);
    return;
  }
  // What QPainter draws for an aliased rectangle with a flat, mitred pen, as plain fills: the
  // inside [x1, x2) x [y1, y2) in the brush, then four bands of the pen's width, width / 2 of
  // it up and left of the line, the rest down and right.
  impl->FillArea(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
  const int lo = width / 2;
  const int hi = (width - 1) / 2;
  const QRgb color = impl->pen.color().rgb();
  const int left = x1 - lo;
  const int top = y1 - lo;
  const int right = x2 + hi;
  const int bottom = y2 + hi;
  const QRect bands[] = {QRect(QPoint(left, top), QPoint(right, top + width - 1)),
                         QRect(QPoint(left, bottom - width + 1), QPoint(right, bottom)),
                         QRect(QPoint(left, top), QPoint(left + width - 1, bottom)),
                         QRect(QPoint(right - width + 1, top), QPoint(right, bottom))};
  for (const QRect& band : bands) impl->FillSolid(band, color);
}

void vCanvasPane::CopyArea(int x, int y, int width, int height, int dx, int dy) {
  const int x1 = impl->S(x);
  const int y1 = impl->S(y);
  const QPoint shift(impl->S(x + dx) - x1, impl->S(y + dy) - y1);
  QImage& image = impl->image;
  const QRect to =
      impl->Drawable(QRect(QPoint(x1, y1), QPoint(impl->S(x + width) - 1, impl->S(y + height) - 1))
                         .intersected(image.rect())
                         .translated(shift));
  if (to.isEmpty()) return;
  // Row by row straight in the image; rows run against the shift so none is read after it
  // was written, and memmove takes care of the overlap within a row.
  impl->Flush();
  const QRect from = to.translated(-shift);
  const std::size_t bytes = static_cast<std::size_t>(to.width()) * sizeof(QRgb);
  for (int k = 0; k < to.height(); ++k) {
    const int row = shift.y() > 0 ? to.height() - 1 - k : k;
    QRgb* target = reinterpret_cast<QRgb*>(image.scanLine(to.y() + row));
    const QRgb* source = reinterpret_cast<const QRgb*>(image.constScanLine(from.y() + row));
    std::memmove(target + to.x(), source + from.x(), bytes);
  }
  impl->Touched(to);
}

void vCanvasPane::DrawText(int x, int y, const std::string& text) {
  x = impl->S(x);
  y = impl->S(y);
  QPainter& p = impl->P();
  const Impl::Stamp& stamp = impl->StampOf(text, impl->pen.color().rgb());
  const QPoint corner = QPoint(x, y) + stamp.offset;
  p.drawImage(corner, stamp.image);
  impl->Touched(QRect(corner, stamp.image.size()));
}

int vCanvasPane::TextWidth(const std::string& text) const {
  return impl->WidthOf(text);
}

int vCanvasPane::TextHeight() const {
  const QFontMetrics& metrics = impl->font->metrics;
  return metrics.ascent() + metrics.descent();
}

vCanvasPane::InkBox vCanvasPane::TextInk(const std::string& text) const {
  // Drawn aside exactly as DrawText draws, then the inked pixels are found.
  const QFontMetrics& metrics = impl->font->metrics;
  const QString q = ToQ(text);
  const int margin = 2 * metrics.maxWidth();
  const int width = metrics.horizontalAdvance(q) + 2 * margin;
  const int height = metrics.height() + 2 * margin;
  QImage aside(width, height, QImage::Format_RGB32);
  aside.fill(Qt::white);
  {
    QPainter p(&aside);
    p.setFont(impl->font->font);
    p.setPen(QPen(Qt::black));
    p.drawText(QPoint(margin, height - margin - metrics.descent()), q);
  }
  InkBox box{width, height, -1, -1};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if ((aside.pixel(column, row) & 0xFFFFFFu) == 0xFFFFFFu) continue;
      box.left = std::min(box.left, column);
      box.right = std::max(box.right, column);
      box.top = std::min(box.top, row);
      box.bottom = std::max(box.bottom, row);
    }
  }
  if (box.right < 0) return {};
  // Relative to the drawing point (margin, height - margin).
  return {box.left - margin, box.top - (height - margin), box.right - margin,
          box.bottom - (height - margin)};
}

void vCanvasPane::Redraw(int, int, int, int) {}
void vCanvasPane::Resize(int, int) {}
void vCanvasPane::MouseDown(int, int, int) {}
void vCanvasPane::MouseUp(int, int, int) {}
void vCanvasPane::MouseMove(int, int, int) {}

int vCanvasPane::GetWidth() const {
  return impl->image.width();
}
int vCanvasPane::GetHeight() const {
  return impl->image.height();
}

std::uint32_t vCanvasPane::PixelAt(int x, int y) const {
  impl->Flush();
  if (x < 0 || y < 0 || x >= impl->image.width() || y >= impl->image.height()) return 0xFFFFFFFFu;
  return impl->image.pixel(x, y) & 0xFFFFFFu;
}

bool vCanvasPane::SaveImage(const std::string& path) const {
  impl->Flush();
  return impl->image.save(ToQ(path));
}

void vCanvasPane::RepaintAll() {
  ClearClip();
  impl->Flush();
  impl->image.fill(Qt::white);
  Redraw(0, 0, impl->image.width(), impl->image.height());
  impl->Touched(impl->image.rect());
}

namespace {

vCanvasPane::Area ToArea(const QRect& r) {
  if (r.isEmpty()) return {};
  return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

vCanvasPane::Area vCanvasPane::PendingRepaint() const {
  return ToArea(impl->dirty);
}

void vCanvasPane::HoldRepaint() {
  impl->holding = true;
}

void vCanvasPane::ShowHeld() {
  if (!impl->holding) return;
  impl->holding = false;
  QRect& dirty = impl->dirty;
  if (dirty.isEmpty()) return;
  if (impl->widget && impl->widget->isVisible()) {
    // Whatever was queued before the hold finds nothing left to show.
    impl->widget->ShowImageRectNow(dirty);
    dirty = QRect();
  } else if (QCoreApplication::instance() != nullptr) {
    // Nothing to paint on now: shown when the event loop turns, as any drawing is.
    QMetaObject::invokeMethod(
        &impl->flusher, [this] { impl->ShowDirty(); }, Qt::QueuedConnection);
  }
}

std::uint64_t vCanvasPane::DrawCount() const {
  return impl->drawCount;
}

void vCanvasPane::StartDrawnArea() {
  impl->drawn = QRect();
}

vCanvasPane::Area vCanvasPane::DrawnArea() const {
  return ToArea(impl->drawn);
}

void vCanvasPane::SetZoom(int zoom) {
  zoom = zoomMath::Clamp(zoom);
  impl->zoom = zoom;
  if (!impl->widget) return;
  impl->widget->SetZoom(zoom);
  // The window takes the size the zoomed sheet asks for, larger or smaller, even past the
  // share of the screen that adjustSize would allow.
  QWidget* window = impl->widget->window();
  if (window->layout() != nullptr) window->layout()->activate();
  window->resize(window->sizeHint());
}

int vCanvasPane::GetZoom() const {
  return impl->zoom;
}

int vCanvasPane::ScreenZoom() const {
  if (impl->widget) return zoomMath::ForPixelRatio(impl->widget->devicePixelRatioF());
  const QScreen* screen = QGuiApplication::primaryScreen();
  return zoomMath::ForPixelRatio(screen != nullptr ? screen->devicePixelRatio() : 1.0);
}

void vCanvasPane::AttachTo(vCmdWindow& win) {
  auto* widget = new vQtCanvasWidget(*this, QSize(win.InitialWidth(), win.InitialHeight()));
  widget->image = &impl->image;
  widget->grow = [this](int w, int h) {
    impl->Flush();
    if (w > impl->image.width() || h > impl->image.height()) {
      // A larger area starts white and the view paints it all again.
      QImage bigger(std::max(w, impl->image.width()), std::max(h, impl->image.height()),
                    QImage::Format_RGB32);
      bigger.fill(Qt::white);
      impl->image = std::move(bigger);
      Resize(w, h);
      Redraw(0, 0, impl->image.width(), impl->image.height());
    } else {
      Resize(w, h);
    }
  };
  widget->SetZoom(impl->zoom);
  impl->widget = widget;
  win.impl().window->setCentralWidget(widget);
  win.impl().canvases.push_back(this);
  widget->setFocus();
}
