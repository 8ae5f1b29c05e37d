#include "scenes/face_outline.hpp"

namespace ri3 {

void DrawFaceOutline(Display& display, const FaceMeasures& measures, int cx, int ty, int colour) {
  const int m1 = measures[1], m2 = measures[2], m3 = measures[3];
  struct Point {
    int x, y;
  };
  const Point points[12] = {
      {cx + 23, ty},      {cx + 23, ty + 10}, {cx + m1, ty + 20}, {cx + m2, ty + 40},
      {cx + m3, ty + 50}, {cx + 2, ty + 60},  {cx - 2, ty + 60},  {cx - m3, ty + 50},
      {cx - m2, ty + 40}, {cx - m1, ty + 20}, {cx - 23, ty + 10}, {cx - 23, ty},
  };
  // No segment closes the top: the outline stays open between the last point and the first.
  for (int i = 0; i + 1 < 12; ++i)
    display.Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour);
}

}  // namespace ri3
