// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the content digests of the official packages, as the plugin
// package reader computes them, into a header for the application: for a
// package of id "app.norvel.quick-templates" at version "1.0.0", the
// constant quickTemplatesDigest_1_0_0.
//
//   norvel-package-digest OUTPUT-HEADER PACKAGE-FOLDER...
#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <cstdio>

#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"

namespace {

// "app.norvel.quick-templates", "1.0.0" -> "quickTemplatesDigest_1_0_0"; empty
// for an id outside the official prefix.
QByteArray constantName(const QString& id, QString version) {
  static const QLatin1StringView prefix("app.norvel.");
  if (!id.startsWith(prefix)) return {};
  QString name;
  bool upper = false;
  for (const QChar c : id.mid(prefix.size())) {
    if (c == u'-') {
      upper = true;
      continue;
    }
    name += upper ? c.toUpper() : c;
    upper = false;
  }
  return (name + QStringLiteral("Digest_") + version.replace(u'.', u'_')).toLatin1();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: norvel-package-digest OUTPUT-HEADER PACKAGE-FOLDER...\n");
    return 2;
  }
  QByteArray header =
      "#pragma once\n"
      "// Made by norvel-package-digest from the official packages this build made.\n";
  for (int i = 2; i < argc; ++i) {
    try {
      const nv::PluginPackage package = nv::PluginPackage::load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
      const QByteArray name = constantName(package.manifest().id(), package.manifest().version());
      if (name.isEmpty()) {
        std::fprintf(stderr, "norvel-package-digest: %s is not an official package\n", argv[i]);
        return 1;
      }
      header += "\n// " + package.manifest().name().toUtf8() + ' ' + package.manifest().version().toUtf8() +
                ".\ninline constexpr char " + name + "[] = \"" + package.contentHash().toLatin1() + "\";\n";
    } catch (const std::exception& error) {
      std::fprintf(stderr, "norvel-package-digest: %s: %s\n", argv[i], error.what());
      return 1;
    }
  }
  header +=
      "\n// This build has no Markdown check 1.0.0: the empty digest matches no package.\n"
      "inline constexpr char markdownCheckDigest_1_0_0[] = \"\";\n";
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(header) != header.size()) {
    std::fprintf(stderr, "norvel-package-digest: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
