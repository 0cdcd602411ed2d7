// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginWorkspaceSnapshot.h"

#include <QSet>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginMessageRules.h"
#include "MarkdownEngine/syntax/tree/MarkdownSourceReference.h"
#include "Platform/files/Paths.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

using Snapshot = PluginWorkspaceSnapshot;

// Each broken rule gives this same error; only exceeded counts have a code of their own, in
// validate.
void requireValid(bool rule) {
  if (!rule) throw PluginKitError(plugincode::invalidWorkspace, "Invalid workspace snapshot.");
}

QString canonicalForm(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

// The limit counts UTF-8 bytes, not QChars, so "é" in composed form counts as two. An empty target
// passes.
bool isBoundedTarget(const QString& target) {
  return platform::textutil::utf8Length(target) <= Snapshot::maxPathBytes && !target.contains(QChar(0));
}

JSONValue arrayOf(const auto& items) {
  std::vector<JSONValue> elements;
  elements.reserve(items.size());
  for (const auto& item : items) elements.push_back(item.toJSON());
  return JSONValue::array(std::move(elements));
}

}  // namespace

JSONValue Snapshot::File::toJSON() const {
  return JSONValue::object({{"path", JSONValue::string(path)}, {"kind", JSONValue::string(QString(rawValue(kind)))}});
}

Snapshot::File Snapshot::File::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"path", "kind"});
  File file;
  file.path = decoder.member(u"path").string();
  file.kind = decodeRawValue<Kind>(decoder.member(u"kind"));
  return file;
}

JSONValue Snapshot::Link::toJSON() const {
  JSONValue object = JSONValue::object({{"target", JSONValue::string(target)},
                                        {"kind", JSONValue::string(QString(rawValue(kind)))},
                                        {"status", JSONValue::string(QString(rawValue(status)))}});
  // An unresolved link leaves the member out instead of writing a null, matching the field list
  // that decode checks for its status.
  if (path) object.insert("path", JSONValue::string(*path));
  return object;
}

Snapshot::Link Snapshot::Link::decode(const JSONDecoder& decoder) {
  Link link;
  // The status is read before the field check because it decides which fields belong: four names
  // for a resolved link, three for the others.
  link.status = decodeRawValue<Status>(decoder.member(u"status"));
  const bool resolved = link.status == Status::resolved;
  checkJSONFields(decoder,
                  resolved ? QStringList{"target", "kind", "status", "path"} : QStringList{"target", "kind", "status"});
  link.target = decoder.member(u"target").string();
  link.kind = decodeRawValue<Kind>(decoder.member(u"kind"));
  if (resolved) link.path = decoder.member(u"path").string();
  return link;
}

// Only the kind is translated. The target passes on as written, and deciding where it leads is
// left to the link index.
Snapshot::Reference Snapshot::Reference::from(const MarkdownSourceReference& reference) {
  switch (reference.kind) {
    case MarkdownSourceReference::Kind::wiki:
      return {reference.target, Link::Kind::wiki};
    case MarkdownSourceReference::Kind::image:
      return {reference.target, Link::Kind::image};
    case MarkdownSourceReference::Kind::markdown:
      break;
  }
  return {reference.target, Link::Kind::markdown};
}

void Snapshot::validate() const {
  // Checked first, so the loops below run over a bounded number of entries.
  if (qsizetype(files.size()) > maxFiles || qsizetype(links.size()) > maxLinks) {
    throw PluginKitError(plugincode::workspaceLimit, "The workspace snapshot exceeds its limits.");
  }
  // Canonically equivalent paths are the same path.
  QSet<QString> paths;
  paths.reserve(qsizetype(files.size()));
  for (const File& file : files) {
    requireValid(isSnapshotPath(file.path));
    const QString canonical = canonicalForm(file.path);
    // A composed and a decomposed "é.md" count as duplicates and are refused. Case is not folded
    // here, so "A.md" and "a.md" may both be listed.
    requireValid(!paths.contains(canonical));
    paths.insert(canonical);
  }
  const QString documentPath = canonicalForm(document);
  // The captured document must itself be listed, and as a document; a snapshot without files
  // therefore fails.
  requireValid(std::any_of(files.begin(), files.end(), [&](const File& file) {
    return file.kind == File::Kind::document && canonicalForm(file.path) == documentPath;
  }));
  for (const Link& link : links) {
    // Applies whatever the status, since unresolved targets are part of the snapshot too.
    requireValid(isBoundedTarget(link.target));
    if (link.status == Link::Status::resolved) {
      // The path is tested for presence before it is dereferenced, and it must name a listed file
      // of either spelling, composed or decomposed.
      requireValid(link.path && paths.contains(canonicalForm(*link.path)));
    } else {
      requireValid(!link.path);
    }
  }
}

JSONValue Snapshot::toJSON() const {
  return JSONValue::object(
      {{"document", JSONValue::string(document)}, {"files", arrayOf(files)}, {"links", arrayOf(links)}});
}

// Reads the structure only. Limits, path rules and the ties between links and files are checked by
// validate, which this does not call.
Snapshot Snapshot::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"document", "files", "links"});
  Snapshot snapshot;
  snapshot.document = decoder.member(u"document").string();
  snapshot.files = decoder.member(u"files").decodeArray<File>();
  snapshot.links = decoder.member(u"links").decodeArray<Link>();
  return snapshot;
}

bool Snapshot::isSnapshotPath(QStringView path) {
  // The same rule as a path a plugin names in its messages.
  return isMessagePath(path);
}

// Works on the text of the two paths without touching the disk, so symbolic links are not followed
// and both URLs must use the same form of the root. With the root "/w/notes/", "/w/notes/a/b.md"
// gives "a/b.md".
std::optional<QString> Snapshot::rootRelativePath(const QUrl& url, const QUrl& root) {
  if (!url.isLocalFile() || !root.isLocalFile()) return std::nullopt;
  const QStringList components = url.toLocalFile().split(u'/', Qt::SkipEmptyParts);
  const QStringList rootComponents = root.toLocalFile().split(u'/', Qt::SkipEmptyParts);
  // Refuses the root itself as well as anything shorter, which also keeps the index below within
  // both lists.
  if (rootComponents.size() >= components.size()) return std::nullopt;
  for (qsizetype i = 0; i < rootComponents.size(); ++i) {
    if (canonicalForm(rootComponents[i]) != canonicalForm(components[i])) return std::nullopt;
  }
  // Cut from the URL's own components, so the result keeps their spelling even where the root
  // matched only in canonical form.
  return components.sliced(rootComponents.size()).join(u'/');
}

// Gives nothing for a URL that is not a local file or a path that cannot be resolved.
std::optional<QUrl> Snapshot::realPathURL(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const std::optional<QString> real = platform::paths::realPath(url.toLocalFile());
  if (!real) return std::nullopt;
  // The trailing slash marks a folder URL, and without it relative references would resolve
  // against the parent folder. It is put back when the real path lacks it; "/" already has one and
  // stays as it is.
  const bool folder = url.path().endsWith(u'/');
  return QUrl::fromLocalFile(folder && !real->endsWith(u'/') ? *real + u'/' : *real);
}

}  // namespace nv
