// SPDX-License-Identifier: GPL-3.0-or-later
// Saves two large texts into one note, alternately and without end, through
// DocumentFile, so a test can kill it in the middle of a write.
// Usage: DocumentSaveLoop NOTE; prints "saving" once the first save began
// and "saved" after each save.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "App/documents/DocumentFile.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const QString textA(2 * 1024 * 1024, QLatin1Char('A'));
  const QString textB(2 * 1024 * 1024, QLatin1Char('B'));
  std::unique_ptr<nv::DocumentFile> document;
  int round = 0;
  std::function<void()> next = [&] {
    document->setText(++round % 2 ? textB : textA);
    document->save([&](bool ok) {
      if (!ok) QCoreApplication::exit(1);
      std::fputs("saved\n", stdout);
      std::fflush(stdout);
      QTimer::singleShot(0, next);
    });
  };
  nv::DocumentFile::open(QString::fromLocal8Bit(argv[1]), nullptr,
                         [&](std::unique_ptr<nv::DocumentFile> file, auto failure) {
                           if (failure) {
                             QCoreApplication::exit(1);
                             return;
                           }
                           document = std::move(file);
                           next();
                           // Tells the test that writing has begun.
                           std::fputs("saving\n", stdout);
                           std::fflush(stdout);
                         });
  return app.exec();
}
