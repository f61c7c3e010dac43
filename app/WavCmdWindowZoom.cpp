#include "WavCmdWindow.h"
#include "zoomMath.h"

namespace {

constexpr const char* kZoomKey = "zoom";

}  // namespace

void WavCmdWindow::ApplySavedZoom() {
  const int screen = sheetView->ScreenZoom();
  // Not written back: without a choice of the user's the zoom follows the screen.
  sheetView->SetZoom(zoomMath::FromSetting(viewSettings.GetInt(kZoomKey, screen), screen));
}

void WavCmdWindow::SetSheetZoom(int zoom) {
  zoom = zoomMath::Clamp(zoom);
  sheetView->SetZoom(zoom);
  viewSettings.SetInt(kZoomKey, zoom);
}

void WavCmdWindow::Zoom1Command(ItemVal) {
  SetSheetZoom(1);
}

void WavCmdWindow::Zoom2Command(ItemVal) {
  SetSheetZoom(2);
}

void WavCmdWindow::Zoom3Command(ItemVal) {
  SetSheetZoom(3);
}

void WavCmdWindow::ZoomInCommand(ItemVal) {
  SetSheetZoom(sheetView->GetZoom() + 1);
}

void WavCmdWindow::ZoomOutCommand(ItemVal) {
  SetSheetZoom(sheetView->GetZoom() - 1);
}
