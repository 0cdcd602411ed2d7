// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WikiLinks.h"

#include <QRegularExpression>
#include <QUrl>
#include <vector>

#include "Editor/documents/LocalDocumentLink.h"
#include "Editor/documents/MarkdownFile.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/text/TextFolding.h"
#include "Platform/text/TextUtil.h"

namespace nv::WikiLinks {

// Finds the document a wiki link names, and the lines that link to a given document. Both
// directions compare folded keys: target cuts a link's inner text down to its name, and nameKey
// folds that name and the files' own names alike. Resolver chooses among files that share a name,
// keeping the keys of one file list for all the links it resolves. To find backlinks, each
// searched document is read from disk and split into lines, and a link counts only when Resolver
// leads it to the wanted document.
QString nameKey(QStringView text) {
  return platform::textutil::folded(text, platform::textutil::Folding::caseDiacriticsAndWidth);
}

namespace {

using WorkspaceSearch::Hit;

// The extra 1 takes the dot: "notes/a.md" gives "notes/a".
QString withoutExtension(const QString& path) {
  const QString extension = Workspace::pathExtension(path);
  return extension.isEmpty() ? path : path.chopped(extension.size() + 1);
}

// The path less its last component ("/" for a top-level item).
QString parentPath(const QString& path) {
  // "/x/a.md" gives "/x", "/a.md" gives "/" and a bare "a.md" gives the empty string.
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? path.left(slash + 1) : path.left(slash);
}

// "[[inner]]" on one line, not an image embed ("![[").
const QRegularExpression& linkPattern() {
  static const QRegularExpression pattern = [] {
    // Capture 1 is the inner text. It needs at least one character and holds no "]", so "[[]]" is
    // no link.
    QRegularExpression compiled(QStringLiteral(R"((?<!!)\[\[([^\]\r\n]+)\]\])"));
    compiled.optimize();  // compiled here, once, not by the first match of some thread
    return compiled;
  }();
  return pattern;
}

// Resolution over one list of files, whose name keys are folded once, on
// first need, however many links are resolved.
class Resolver {
 public:
  explicit Resolver(const QList<WorkspaceFile>& files) : files_(files) {}

  // `key` must already have been through nameKey, since it is compared for plain equality with
  // folded keys.
  std::optional<WorkspaceFile> resolve(const QString& key, const std::optional<QString>& from) {
    if (key.isEmpty()) return std::nullopt;
    const std::vector<Keys>& keys = fileKeys();
    // A slash asks for the whole relative path, with no fallback to the file name: "a/plan" does
    // not find "x/a/Plan.md".
    if (key.contains(u'/')) {
      for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].path == key) return files_[qsizetype(i)];
      }
      return std::nullopt;
    }
    std::vector<qsizetype> candidates;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].name == key) candidates.push_back(qsizetype(i));
    }
    if (candidates.empty()) return std::nullopt;
    if (candidates.size() == 1) return files_[candidates.front()];
    if (from) {
      // Only the linking path is made canonical here; the files' urls are compared as they stand.
      const QString folder = parentPath(platform::paths::canonical(*from));
      for (const qsizetype i : candidates) {
        if (parentPath(files_[i].url) == folder) return files_[i];
      }
    }
    // Lengths count graphemes, not UTF-16 units. "b/n.md" (6) wins over "long/n.md" (9), and the
    // strict comparison below lets the earlier file win a tie.
    qsizetype best = candidates.front();
    qsizetype bestLength = platform::textutil::graphemeCount(files_[best].relativePath);
    for (const qsizetype i : candidates) {
      const qsizetype length = platform::textutil::graphemeCount(files_[i].relativePath);
      if (length < bestLength) {
        best = i;
        bestLength = length;
      }
    }
    return files_[best];
  }

 private:
  struct Keys {
    QString name;  // of the file name without extension
    QString path;  // of the relative path without extension
  };

  // Entry i belongs to files_[i]. The keys are filled in without a lock, so one Resolver must not
  // be shared between threads.
  const std::vector<Keys>& fileKeys() {
    if (!keys_) {
      keys_.emplace();
      keys_->reserve(size_t(files_.size()));
      for (const WorkspaceFile& file : files_)
        keys_->push_back({nameKey(file.name()), nameKey(withoutExtension(file.relativePath))});
    }
    return *keys_;
  }

  // Held by reference: the list must outlive the resolver and stay unchanged, or the indexes into
  // the keys no longer fit.
  const QList<WorkspaceFile>& files_;
  // Unset until first needed, which an empty vector could not tell apart from an empty file list.
  std::optional<std::vector<Keys>> keys_;
};

// The document links are looked for towards, with its two name keys.
struct LinkedDocument {
  explicit LinkedDocument(const WorkspaceFile& file)
      : file(file), fileNameKey(nameKey(file.name())), pathKey(nameKey(withoutExtension(file.relativePath))) {}

  // A reference too: the file passed in must outlive this object.
  const WorkspaceFile& file;
  QString fileNameKey;
  QString pathKey;
};

// The first link of `line` that leads to `to`, checked by name before it is
// resolved, as a hit with its preview.
std::optional<Hit> lineHit(QStringView line, qsizetype lineNumber, const LinkedDocument& to, Resolver& resolver,
                           const QString& from) {
  // Spares the copy and the pattern match for lines that cannot hold a link.
  if (!line.contains(QLatin1String("[["))) return std::nullopt;
  const QString text = line.toString();
  QRegularExpressionMatchIterator matches = linkPattern().globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    const QString key = nameKey(target(match.captured(1)).name);
    // A link may be written as the bare name or as the relative path, so either key lets it
    // through to the costlier resolution.
    if (key != to.fileNameKey && key != to.pathKey) continue;
    const auto resolved = resolver.resolve(key, from);
    // An equal name may still lead elsewhere: with a/Plan.md and b/Plan.md, "[[Plan]]" written in
    // folder a means the first. Such a link is passed over and the rest of the line is still
    // tried.
    if (!resolved || resolved->url != to.file.url) continue;
    return WorkspaceSearch::previewHit(lineNumber, line,
                                       platform::Range(match.capturedStart(), match.capturedLength()));
  }
  return std::nullopt;
}

// Calls `visit` with each line (terminator left out) and its number from 0,
// until it answers false.
template <typename Visit>
void forEachLine(QStringView text, Visit visit) {
  // Empty text gives no line, and a final terminator adds none: "a\nb\n" visits 0 "a" and 1 "b".
  qsizetype start = 0;
  for (qsizetype number = 0; start < text.size(); ++number) {
    qsizetype end = start;
    while (end < text.size() && !platform::textutil::isLineTerminator(text[end].unicode())) ++end;
    if (!visit(number, text.sliced(start, end - start))) return;
    start = end + platform::textutil::lineBreakLength(text, end);
  }
}

// The text of a regular file (links followed) that is UTF-8; a FIFO or a
// device named like a document is never opened for reading.
std::optional<QString> documentText(const QString& path) {
  const auto bytes = platform::readWholeFile(path, true);
  if (!bytes) return std::nullopt;
  auto text = MarkdownFile::decode(bytes.value());
  if (!text) return std::nullopt;
  return std::move(text.value());
}

}  // namespace

Target target(const QString& innerText) {
  QStringView part = QStringView(innerText);
  // The bar is cut before the "#" is looked for, so a "#" in the shown text starts no heading:
  // "Plan#Goals|see #2" gives the name "Plan" and the heading "Goals".
  if (const qsizetype bar = part.indexOf(u'|'); bar >= 0) part = part.first(bar);
  Target result;
  if (const qsizetype hash = part.indexOf(u'#'); hash >= 0) {
    const QStringView heading = platform::textutil::trimmedTabsAndSpaceSeparators(part.sliced(hash + 1));
    // "Plan#" and "Plan# " have no heading rather than an empty one.
    if (!heading.isEmpty()) result.heading = heading.toString();
    part = part.first(hash);
  }
  const QString name = platform::textutil::trimmedTabsAndSpaceSeparators(part).toString();
  const QString extension = Workspace::pathExtension(name);
  const bool isDocumentExtension = Workspace::documentExtensions().contains(extension.toLower());
  // Other endings belong to the name: "Plan.MD" becomes "Plan", but "v1.2" stays whole.
  result.name = isDocumentExtension ? name.chopped(extension.size() + 1) : name;
  return result;
}

std::optional<WorkspaceFile> resolve(const QString& innerText, const QList<WorkspaceFile>& files,
                                     const std::optional<QString>& from) {
  // Folds the names of the whole list for this one link; callers with many links share a Resolver
  // instead, as backlinks does.
  Resolver resolver(files);
  return resolver.resolve(nameKey(target(innerText).name), from);
}

// "a/Plan.md" adds "plan" and "a/plan", so links of either form are found by one look-up.
QSet<QString> names(const QList<WorkspaceFile>& files) {
  QSet<QString> keys;
  for (const WorkspaceFile& file : files) {
    keys.insert(nameKey(file.name()));
    keys.insert(nameKey(withoutExtension(file.relativePath)));
  }
  return keys;
}

bool exists(const QString& innerText, const QSet<QString>& names) {
  const QString key = nameKey(target(innerText).name);
  // A link such as "[[#Goals]]" has an empty name and counts as naming no document.
  return !key.isEmpty() && names.contains(key);
}

bool exists(const QString& innerText, const WikiNameSet& names) {
  const QString key = nameKey(target(innerText).name);
  return !key.isEmpty() && names.contains(key);
}

QList<WorkspaceSearch::FileResult> backlinks(const WorkspaceFile& to, const QList<WorkspaceFile>& files,
                                             const std::function<bool()>& isCancelled) {
  return backlinks(to, files, files, isCancelled);
}

QList<WorkspaceSearch::FileResult> backlinks(const WorkspaceFile& to, const QList<WorkspaceFile>& files,
                                             const QList<WorkspaceFile>& searched,
                                             const std::function<bool()>& isCancelled) {
  QList<WorkspaceSearch::FileResult> results;
  const LinkedDocument linked(to);
  // Made over all of `files`, not only the searched ones: a namesake that is not searched can
  // still be the one a link means.
  Resolver resolver(files);
  for (const WorkspaceFile& file : searched) {
    // A document's links to itself are no backlinks.
    if (file.url == to.url) continue;
    if (isCancelled && isCancelled()) return results;
    const auto text = documentText(file.url);
    if (!text || !text->contains(QLatin1String("[["))) continue;
    QList<Hit> hits;
    forEachLine(*text, [&](qsizetype number, QStringView line) {
      if (auto hit = lineHit(line, number, linked, resolver, file.url)) hits.append(std::move(*hit));
      // Goes on to the last line; each line adds at most one hit.
      return true;
    });
    if (!hits.isEmpty()) results.append({file, std::move(hits)});
  }
  return results;
}

bool isCurrentBacklink(const Hit& hit, const WorkspaceFile& from, const WorkspaceFile& to,
                       const QList<WorkspaceFile>& files) {
  const QUrl own = QUrl::fromLocalFile(from.url);
  // Refused before reading unless existingDocument answers the very same url.
  if (LocalDocumentLink::existingDocument(own) != own) return false;
  const auto text = documentText(from.url);
  if (!text) return false;
  bool current = false;
  forEachLine(*text, [&](qsizetype number, QStringView line) {
    // Only the line with the hit's number is tested, then the walk stops. When the text has become
    // shorter, no line is tested and the answer stays false.
    if (number < hit.line) return true;
    const LinkedDocument linked(to);
    Resolver resolver(files);
    // A line without a link to `to` gives no hit, which equals no hit, so a removed link answers
    // false.
    current = lineHit(line, number, linked, resolver, from.url) == hit;
    return false;
  });
  return current;
}

}  // namespace nv::WikiLinks
