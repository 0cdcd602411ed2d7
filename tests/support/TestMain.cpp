// Test entry: a QApplication on the offscreen platform with DejaVu Sans
// registered, so font metrics are the same on every machine.
#include <gmock/gmock.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QThreadPool>

#ifdef NORVEL_TESTS_LOAD_WEB_PAGES
#include "Platform/web/OffscreenWeb.h"
#endif

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  // Qt Multimedia's FFmpeg backend: the GStreamer one crashes without its plugins.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#ifdef NORVEL_TESTS_LOAD_WEB_PAGES
  nv::platform::OffscreenWeb::prepareProcess();
#endif
  QApplication app(argc, argv);
  // The user's data (the plugin store, say) in a folder of the run's own,
  // so no test reads or leaves anything in the real one.
  QTemporaryDir dataHome;
  if (dataHome.isValid()) qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}) {
    QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  }
  ::testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Background work (a highlighter still loading, say) ends while the
  // application, whose fonts it may ask for, still exists.
  QThreadPool::globalInstance()->waitForDone();
  return result;
}
