// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry: a QApplication on the offscreen platform whose fonts are DejaVu
// alone, so font metrics and font choices are the same on every machine
// whatever else it has installed; programs the tests start inherit that.
#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QThreadPool>
#include <utility>

#include "Platform/runtime/Localization.h"

#ifdef NORVEL_TESTS_LOAD_WEB_PAGES
#include "Platform/web/OffscreenWeb.h"
#endif

namespace {

// The machine's fontconfig configuration with every face file but DejaVu's
// (the test dependencies install them) left out, so fonts another package
// adds change no metric and no family a generic design resolves to. (A glob
// that matches a folder leaves out all below it, so the files are named by
// their extensions.) A test that checks CJK text is drawn is also given the
// face file NORVEL_TEST_CJK_FONT names, when it exists; when not, the
// variable is cleared, so the test knows to skip that check.
void useOnlyDejaVu(const QTemporaryDir& folder) {
  if (!folder.isValid()) return;
  const QString path = folder.filePath(QStringLiteral("fonts.conf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  QString cjk;
  const QString cjkFace = qEnvironmentVariable("NORVEL_TEST_CJK_FONT");
  if (!cjkFace.isEmpty() && QFileInfo(cjkFace).isFile()) {
    cjk = QStringLiteral("\n    <acceptfont><glob>%1</glob></acceptfont>").arg(cjkFace.toHtmlEscaped());
  } else {
    qunsetenv("NORVEL_TEST_CJK_FONT");
  }
  file.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <glob>*.ttf</glob><glob>*.otf</glob><glob>*.ttc</glob><glob>*.otc</glob><glob>*.woff</glob>
      <glob>*.woff2</glob><glob>*.pfa</glob><glob>*.pfb</glob><glob>*.t1</glob><glob>*.pcf</glob>
      <glob>*.pcf.gz</glob><glob>*.bdf</glob><glob>*.ttf.gz</glob><glob>*.otf.gz</glob>
    </rejectfont>
    <acceptfont><glob>/usr/share/fonts/truetype/dejavu/*</glob></acceptfont>%1
  </selectfont>
</fontconfig>
)")
                 .arg(cjk)
                 .toUtf8());
  file.close();
  qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir fonts;
  useOnlyDejaVu(fonts);
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  // Qt Multimedia's FFmpeg backend: the GStreamer one crashes without its plugins.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#ifdef NORVEL_TESTS_LOAD_WEB_PAGES
  nv::platform::OffscreenWeb::prepareProcess();
#endif
  QApplication app(argc, argv);
  // The user's data (the plugin store, say), settings, caches and state in
  // folders of the run's own, so no test reads or leaves anything in the
  // real ones, nor sees what another test program running beside it wrote.
  // A test program another one started (a relaunch) keeps its parent's
  // folders: it reads what the parent chose.
  QTemporaryDir userFolders;
  if (userFolders.isValid() && !qEnvironmentVariableIsSet("NORVEL_TEST_USER_FOLDERS")) {
    qputenv("NORVEL_TEST_USER_FOLDERS", "1");
    for (const auto& [variable, name] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
                                         std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_STATE_HOME", "state"}}) {
      const QString folder = userFolders.filePath(QString::fromLatin1(name));
      if (QDir().mkpath(folder)) qputenv(variable, QFile::encodeName(folder));
    }
  }
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}) {
    QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  }
  // English texts with their plural forms, as the application shows them.
  nv::platform::Localization::setLanguage(QStringLiteral("en"));
  ::testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Background work (a highlighter still loading, say) ends while the
  // application, whose fonts it may ask for, still exists.
  QThreadPool::globalInstance()->waitForDone();
  // Under ctest, a run that passed with tests skipped (a corpus or a tool
  // they need missing) ends with the status ctest reports as skipped.
  const int skipStatus = qEnvironmentVariableIntValue("NORVEL_TEST_SKIP_STATUS");
  if (result == 0 && skipStatus != 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return skipStatus;
  return result;
}
