// SPDX-License-Identifier: GPL-3.0-or-later
// Signs one entry of the update feed: reads the maker's Ed25519 private key
// (PEM) and the entry's fields, and prints the signed item element to put
// into the feed's channel (docs/update-feed.md). With --public-key it prints
// the key's public half in Base64, the form the build is configured with.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "Platform/updates/UpdateFeed.h"
#include "Platform/updates/UpdateSigning.h"

namespace {

// Builds one signed feed entry from command-line options, or derives the public key from the
// private one. `main` reads the key first because both modes need it, then either prints the
// public half and stops, or fills an `UpdateItem`, has it signed and prints the result. Results go
// to standard output, while failures pass through `failWith`, which writes to standard error and
// yields exit status 1, so redirected output never mixes with messages.
int failWith(const QString& message) {
  std::fprintf(stderr, "norvel-update-sign: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Signs an entry of Norvel's update feed."));
  parser.addHelpOption();
  const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("The Ed25519 private key, PEM."),
                               QStringLiteral("file"));
  const QCommandLineOption publicKey(QStringLiteral("public-key"),
                                     QStringLiteral("Print the key's public half in Base64 and stop."));
  const QCommandLineOption identifier(QStringLiteral("identifier"), QStringLiteral("The application identifier."),
                                      QStringLiteral("id"));
  const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("The build, e.g. 130."),
                                   QStringLiteral("version"));
  const QCommandLineOption shortVersion(QStringLiteral("short-version"), QStringLiteral("The version users see."),
                                        QStringLiteral("text"));
  const QCommandLineOption architecture(QStringLiteral("architecture"), QStringLiteral("x86_64, arm64 or any."),
                                        QStringLiteral("name"));
  const QCommandLineOption critical(QStringLiteral("critical"), QStringLiteral("Mark the update critical."));
  const QCommandLineOption releasePage(QStringLiteral("release-page"), QStringLiteral("The https download page."),
                                       QStringLiteral("url"));
  const QCommandLineOption package(QStringLiteral("package"), QStringLiteral("The https address of the package."),
                                   QStringLiteral("url"));
  const QCommandLineOption length(QStringLiteral("length"), QStringLiteral("The package's length in bytes."),
                                  QStringLiteral("bytes"));
  const QCommandLineOption sha256(QStringLiteral("sha256"), QStringLiteral("The package's SHA-256, lower-case hex."),
                                  QStringLiteral("hex"));
  const QCommandLineOption notes(QStringLiteral("notes"), QStringLiteral("A UTF-8 file of plain-text release notes."),
                                 QStringLiteral("file"));
  parser.addOptions({key, publicKey, identifier, version, shortVersion, architecture, critical, releasePage, package,
                     length, sha256, notes});
  // Handles --help and unknown options itself by ending the process, so the code below runs only
  // with options that parsed.
  parser.process(application);

  QFile keyFile(parser.value(key));
  // A missing option and an unopenable file share this message; testing `isSet` first avoids
  // opening a file with an empty name.
  if (!parser.isSet(key) || !keyFile.open(QIODevice::ReadOnly)) return failWith(QStringLiteral("cannot read --key."));
  const QByteArray pem = keyFile.readAll();
  // Comes before the check for required options, so this mode needs nothing but --key.
  if (parser.isSet(publicKey)) {
    const std::optional<QByteArray> raw = nv::platform::ed25519PublicKey(pem);
    if (!raw) return failWith(QStringLiteral("the key is not an Ed25519 private key."));
    std::printf("%s\n", raw->toBase64().constData());
    return 0;
  }
  // Only presence is tested here: an option given with an empty value passes. --critical and
  // --notes are left out because they are optional. Each option has a single name, so
  // `names().first()` gives the text the user must type, as in "--sha256 is missing."
  for (const QCommandLineOption& required :
       {identifier, version, shortVersion, architecture, releasePage, package, length, sha256}) {
    if (!parser.isSet(required)) return failWith(QStringLiteral("--%1 is missing.").arg(required.names().first()));
  }
  nv::platform::UpdateItem item;
  item.version = parser.value(version);
  item.shortVersion = parser.value(shortVersion);
  item.architecture = parser.value(architecture);
  item.critical = parser.isSet(critical);
  item.releasePage = parser.value(releasePage);
  item.packageAddress = parser.value(package);
  bool numeric = false;
  item.packageLength = parser.value(length).toLongLong(&numeric);
  // `toLongLong` clears `numeric` for text that is not wholly a number, such as "12k", or that
  // overflows. "-5" converts, so the sign needs its own test; 0 is accepted.
  if (!numeric || item.packageLength < 0) return failWith(QStringLiteral("--length is not a number of bytes."));
  item.packageSHA256 = parser.value(sha256);
  if (!nv::platform::isUpdateVersion(item.version)) return failWith(QStringLiteral("--version is not a version."));
  // Without --notes the item keeps its default notes, and signing goes ahead.
  if (parser.isSet(notes)) {
    QFile notesFile(parser.value(notes));
    if (!notesFile.open(QIODevice::ReadOnly)) return failWith(QStringLiteral("cannot read --notes."));
    item.notes = QString::fromUtf8(notesFile.readAll());
  }
  // The identifier is passed beside the item, not as one of its fields. In this mode the PEM text
  // is first interpreted here, so an unsuitable key is reported only after the other options have
  // been checked.
  const std::optional<QByteArray> signed_ = nv::platform::signedUpdateFeedItem(pem, parser.value(identifier), item);
  if (!signed_) return failWith(QStringLiteral("the key is not an Ed25519 private key."));
  std::printf("%s\n", signed_->constData());
  return 0;
}
