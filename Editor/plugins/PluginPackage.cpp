// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>
#include <QtEndian>
#include <optional>

#include "Editor/plugins/PluginDirectory.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLimits.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/text/Utf8.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace posix = platform::posix;

namespace {

// These file names are part of the content hash input as well as paths, so changing one changes
// the hash of the packages that use it.
const QString& manifestName() {
  static const QString name = QStringLiteral("manifest.json");
  return name;
}
const QString& scriptName() {
  static const QString name = QStringLiteral("command.js");
  return name;
}
const QString& wasmName() {
  static const QString name = QStringLiteral("command.wasm");
  return name;
}

constexpr QLatin1StringView packageExtension{".norvelplug"};

using pluginkit::fail;

// The length in front of the bytes fixes where each file ends, so moving a byte from one file to
// the next changes the hash input. A three-byte command.js takes 10 + 1 + 8 + 3 = 22 bytes, the
// last length byte being 3.
void appendFramed(QByteArray& out, const QString& name, QByteArrayView bytes) {
  out.append(name.toUtf8());
  out.append('\0');
  char length[8];
  qToBigEndian<quint64>(quint64(bytes.size()), length);
  out.append(length, sizeof length);
  out.append(bytes);
}

}  // namespace

// Members are initialized in the order the class declares them, and the hash relies on it:
// manifestData_ and payloadData_ are already filled when contentHashOf reads them, while the
// payloadFilename parameter is moved from only afterwards. Reordering the fields could hash empty
// values.
PluginPackage::PluginPackage(PluginManifest manifest, QByteArray manifestData, Payload payload, QByteArray payloadData,
                             QUrl source, QString payloadFilename)
    : manifest_(std::move(manifest)),
      manifestData_(std::move(manifestData)),
      payload_(std::move(payload)),
      payloadData_(std::move(payloadData)),
      contentHash_(contentHashOf(manifestData_, payloadFilename, payloadData_)),
      source_(std::move(source)),
      payloadFilename_(std::move(payloadFilename)) {}

PluginPackage PluginPackage::load(const QUrl& directory) { return read(PluginDirectory::open(directory), directory); }

// The manifest is decoded first because its runtime selects the payload: none means command.js,
// otherwise command.wasm.
PluginPackage PluginPackage::read(const PluginDirectory& directory, const QUrl& source) {
  QByteArray manifestData = directory.readRequiredFile(manifestName(), PluginLimits::manifestBytes, true);
  PluginManifest manifest = PluginManifest::decode(manifestData);

  if (!manifest.runtime()) {
    QByteArray script = directory.readRequiredFile(scriptName(), PluginLimits::scriptBytes, true);
    std::optional<QString> text;
    // text stays unset for an empty script, one with a zero byte and one that is not UTF-8, so all
    // three end in the same error below.
    if (!script.isEmpty() && !script.contains('\0')) text = platform::utf8::decode(script);
    if (!text) {
      fail(plugincode::invalidScript,
           QStringLiteral("command.js must be nonempty UTF-8 source of at most 256 KiB, without NUL bytes."));
    }
    // Keeps the decoded source for use and the raw bytes for the hash and for pack, so neither
    // depends on encoding the text again.
    return PluginPackage(std::move(manifest), std::move(manifestData), Payload::javascript(std::move(*text)),
                         std::move(script), source, scriptName());
  }

  // The runner must never have a choice of command.
  if (directory.containsEntry(scriptName())) {
    fail(plugincode::invalidWasm, QStringLiteral("A WASM package cannot contain command.js."));
  }
  QByteArray module = directory.readRequiredFile(wasmName(), PluginLimits::wasmBytes, true);
  // Compared with an explicit size, because the array starts with a zero byte and would be empty
  // as a C string.
  static constexpr char header[] = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
  if (!module.startsWith(QByteArrayView(header, sizeof header))) {
    fail(plugincode::invalidWasm, QStringLiteral("command.wasm must have a WebAssembly version 1 header."));
  }
  // Must come before module is moved into the package on the next statement.
  Payload payload = Payload::markdownCheckWasm(module);
  return PluginPackage(std::move(manifest), std::move(manifestData), std::move(payload), std::move(module), source,
                       wasmName());
}

QByteArray PluginPackage::contentHashInput(QByteArrayView manifestData, const QString& payloadFilename,
                                           QByteArrayView payloadData) {
  QByteArray input;
  // For each of the two files 8 length bytes and a zero byte, then 13 for "manifest.json". With a
  // 100-byte manifest and a 50-byte command.js this is 18 + 13 + 10 + 100 + 50 = 191.
  input.reserve(2 * (8 + 1) + 13 + payloadFilename.size() + manifestData.size() + payloadData.size());
  appendFramed(input, manifestName(), manifestData);
  appendFramed(input, payloadFilename, payloadData);
  return input;
}

QString PluginPackage::contentHashOf(QByteArrayView manifestData, const QString& payloadFilename,
                                     QByteArrayView payloadData) {
  const QByteArray digest = QCryptographicHash::hash(contentHashInput(manifestData, payloadFilename, payloadData),
                                                     QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex());
}

// Builds the package in a staging folder beside the target and renames it into place, so the final
// name never shows a half-written package.
void PluginPackage::pack(const QUrl& to) const {
  const PluginPathParts parts = splitLastComponent(to.isLocalFile() ? to.toLocalFile() : QString());
  const QString& name = parts.name;
  if (!to.isLocalFile() || !name.endsWith(packageExtension)) {
    fail(plugincode::invalidPath, QStringLiteral("Pack output must be a new .norvelplug directory."));
  }
  const PluginDirectory parent = PluginDirectory::open(QUrl::fromLocalFile(parts.parent));

  // Gives the clearer error in the common case; the rename below is what actually prevents
  // replacing an entry that appears later.
  if (parent.containsEntry(name)) fail(plugincode::outputExists, QStringLiteral("Output already exists."));

  // In the same parent as the target, so that publishing is a plain rename. The random name keeps
  // concurrent packs apart.
  const QString stagingName = QStringLiteral(".pack-") + uuidString(QUuid::createUuid());
  if (::mkdirat(parent.fd(), QFile::encodeName(stagingName).constData(), 0700) != 0) {
    fail(plugincode::ioFailure, QStringLiteral("Cannot create a new output directory."));
  }
  try {
    const PluginDirectory staging = parent.openPackageDirectory(stagingName);
    staging.createFile(manifestName(), manifestData_);
    staging.createFile(payloadFilename_, payloadData_);
    // RENAME_NOREPLACE: an entry that appeared meanwhile is never replaced.
    if (posix::renameAt(parent.fd(), stagingName, parent.fd(), name, posix::RenameMode::noReplace) != 0) {
      fail(plugincode::ioFailure, QStringLiteral("Cannot atomically publish output."));
    }
  } catch (...) {
    // Any failure up to and including the rename removes the staging folder before the error goes
    // on to the caller.
    parent.removePackageDirectory(stagingName);
    throw;
  }
  posix::syncFile(parent.fd());
}

}  // namespace nv
