#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vDrawing.h"
#include "vPane.h"

// A drawing area backed by a persistent image: what is drawn stays until drawn over, and the
// widget only shows the image.
class vCanvasPane : public vPane {
 public:
  vCanvasPane();
  ~vCanvasPane() override;

  // A rectangle of the image's pixels.
  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  void SetPen(const vPen& pen);
  void SetBrush(const vBrush& brush);
  void SetFont(const vFont& font);
  // Every later coordinate c is drawn at c * mult / div (integer division).
  void SetScale(int mult, int div);
  // Later drawing by the primitives changes only the pixels of this rectangle of the image
  // (its own pixels, whatever the scale), until ClearClip.
  void SetClip(int x, int y, int width, int height);
  void ClearClip();
  // The end point is not drawn; a line of zero length draws nothing.
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawPoint(int x, int y);
  // Rows top to bottom (inclusive; none when top > bottom) of one pixel column.
  struct Span {
    int top = 1;
    int bottom = 0;
  };
  // Column firstX + i gets spans[i] in the pen's colour, unscaled: the same pixels as a 1-pixel
  // line per column, for a whole strip at once.
  void FillColumns(int firstX, const Span* spans, int count);
  // Outline through (x, y) and (x + w, y + h), the inside filled with the brush.
  void DrawRectangle(int x, int y, int w, int h);
  // The pixels of the rectangle (x, y, width, height) copied to the rectangle moved by (dx, dy),
  // as they were before the copy however the two overlap; parts outside the image are left out.
  void CopyArea(int x, int y, int width, int height, int dx, int dy);
  // y is the bottom edge of the text; the text sits on an opaque white background.
  void DrawText(int x, int y, const std::string& text);
  int TextWidth(const std::string& text) const;
  int TextHeight() const;  // ascent plus descent of the current font
  // The pixels `text` inks when drawn at (0, 0) with the current font: columns left to right
  // and rows top to bottom, inclusive, relative to x and the bottom edge y; empty when
  // left > right.
  struct InkBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
  };
  InkBox TextInk(const std::string& text) const;

  // The toolkit fills the rectangle with white before it calls Redraw.
  virtual void Redraw(int x, int y, int width, int height);
  virtual void Resize(int width, int height);
  virtual void MouseDown(int x, int y, int button);
  virtual void MouseUp(int x, int y, int button);
  virtual void MouseMove(int x, int y, int button);

  int GetWidth() const;
  int GetHeight() const;
  // 0xRRGGBB of a pixel of the backing image; 0xFFFFFFFF outside it.
  std::uint32_t PixelAt(int x, int y) const;
  bool SaveImage(const std::string& path) const;
  // Fills the whole area with white and calls Redraw, as an expose of the whole area does.
  void RepaintAll();
  // The area drawn on since the widget was last told to repaint: the drawing of one event-loop
  // turn is shown with one repaint of this rectangle. Width 0 when nothing waits.
  Area PendingRepaint() const;
  // Drawing from HoldRepaint to ShowHeld is shown by ShowHeld at once, with one repaint of its
  // rectangle, and sends the event loop nothing: for a drawing done as it ends, a play's step.
  void HoldRepaint();
  void ShowHeld();
  // How many drawing operations have changed the image: whoever keeps the count knows whether
  // anything has drawn since.
  std::uint64_t DrawCount() const;
  // The rectangle of pixels drawn on since StartDrawnArea (width 0: none).
  void StartDrawnArea();
  Area DrawnArea() const;

  // Shows every pixel as a zoom x zoom block of screen pixels (1 to 3) and resizes the window
  // to fit. Drawing, PixelAt and the mouse positions handed on stay in the canvas's own pixels.
  void SetZoom(int zoom);
  int GetZoom() const;
  // The zoom that matches the screen's own scale: its device pixel ratio, rounded.
  int ScreenZoom() const;

  struct Impl;

 protected:
  void AttachTo(vCmdWindow& win) override;

 private:
  std::unique_ptr<Impl> impl;
};
