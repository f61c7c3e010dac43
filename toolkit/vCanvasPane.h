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

  void SetPen(const vPen& pen);
  void SetBrush(const vBrush& brush);
  void SetFont(const vFont& font);
  // Every later coordinate c is drawn at c * mult / div (integer division).
  void SetScale(int mult, int div);
  // The end point is not drawn; a line of zero length draws nothing.
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawPoint(int x, int y);
  // Outline through (x, y) and (x + w, y + h), the inside filled with the brush.
  void DrawRectangle(int x, int y, int w, int h);
  // y is the bottom edge of the text; the text sits on an opaque white background.
  void DrawText(int x, int y, const std::string& text);
  int TextWidth(const std::string& text) const;
  int TextHeight() const;  // ascent plus descent of the current font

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
