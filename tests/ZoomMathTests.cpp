#include <gtest/gtest.h>

#include "zoomMath.h"

using zoomMath::Rect;

TEST(ZoomMath, ScreenRatioRoundsToAZoomInRange) {
  const std::pair<double, int> cases[] = {{0.5, 1}, {1.0, 1},  {1.25, 1}, {1.5, 2},
                                          {2.0, 2}, {2.75, 3}, {3.0, 3},  {4.0, 3}};
  for (auto [ratio, zoom] : cases) EXPECT_EQ(zoomMath::ForPixelRatio(ratio), zoom) << ratio;
}

TEST(ZoomMath, ASavedChoiceHoldsOnlyWhenItIsAZoom) {
  const std::tuple<int, int, int> cases[] = {
      {1, 2, 1}, {3, 1, 3}, {0, 2, 2}, {4, 1, 1}, {-2, 3, 3}};
  for (auto [saved, screen, zoom] : cases)
    EXPECT_EQ(zoomMath::FromSetting(saved, screen), zoom) << saved << " " << screen;
}

TEST(ZoomMath, WidgetPositionsMapToTheSheetPixelUnderThem) {
  // widget, zoom, ratio, sheet
  const std::tuple<double, int, double, int> cases[] = {
      {0, 1, 1.0, 0},     {205, 1, 1.0, 205},   {410, 2, 1.0, 205}, {411.9, 2, 1.0, 205},
      {409, 2, 1.0, 204}, {615, 3, 1.0, 205},   {617, 3, 1.0, 205}, {614, 3, 1.0, 204},
      {205, 2, 2.0, 205}, {205.5, 2, 2.0, 205}, {3, 3, 1.5, 1},     {-1, 2, 1.0, -1}};
  for (auto [widget, zoom, ratio, sheet] : cases)
    EXPECT_EQ(zoomMath::ToSheet(widget, zoom, ratio), sheet) << widget << " " << zoom;
}

TEST(ZoomMath, LengthsCoverTheWholeSheet) {
  EXPECT_EQ(zoomMath::WidgetLength(695, 1, 1.0), 695);
  EXPECT_EQ(zoomMath::WidgetLength(695, 2, 1.0), 1390);
  EXPECT_EQ(zoomMath::WidgetLength(210, 3, 1.0), 630);
  EXPECT_EQ(zoomMath::WidgetLength(695, 2, 2.0), 695);  // the screen scales already
  EXPECT_EQ(zoomMath::WidgetLength(695, 2, 1.5), 927);
  EXPECT_EQ(zoomMath::SheetLength(1390, 2, 1.0), 695);
  EXPECT_EQ(zoomMath::SheetLength(1391, 2, 1.0), 696);
  EXPECT_EQ(zoomMath::SheetLength(927, 2, 1.5), 696);
}

TEST(ZoomMath, AreasMapToAreasThatCoverThem) {
  // sheet area, zoom, ratio, widget area
  const std::tuple<Rect, int, double, Rect> cases[] = {
      {{10, 20, 5, 6}, 1, 1.0, {10, 20, 5, 6}},
      {{10, 20, 5, 6}, 2, 1.0, {20, 40, 10, 12}},
      {{10, 20, 5, 6}, 3, 1.0, {30, 60, 15, 18}},
      {{1, 1, 1, 1}, 2, 1.5, {1, 1, 2, 2}},
      {{0, 0, 695, 210}, 2, 2.0, {0, 0, 695, 210}}};
  for (auto [sheet, zoom, ratio, widget] : cases) {
    EXPECT_EQ(zoomMath::WidgetRect(sheet, zoom, ratio), widget) << zoom << " " << ratio;
    // And back: the sheet area a widget area shows holds the area it came from.
    const Rect back = zoomMath::SheetRect(widget, zoom, ratio);
    EXPECT_LE(back.x, sheet.x);
    EXPECT_LE(back.y, sheet.y);
    EXPECT_GE(back.x + back.width, sheet.x + sheet.width);
    EXPECT_GE(back.y + back.height, sheet.y + sheet.height);
  }
  EXPECT_EQ(zoomMath::SheetRect({21, 41, 2, 2}, 2, 1.0), (Rect{10, 20, 2, 2}));
}

TEST(ZoomMath, InsideAreasHoldOnlyPixelsTheSheetCoversWhole) {
  // sheet area, zoom, ratio, widget area
  const std::tuple<Rect, int, double, Rect> cases[] = {
      {{0, 0, 695, 210}, 1, 1.0, {0, 0, 695, 210}}, {{0, 0, 695, 210}, 2, 1.0, {0, 0, 1390, 420}},
      {{0, 0, 695, 210}, 2, 1.5, {0, 0, 926, 280}},  // 926.67 wide: the last column is partly
      {{1, 1, 1, 1}, 2, 1.5, {2, 2, 0, 0}},          // 1.33 to 2.67: no whole pixel
      {{3, 3, 3, 3}, 2, 1.5, {4, 4, 4, 4}},         {{0, 0, 695, 210}, 2, 2.0, {0, 0, 695, 210}}};
  for (auto [sheet, zoom, ratio, widget] : cases) {
    EXPECT_EQ(zoomMath::WidgetRectInside(sheet, zoom, ratio), widget) << zoom << " " << ratio;
    // Inside the area that covers it.
    const Rect cover = zoomMath::WidgetRect(sheet, zoom, ratio);
    EXPECT_GE(widget.x, cover.x);
    EXPECT_LE(widget.x + widget.width, cover.x + cover.width);
  }
}
