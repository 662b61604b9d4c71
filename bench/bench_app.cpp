// The main window's face: composed once from pictures decoded once, against the first way of painting it,
// which decoded both pictures and composed the whole face on every 100 ms tick of the window's clock.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include "app/face/face_artwork.h"
#include "app/face/face_pictures.h"
#include "app/face/window_face.h"

namespace {

using namespace varnel::app;

QByteArray bytes_of(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

void copy_to_window(QImage& window, const QImage& face) {
  QPainter p(&window);
  p.drawImage(0, 0, face);
}

// What the window's first paint costs: composing the face from the decoded pictures, and the copy.
void BM_PaintWindowFace(benchmark::State& state) {
  const FaceArtwork art = decode_face_artwork();
  QImage window(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    copy_to_window(window, compose_window_face(art));
    benchmark::DoNotOptimize(window.constBits());
  }
}
BENCHMARK(BM_PaintWindowFace)->Unit(benchmark::kMicrosecond);

// One tick as first written: both pictures decoded from their stored bytes, the icon drawn scaled from its
// first image, the fonts made anew, the whole face composed and copied to the window; nothing kept.
void BM_PaintWindowFaceLiteral(benchmark::State& state) {
  QImage window(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    FaceArtwork art;
    art.background = QImage::fromData(bytes_of(face_background_png()), "PNG");
    QByteArray icon = bytes_of(face_icon_ico());
    QBuffer stream(&icon);
    stream.open(QIODevice::ReadOnly);
    art.face_icon = QImageReader(&stream, "ICO").read();
    copy_to_window(window, compose_window_face(art));
    benchmark::DoNotOptimize(window.constBits());
  }
}
BENCHMARK(BM_PaintWindowFaceLiteral)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The face's text needs the fonts of a GUI application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
