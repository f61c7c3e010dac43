#include "vCanvasPane.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <cstdlib>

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
  const QImage* image = nullptr;
  std::function<void()> flush;
  std::function<void(int, int)> grow;

 protected:
  void paintEvent(QPaintEvent* event) override {
    flush();
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    const double ratio = devicePixelRatioF();
    const QRect area =
        ToQRect(zoomMath::SheetRect(ToZoomRect(event->rect()), zoom, ratio)) & image->rect();
    if (area.isEmpty()) return;
    // A whole number of device pixels per image pixel and no smoothing: crisp blocks.
    const double scale = zoomMath::Scale(zoom, ratio);
    p.scale(scale, scale);
    p.drawImage(area.topLeft(), *image, area);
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
  QImage image{kInitialWidth, kInitialHeight, QImage::Format_RGB32};
  QPainter painter;
  QPen pen{QColor(0, 0, 0), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin};
  QBrush brush{Qt::NoBrush};
  QFont font = MakeFont(vFont());
  int mult = 1;
  int div = 1;
  int zoom = 1;
  QPointer<vQtCanvasWidget> widget;

  QPainter& P() {
    if (!painter.isActive()) painter.begin(&image);
    return painter;
  }
  void Flush() {
    if (painter.isActive()) painter.end();
  }
  int S(int c) const { return c * mult / div; }
  void Touched() {
    if (widget) widget->ShowImageRect(image.rect());
  }
};

vCanvasPane::vCanvasPane() : impl(std::make_unique<Impl>()) {
  impl->image.fill(Qt::white);
}

vCanvasPane::~vCanvasPane() {
  impl->Flush();
  delete impl->widget.data();
}

void vCanvasPane::SetPen(const vPen& pen) {
  impl->pen =
      QPen(ToQColor(pen.GetColor()), pen.GetWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void vCanvasPane::SetBrush(const vBrush& brush) {
  switch (brush.GetStyle()) {
    case vFillStyle::Solid:
      impl->brush = QBrush(ToQColor(brush.GetColor()));
      break;
    case vFillStyle::Hollow:
      impl->brush = QBrush(Qt::NoBrush);
      break;
    case vFillStyle::CrossHatch: {
      // Own 8x8 tile: lines in the brush colour, white (not transparent) gaps.
      QImage tile(8, 8, QImage::Format_RGB32);
      tile.fill(Qt::white);
      const QRgb line = ToQColor(brush.GetColor()).rgb();
      for (int i = 0; i < 8; ++i) {
        tile.setPixel(i, 0, line);
        tile.setPixel(0, i, line);
      }
      impl->brush = QBrush(tile);
      break;
    }
  }
}

void vCanvasPane::SetFont(const vFont& font) {
  impl->font = MakeFont(font);
}

void vCanvasPane::SetScale(int mult, int div) {
  if (mult <= 0 || div <= 0) return;
  impl->mult = mult;
  impl->div = div;
}

void vCanvasPane::DrawLine(int x1, int y1, int x2, int y2) {
  x1 = impl->S(x1);
  y1 = impl->S(y1);
  x2 = impl->S(x2);
  y2 = impl->S(y2);
  if (x1 == x2 && y1 == y2) return;
  QPainter& p = impl->P();
  if (impl->pen.width() > 1) {
    p.setPen(impl->pen);
    p.drawLine(x1, y1, x2, y2);
    impl->Touched();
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
  impl->Touched();
}

void vCanvasPane::DrawPoint(int x, int y) {
  x = impl->S(x);
  y = impl->S(y);
  impl->P().fillRect(x, y, 1, 1, impl->pen.color());
  impl->Touched();
}

void vCanvasPane::DrawRectangle(int x, int y, int w, int h) {
  const int x1 = impl->S(x);
  const int y1 = impl->S(y);
  const int x2 = impl->S(x + w);
  const int y2 = impl->S(y + h);
  if (x1 == x2 || y1 == y2) return;
  QPainter& p = impl->P();
  p.setPen(impl->pen);
  p.setBrush(impl->brush);
  p.setBrushOrigin(0, 0);
  p.drawRect(x1, y1, x2 - x1, y2 - y1);
  impl->Touched();
}

void vCanvasPane::DrawText(int x, int y, const std::string& text) {
  x = impl->S(x);
  y = impl->S(y);
  QPainter& p = impl->P();
  p.setFont(impl->font);
  p.setPen(QPen(impl->pen.color()));
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(QBrush(Qt::white));
  const QFontMetrics metrics(impl->font);
  p.drawText(QPoint(x, y - metrics.descent()), ToQ(text));
  p.setBackgroundMode(Qt::TransparentMode);
  impl->Touched();
}

int vCanvasPane::TextWidth(const std::string& text) const {
  return QFontMetrics(impl->font).horizontalAdvance(ToQ(text));
}

int vCanvasPane::TextHeight() const {
  const QFontMetrics metrics(impl->font);
  return metrics.ascent() + metrics.descent();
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
  impl->Flush();
  impl->image.fill(Qt::white);
  Redraw(0, 0, impl->image.width(), impl->image.height());
  impl->Touched();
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
  widget->flush = [this] { impl->Flush(); };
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
