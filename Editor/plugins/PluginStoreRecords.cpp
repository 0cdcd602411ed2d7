// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginStoreRecords.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginMessageRules.h"
#include "Editor/plugins/StrictJSON.h"
#include "Platform/text/Uuid.h"

namespace nv::pluginstore {

namespace {

// Turns the plugin registry file and its records into bytes and back. An entry goes to JSON, then
// to Base64, and sits as plain text in the registry's map; reading undoes this in two stages.
// Registry::decode checks only the outer shape, and decodeRecord opens a single record when asked,
// so damage inside one record leaves the others readable. claimingRecords builds on that to search
// by plugin id. The stat call at the end is a process-wide setting, apart from this flow.
QUuid decodeUuid(const JSONDecoder& decoder) {
  const std::optional<QUuid> uuid = parseStrictUuid(decoder.string());
  if (!uuid) decoder.throwShapeError();
  return *uuid;
}

// An absolute URL, as the writer leaves it.
QUrl decodeUrl(const JSONDecoder& decoder) {
  const QUrl url(decoder.string(), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) decoder.throwShapeError();
  return url;
}

JSONValue installedToJSON(const InstalledPlugin& installed) {
  return JSONValue::object({
      {"manifest", installed.manifest.toJSON()},
      {"generation", JSONValue::string(uuidString(installed.generation))},
      {"enabled", JSONValue::boolean(installed.enabled)},
      {"contentHash", JSONValue::string(installed.contentHash)},
      {"source", JSONValue::string(installed.source.toString(QUrl::FullyEncoded))},
  });
}

// The braces evaluate in the order written, so with several bad members the first one here decides
// the error.
InstalledPlugin decodeInstalled(const JSONDecoder& decoder) {
  return InstalledPlugin{
      .manifest = decoder.member(u"manifest").decode<PluginManifest>(),
      .generation = decodeUuid(decoder.member(u"generation")),
      .enabled = decoder.member(u"enabled").boolean(),
      .contentHash = decoder.member(u"contentHash").string(),
      .source = decodeUrl(decoder.member(u"source")),
  };
}

// Looks at the directory entry itself: a dangling link still gives 0, and an absent file gives
// ENOENT.
int statRegistry(int dirFd) {
  struct stat status {};
  return ::fstatat(dirFd, "registry.json", &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

}  // namespace

JSONValue Entry::toJSON() const {
  return JSONValue::object(
      {{"directory", JSONValue::string(uuidString(directory))}, {"installed", installedToJSON(installed)}});
}

Entry Entry::decode(const JSONDecoder& decoder) {
  return Entry{.directory = decodeUuid(decoder.member(u"directory")),
               .installed = decodeInstalled(decoder.member(u"installed"))};
}

QByteArray Registry::encode() const {
  std::vector<JSONMember> members;
  members.reserve(records.size());
  // Record text is written back unopened, so a record that does not decode survives a rewrite of
  // the registry.
  for (const auto& [key, record] : records) members.push_back({key, JSONValue::string(record.encoded)});
  return writeJSON(
      JSONValue::object({{"format", JSONValue::integer(format)}, {"records", JSONValue::object(std::move(members))}}));
}

Registry Registry::decode(QByteArrayView bytes) {
  const JSONValue root = readStrictJSON(bytes, registryBytes);
  const JSONDecoder decoder(root);
  Registry registry;
  registry.format = decoder.member(u"format").integer();
  if (registry.format != 1) {
    throw PluginKitError(plugincode::incompatibleStore, QStringLiteral("Unknown plugin registry version."));
  }
  const JSONDecoder records = decoder.member(u"records");
  if (records.value().type() != JSONValue::Type::object) records.throwShapeError();
  for (const JSONMember& member : records.value().members()) {
    // A value of the wrong type does not fail the whole registry: {"k": 5} is kept under "k" with
    // the marker text, and encode() would then write that marker in place of the 5.
    const bool text = member.value.type() == JSONValue::Type::string;
    registry.records[member.name] = Record{text ? member.value.toString() : QString(invalidRecordText)};
  }
  return registry;
}

Entry decodeRecord(const Record& record) {
  const std::optional<QByteArray> bytes = decodeCanonicalBase64(record.encoded);
  if (!bytes) {
    throw PluginKitError(plugincode::invalidRecord, QStringLiteral("Plugin record is not valid base64 data."));
  }
  return strictDecode<Entry>(*bytes, entryBytes);
}

Record encodeRecord(const Entry& entry) {
  const QByteArray json = writeJSON(entry.toJSON());
  // The limit counts JSON bytes, before Base64 makes them a third longer: exactly 131072 bytes
  // pass and become 174764 characters. decodeRecord reads with the same constant.
  if (json.size() > entryBytes) {
    throw PluginKitError(plugincode::storeLimit, QStringLiteral("Encoded plugin record exceeds its byte limit."));
  }
  return Record{QString::fromLatin1(json.toBase64())};
}

std::vector<std::pair<QString, Entry>> claimingRecords(const Registry& registry, const QString& id) {
  std::vector<std::pair<QString, Entry>> claims;
  // Goes through the whole map, since more than one record can name the same plugin.
  for (const auto& [key, record] : registry.records) {
    try {
      Entry entry = decodeRecord(record);
      if (entry.installed.manifest.id() == id) claims.emplace_back(key, std::move(entry));
    } catch (const PluginKitError&) {
      // Undecodable records claim nothing; they stay until repaired by hand.
    }
  }
  return claims;
}

// Returns a reference to the one stored function pointer, so assigning to the result changes the
// call for later users in the whole process.
RegistryStat& registryStat() {
  static RegistryStat call = statRegistry;
  return call;
}

}  // namespace nv::pluginstore
