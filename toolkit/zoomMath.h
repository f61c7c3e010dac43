#pragma once

#include <cmath>

// The sheet on the screen at a whole-number zoom: one sheet pixel covers zoom x zoom device
// pixels whatever the screen's own scale (its device pixel ratio), so every pixel stays crisp.
// Widget coordinates are the toolkit's logical pixels, `ratio` device pixels each.
namespace zoomMath {

constexpr int kMin = 1;
constexpr int kMax = 3;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  constexpr bool operator==(const Rect&) const = default;
};

constexpr int Clamp(int z) {
  return z < kMin ? kMin : (z > kMax ? kMax : z);
}

// The zoom that shows the sheet at the screen's own scale: the ratio rounded.
inline int ForPixelRatio(double ratio) {
  return Clamp(static_cast<int>(std::lround(ratio)));
}

// A remembered zoom when it is one of the zooms, else the screen's.
constexpr int FromSetting(int saved, int screenZoom) {
  return saved >= kMin && saved <= kMax ? saved : screenZoom;
}

// Widget pixels per sheet pixel.
constexpr double Scale(int z, double ratio) {
  return z / ratio;
}

// The sheet pixel under a widget coordinate.
inline int ToSheet(double widget, int z, double ratio) {
  return static_cast<int>(std::floor(widget * ratio / z));
}

// Widget pixels that show a sheet length whole, and sheet pixels that fill a widget length.
inline int WidgetLength(int sheet, int z, double ratio) {
  return static_cast<int>(std::ceil(sheet * z / ratio));
}
inline int SheetLength(int widget, int z, double ratio) {
  return static_cast<int>(std::ceil(widget * ratio / z));
}

// The widget area that shows a sheet area, and the sheet area a widget area shows; each covers
// every pixel the other touches.
inline Rect WidgetRect(const Rect& sheet, int z, double ratio) {
  const double s = Scale(z, ratio);
  const int left = static_cast<int>(std::floor(sheet.x * s));
  const int top = static_cast<int>(std::floor(sheet.y * s));
  return {left, top, static_cast<int>(std::ceil((sheet.x + sheet.width) * s)) - left,
          static_cast<int>(std::ceil((sheet.y + sheet.height) * s)) - top};
}
// The widget area that shows nothing but the sheet area: the pixels it covers whole.
inline Rect WidgetRectInside(const Rect& sheet, int z, double ratio) {
  // Multiplied before dividing, so that whole results come out whole.
  const auto at = [z, ratio](int c) { return c * z / ratio; };
  const int left = static_cast<int>(std::ceil(at(sheet.x)));
  const int top = static_cast<int>(std::ceil(at(sheet.y)));
  const int right = static_cast<int>(std::floor(at(sheet.x + sheet.width)));
  const int bottom = static_cast<int>(std::floor(at(sheet.y + sheet.height)));
  return {left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
}
inline Rect SheetRect(const Rect& widget, int z, double ratio) {
  const double s = Scale(z, ratio);
  const int left = static_cast<int>(std::floor(widget.x / s));
  const int top = static_cast<int>(std::floor(widget.y / s));
  return {left, top, static_cast<int>(std::ceil((widget.x + widget.width) / s)) - left,
          static_cast<int>(std::ceil((widget.y + widget.height) / s)) - top};
}

}  // namespace zoomMath
