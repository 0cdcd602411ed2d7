// Writes the content digest of the official Markdown check package, as the
// plugin package reader computes it, into a header for the application.
//
//   norvel-package-digest PACKAGE-FOLDER OUTPUT-HEADER
#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <cstdio>

#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: norvel-package-digest PACKAGE-FOLDER OUTPUT-HEADER\n");
    return 2;
  }
  QString digest;
  try {
    const nv::PluginPackage package = nv::PluginPackage::load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (package.manifest().version() != QLatin1String("1.1.0")) {
      std::fprintf(stderr, "norvel-package-digest: the package is not version 1.1.0\n");
      return 1;
    }
    digest = package.contentHash();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "norvel-package-digest: %s: %s\n", argv[1], error.what());
    return 1;
  }
  const QByteArray header =
      "#pragma once\n"
      "// Made by norvel-package-digest from the official packages this build made.\n\n"
      "// The Markdown check 1.1.0.\n"
      "inline constexpr char markdownCheckDigest_1_1_0[] = \"" +
      digest.toLatin1() +
      "\";\n"
      "// This build has no 1.0.0 release: the empty digest matches no package.\n"
      "inline constexpr char markdownCheckDigest_1_0_0[] = \"\";\n";
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(header) != header.size()) {
    std::fprintf(stderr, "norvel-package-digest: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
