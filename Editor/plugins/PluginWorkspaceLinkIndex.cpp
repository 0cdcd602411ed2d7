// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginWorkspaceLinkIndex.h"

#include "Editor/plugins/URIReference.h"
#include "Editor/workspace/WikiLinks.h"
#include "Platform/files/Paths.h"
#include "Platform/text/PercentEncoding.h"
#include "Platform/text/TextFolding.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

using Index = PluginWorkspaceSnapshot::LinkIndex;
using Status = PluginWorkspaceSnapshot::Link::Status;
using Kind = PluginWorkspaceSnapshot::Link::Kind;

// Besides the ASCII letters and digits, what stays as written when a link
// destination is percent-encoded: the rest of RFC 3986's unreserved and
// reserved characters, and "%".
constexpr QStringView keptLinkCharacters = u"-._~:/?#[]@!$&'()*+,;=%";

Index::Resolution unsupported() { return {Status::unsupported, std::nullopt}; }

QString composedForm(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

// The folding wiki-link names are compared under.
QString nameKey(const QString& name) {
  return platform::textutil::folded(name, platform::textutil::Folding::caseDiacriticsAndWidth);
}

// A high surrogate directly followed by a low one is skipped as a pair; any other surrogate has no
// UTF-8 form and could not be percent-encoded. D83D DE00 passes, while DE00 D83D fails at its
// first unit.
bool hasLoneSurrogate(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (text[i].isSurrogate()) {
      return true;
    }
  }
  return false;
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b". Leading and trailing slashes are lost,
// and callers must test for them beforehand.
QStringList pieces(const QString& path) { return path.split(u'/', Qt::SkipEmptyParts); }

}  // namespace

Index::LinkIndex(const QString& realRoot, const QString& standardRoot, QString document, bool caseSensitive,
                 const QSet<QString>& skipped, const std::vector<File>& files)
    : absoluteRoots_{pieces(realRoot), pieces(standardRoot)},
      document_(std::move(document)),
      caseSensitive_(caseSensitive) {
  const QString sourceRoot = platform::paths::resolvingSymlinks(realRoot);
  const auto urlOf = [&](const QString& path) {
    // A root of "/" already ends in a slash and must not get a second one.
    return sourceRoot.endsWith(u'/') ? sourceRoot + path : sourceRoot + u'/' + path;
  };
  // Reads the member, because the parameter of nearly the same name has been moved from.
  sourceURL_ = urlOf(document_);
  excluded_.reserve(skipped.size());
  for (const QString& path : skipped) excluded_.insert(pathKey(path));
  for (const File& file : files) {
    // One key can hold several files: with case ignored, "A.md" and "a.md" share a key, and walk
    // chooses between them.
    paths_[pathKey(file.path)].push_back(file);
    // Other kinds stay out of the wiki tables, so only path links and images can reach them.
    if (file.kind != File::Kind::document) continue;
    const WorkspaceFile workspaceFile(urlOf(file.path), file.path);
    // "notes/Plan.md" is filed here under the folded "Plan" and in the next table under the folded
    // "notes/Plan".
    wikiNames_[nameKey(workspaceFile.name())].append(workspaceFile);
    wikiPaths_[nameKey(platform::paths::deletingExtension(file.path))].append(workspaceFile);
  }
}

// Composed again after folding, because case folding can give text that is no longer composed.
// With case ignored, "Ä.md" and its decomposed spelling both become "ä.md".
QString Index::pathKey(const QString& path) const {
  const QString canonical = composedForm(path);
  return caseSensitive_ ? canonical : composedForm(canonical.toCaseFolded());
}

// The link carries the target as it was written; trimming and decoding serve the lookup only.
PluginWorkspaceSnapshot::Link Index::resolve(const Reference& reference) const {
  const Resolution resolution =
      reference.kind == Kind::wiki ? resolveWiki(reference.target) : resolvePath(reference.target, reference.kind);
  return {reference.target, reference.kind, resolution.status, resolution.path};
}

Index::Resolution Index::resolveWiki(const QString& target) const {
  const WikiLinks::Target parts = WikiLinks::target(target);
  if (parts.name.isEmpty()) {
    // A heading of the current document, or nothing at all.
    if (parts.heading) return {Status::resolved, document_};
    return unsupported();
  }
  // A slash in the name selects the table keyed by path. The hash only narrows the candidates, and
  // WikiLinks::resolve picks among them with the source document's path; an unknown key gives it
  // an empty list.
  const auto& candidates = parts.name.contains(u'/') ? wikiPaths_ : wikiNames_;
  const std::optional<WorkspaceFile> found =
      WikiLinks::resolve(target, candidates.value(nameKey(parts.name)), sourceURL_);
  if (!found) return {Status::missing, std::nullopt};
  return {Status::resolved, found->relativePath};
}

Index::Resolution Index::resolvePath(const QString& target, Kind kind) const {
  QStringView text = platform::textutil::trimmedWhitespaceAndNewlines(target);
  if (text.size() >= 2 && text.startsWith(u'<') && text.endsWith(u'>')) text = text.sliced(1, text.size() - 2);
  if (text.isEmpty() || text.startsWith(u"//") || hasLoneSurrogate(text)) return unsupported();

  // Spaces and non-ASCII letters are escaped so that the text can parse as a URI. As "%" is kept,
  // "my file.md" and "my%20file.md" both parse as the latter.
  const std::optional<URIReference> uri = URIReference::parse(platform::percent::encoded(text, keptLinkCharacters));
  if (!uri) return unsupported();
  const bool isFile = uri->scheme && uri->scheme->compare(u"file", Qt::CaseInsensitive) == 0;
  if (uri->scheme && !isFile) return unsupported();
  if (uri->host && !uri->host->isEmpty()) {
    // File URIs may name the local machine (RFC 8089).
    const std::optional<QString> host = platform::percent::decoded(*uri->host);
    if (!host || host->toLower() != u"localhost") return unsupported();
  }
  // Decoded only after parsing, so an escaped separator stays part of the name: "a%23b.md" means
  // the file "a#b.md", not an anchor.
  const std::optional<QString> path = platform::percent::decoded(uri->path);
  if (!path) return unsupported();  // escapes that are not UTF-8

  if (path->isEmpty()) {
    // "#anchor" names a place in the current document; images have none.
    if (!isFile && uri->fragment && kind == Kind::markdown) return {Status::resolved, document_};
    return unsupported();
  }
  // The split below would drop a trailing slash, and "a.md/" would then pass for the file "a.md".
  if (path->endsWith(u'/') || path->contains(QChar(0))) return unsupported();

  const QStringList linkPieces = pieces(*path);
  if (path->startsWith(u'/')) {
    // Compared piece by piece, so "/w/notes2/a.md" is not under "/w/notes". Under that root,
    // "/w/notes/x/a.md" leaves "x" and "a.md" to walk from the top.
    for (const QStringList& root : absoluteRoots_) {
      if (linkPieces.size() < root.size()) continue;
      bool under = true;
      for (qsizetype i = 0; i < root.size() && under; ++i) under = pathKey(root[i]) == pathKey(linkPieces[i]);
      if (under) return walk({}, linkPieces.sliced(root.size()));
    }
    return {Status::outsideWorkspace, std::nullopt};
  }
  if (isFile || path->startsWith(u'~')) return unsupported();
  // In the document "a/b/c.md" the walk starts from "a" and "b", so "../d.md" leads to "a/d.md".
  QStringList folder = pieces(document_);
  if (!folder.isEmpty()) folder.removeLast();
  return walk(std::move(folder), linkPieces);
}

Index::Resolution Index::walk(QStringList stack, const QStringList& linkPieces) const {
  for (const QString& piece : linkPieces) {
    // "." and ".." must be handled first, as the test for a leading dot further down would refuse
    // them.
    if (piece == u".") continue;
    if (piece == u"..") {
      // Climbing above the root ends the walk at once, even if later pieces would lead back in.
      if (stack.isEmpty()) return {Status::outsideWorkspace, std::nullopt};
      stack.removeLast();
      continue;
    }
    stack.append(piece);
    // Through a skipped entry, even when a later ".." leads back out of it.
    if (piece.startsWith(u'.') || excluded_.contains(pathKey(stack.join(u'/')))) return unsupported();
  }
  const QString joined = stack.join(u'/');
  const auto found = paths_.constFind(pathKey(joined));
  if (found == paths_.cend()) return {Status::missing, std::nullopt};
  const QString canonical = composedForm(joined);
  // An exact spelling, apart from normalisation, wins over one that differs in case.
  for (const File& file : *found) {
    if (composedForm(file.path) == canonical) return {Status::resolved, file.path};
  }
  // The same file under another case, when names ignore case.
  if (found->size() == 1) return {Status::resolved, found->front().path};
  // Several files match only by case and none exactly, so there is no single answer: "ab.md"
  // beside "Ab.md" and "aB.md" is missing.
  return {Status::missing, std::nullopt};
}

}  // namespace nv
