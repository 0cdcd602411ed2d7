// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plugin store root in a temporary folder, package folders beside it, and
// direct access to the store's files for damaging them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginStore.h"
#include "Editor/plugins/PluginStoreRecords.h"
#include "Platform/text/Uuid.h"

namespace nv::testing {

class PluginStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.isValid()); }

 public:
  // Public, for the damage functions of table-driven tests.

  QString rootPath() const { return temp_.filePath(QStringLiteral("Plugins")); }
  QUrl root() const { return QUrl::fromLocalFile(rootPath()); }
  QString storePath(const QString& name) const { return rootPath() + QLatin1Char('/') + name; }

  // A package folder of a script plugin, loaded.
  PluginPackage package(const QString& id, const QString& version = QStringLiteral("1.0.0"),
                        const QByteArray& script = "export default () => 1;\n") const {
    const QString folder = temp_.filePath(QStringLiteral("packages/") + id + QLatin1Char('-') + version);
    QDir().mkpath(folder);
    write(folder + QStringLiteral("/manifest.json"),
          QStringLiteral(R"({"format":1,"api":1,"id":"%1","version":"%2","name":"Plugin %1","scope":"document"})")
              .arg(id, version)
              .toUtf8());
    write(folder + QStringLiteral("/command.js"), script);
    return PluginPackage::load(QUrl::fromLocalFile(folder));
  }

  // Every name in the store root, hidden ones included, sorted.
  QStringList rootEntries() const { return entriesOf(rootPath()); }
  static QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  // The payload folders: the entries named by a UUID.
  QStringList payloadFolders() const {
    QStringList folders;
    for (const QString& name : rootEntries()) {
      if (parseStrictUuid(name)) folders.append(name);
    }
    return folders;
  }

  QByteArray registryBytes() const { return read(storePath(QStringLiteral("registry.json"))); }
  pluginstore::Registry registry() const { return pluginstore::Registry::decode(registryBytes()); }
  void writeRegistry(const pluginstore::Registry& registry) const {
    write(storePath(QStringLiteral("registry.json")), registry.encode());
  }
  // The key of the one record whose entry decodes and names `id`.
  QString keyOf(const QString& id) const {
    const auto claims = pluginstore::claimingRecords(registry(), id);
    return claims.size() == 1 ? claims.front().first : QString();
  }
  pluginstore::Entry entryOf(const QString& id) const {
    return pluginstore::decodeRecord(registry().records.at(keyOf(id)));
  }

  static void write(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(out.write(bytes), bytes.size());
  }
  static QByteArray read(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
  }

  static QStringList idsOf(const std::vector<InstalledPlugin>& plugins) {
    QStringList ids;
    for (const InstalledPlugin& plugin : plugins) ids.append(plugin.manifest.id());
    return ids;
  }

 private:
  QTemporaryDir temp_;
};

}  // namespace nv::testing
