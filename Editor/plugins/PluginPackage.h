// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loaded plugin package folder: its validated manifest, its one command
// (JavaScript, or WebAssembly for the official Markdown check) and the exact
// bytes read, with their SHA-256 content hash, the package's identity in the
// store and against the official plugins' digests.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include "Editor/plugins/PluginManifest.h"

namespace nv {

class PluginDirectory;

class PluginPackage {
 public:
  class Payload {
   public:
    enum class Kind { javascript, markdownCheckWasm };

    static Payload javascript(QString source) { return Payload(Kind::javascript, std::move(source), {}); }
    static Payload markdownCheckWasm(QByteArray module) {
      return Payload(Kind::markdownCheckWasm, {}, std::move(module));
    }

    Kind kind() const { return kind_; }
    // The source of a JavaScript command, else empty.
    const QString& source() const { return source_; }
    // The module of a WebAssembly command, else empty.
    const QByteArray& module() const { return module_; }

    friend bool operator==(const Payload&, const Payload&) = default;

   private:
    Payload(Kind kind, QString source, QByteArray module)
        : kind_(kind), source_(std::move(source)), module_(std::move(module)) {}
    Kind kind_;
    QString source_;
    QByteArray module_;
  };

  // Opens the folder without following a link and reads it.
  static PluginPackage load(const QUrl& directory);
  // Reads the package in an open folder; `source` is kept as given.
  static PluginPackage read(const PluginDirectory& directory, const QUrl& source);

  // What the content hash covers: each file's name, a zero byte, its length
  // as a big-endian 64-bit number and its bytes, manifest first.
  static QByteArray contentHashInput(QByteArrayView manifestData, const QString& payloadFilename,
                                     QByteArrayView payloadData);
  // SHA-256 of that input in 64 lower-case hexadecimal digits.
  static QString contentHashOf(QByteArrayView manifestData, const QString& payloadFilename, QByteArrayView payloadData);

  // Writes the two files as read into a new folder whose name ends in
  // ".norvelplug"; an existing entry of that name is never replaced.
  void pack(const QUrl& to) const;

  const PluginManifest& manifest() const { return manifest_; }
  const QByteArray& manifestData() const { return manifestData_; }
  const Payload& payload() const { return payload_; }
  const QByteArray& payloadData() const { return payloadData_; }
  const QString& contentHash() const { return contentHash_; }
  const QUrl& source() const { return source_; }
  const QString& payloadFilename() const { return payloadFilename_; }
  const QByteArray& scriptData() const { return payloadData_; }
  // The JavaScript source; empty for a WebAssembly package.
  const QString& script() const { return payload_.source(); }

 private:
  PluginPackage(PluginManifest manifest, QByteArray manifestData, Payload payload, QByteArray payloadData, QUrl source,
                QString payloadFilename);

  PluginManifest manifest_;
  QByteArray manifestData_;
  Payload payload_;
  QByteArray payloadData_;
  QString contentHash_;
  QUrl source_;
  QString payloadFilename_;
};

}  // namespace nv
