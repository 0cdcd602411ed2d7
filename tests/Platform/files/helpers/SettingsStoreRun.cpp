// SPDX-License-Identifier: GPL-3.0-or-later
// One launch of a program that links the settings store only, for the tests
// of what lasts across launches. The suite lives in $XDG_CONFIG_HOME.
// Usage: SettingsStoreRun write|read|kill SUITE
//   write: stores one value of each kind, then ends through the event loop
//          without flushing by hand;
//   read:  checks each value with its type, printing any mismatch; exits 1
//          when one differs;
//   kill:  stores "killed", flushes, and dies by SIGKILL.
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "Platform/files/UserDefaults.h"

namespace {

QByteArray settingsRunData() {
  QByteArray data(300, '\0');
  for (int i = 0; i < data.size(); ++i) data[i] = char(i % 7 == 0 ? 0 : i % 256);
  return data;
}

QVariantMap settingsRunValues() {
  return {
      {"flag", true},
      {"count", qlonglong(3)},
      {"size", 18.5},
      {"wholeSize", 16.0},
      {"text", QStringLiteral("a \"quoted\" </script> 日本語")},
      {"empty", QVariantList()},
      {"texts", QVariantList{QStringLiteral("one"), QStringLiteral("two")}},
      {"map", QVariantMap{{"inner", qlonglong(7)}, {"name", QStringLiteral("x")}}},
      {"data", settingsRunData()},
  };
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  const QByteArray mode = argv[1];
  // Kept to the end of the process, as the application's own suites are.
  nv::platform::UserDefaults* suite = nv::platform::UserDefaults::suite(QString::fromLocal8Bit(argv[2])).release();
  if (!suite) return 2;
  const QVariantMap expected = settingsRunValues();
  if (mode == "write") {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) suite->set(*it, it.key());
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
  }
  if (mode == "read") {
    int wrong = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      const std::optional<QVariant> stored = suite->object(it.key());
      if (!stored || stored->typeId() != it->typeId() || *stored != *it) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(it.key()),
                     stored ? qPrintable(stored->toString() + QLatin1Char(' ') + stored->typeName()) : "missing");
        ++wrong;
      }
    }
    return wrong ? 1 : 0;
  }
  if (mode == "kill") {
    suite->set(QStringLiteral("yes"), QStringLiteral("killed"));
    suite->flush();
    std::raise(SIGKILL);
  }
  return 2;
}
