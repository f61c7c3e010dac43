#pragma once

// A point of the mouth outline, in preview-box pixels; all arithmetic in single precision.
struct ShapePoint {
  float x = 0.0f;
  float y = 0.0f;
};

inline ShapePoint PointAdd(ShapePoint a, ShapePoint b) {
  return {a.x + b.x, a.y + b.y};
}
inline ShapePoint PointSub(ShapePoint a, ShapePoint b) {
  return {a.x - b.x, a.y - b.y};
}
inline ShapePoint PointScale(ShapePoint p, float s) {
  return {p.x * s, p.y * s};
}
// A zero divisor leaves the point as it is.
inline ShapePoint PointDiv(ShapePoint p, float d) {
  if (d == 0.0f) return p;
  return {p.x / d, p.y / d};
}
