#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "vCanvasPane.h"
#include "vQt.h"

namespace {

// One paint of the whole sheet widget at a zoom, as the screen gets after every drawing.
void BM_PaintSheet(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  vCmdWindow window("bench", 695, 210);
  vCanvasPane canvas;
  window.AddPane(&canvas);
  window.impl().window->show();
  canvas.SetPen(vPen({200, 0, 0}, 1));
  for (int x = 0; x < 695; x += 3) canvas.DrawLine(x, 0, 694 - x, 209);
  canvas.SetZoom(zoom);
  QWidget* widget = window.impl().window->centralWidget();
  QImage target(widget->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    widget->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["pixels"] = static_cast<double>(target.width()) * target.height();
}
BENCHMARK(BM_PaintSheet)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same image copied without scaling: the paint before zoom existed.
void BM_PaintSheet_Baseline(benchmark::State& state) {
  QImage sheet(695, 210, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QImage target(695, 210, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&target);
    p.fillRect(target.rect(), Qt::white);
    p.drawImage(QPoint(0, 0), sheet);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_PaintSheet_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
