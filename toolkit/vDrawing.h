#pragma once

#include <cstdint>

struct vColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  constexpr bool operator==(const vColor&) const = default;
};

// A solid pen; it keeps the width last given to it.
class vPen {
 public:
  constexpr vPen() = default;
  constexpr explicit vPen(vColor c, int w = 1) : color(c), width(w) {}
  void SetColor(vColor c) { color = c; }
  void SetWidth(int w) { width = w; }
  vColor GetColor() const { return color; }
  int GetWidth() const { return width; }

 private:
  vColor color{};
  int width = 1;
};

enum class vFillStyle { Solid, Hollow, CrossHatch };

// A fill: solid colour, no fill, or a grid of 1-pixel lines 8 pixels apart on white.
class vBrush {
 public:
  constexpr vBrush() = default;
  constexpr vBrush(vColor c, vFillStyle s) : color(c), style(s) {}
  vColor GetColor() const { return color; }
  vFillStyle GetStyle() const { return style; }

 private:
  vColor color{255, 255, 255};
  vFillStyle style = vFillStyle::Hollow;
};

enum class vFontFamily { FixedSystem };

class vFont {
 public:
  constexpr vFont() = default;
  constexpr vFont(vFontFamily f, int pts) : family(f), points(pts) {}
  vFontFamily GetFamily() const { return family; }
  int GetPoints() const { return points; }

 private:
  vFontFamily family = vFontFamily::FixedSystem;
  int points = 10;
};
