// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a plugin with workspace permission sees of the workspace: the path of
// the current document, every visible regular file below the root (documents
// and attachments, no contents), and where each outgoing reference of the
// document leads. Capture reads the disk within fixed bounds and never follows
// a symbolic link; validate checks a snapshot from anywhere; the JSON form is
// read strictly.
//
// Stand-ins on Linux: a hidden entry is one whose name begins with "."; there
// are no package folders; names are case-sensitive. The root and the document
// must be their own real paths.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/RawValues.h"

namespace nv {

struct MarkdownSourceReference;

struct PluginWorkspaceSnapshot {
  static constexpr qsizetype maxFiles = 4096;
  static constexpr qsizetype maxLinks = 512;
  static constexpr qsizetype maxPathBytes = 4096;  // UTF-8, of a path and of a link target

  struct File {
    enum class Kind { document, attachment };

    QString path;  // root-relative
    Kind kind = Kind::document;

    JSONValue toJSON() const;
    static File decode(const JSONDecoder& decoder);
    friend bool operator==(const File&, const File&) = default;
  };

  struct Link {
    enum class Kind { markdown, wiki, image };
    enum class Status { resolved, missing, outsideWorkspace, unsupported };

    QString target;
    Kind kind = Kind::markdown;
    Status status = Status::unsupported;
    std::optional<QString> path;  // exactly when resolved

    JSONValue toJSON() const;
    static Link decode(const JSONDecoder& decoder);
    friend bool operator==(const Link&, const Link&) = default;
  };

  // One outgoing reference of the document as collected from its text.
  struct Reference {
    QString target;
    Link::Kind kind = Link::Kind::markdown;

    static Reference from(const MarkdownSourceReference& reference);
    friend bool operator==(const Reference&, const Reference&) = default;
  };

  class LinkIndex;

  QString document;
  std::vector<File> files;  // in the scalar order of their NFC paths
  std::vector<Link> links;  // one per reference, in order

  // Lists `root` (a folder) around `document` (a Markdown file below it) and
  // resolves `references`. Throws "workspace-limit" or
  // "workspace-unavailable", or CancellationError once `stop` is requested
  // (checked on entry, before each entry walked and each reference).
  static PluginWorkspaceSnapshot capture(const QUrl& root, const QUrl& document,
                                         const std::vector<Reference>& references, std::stop_token stop = {});

  // Throws "workspace-limit" or "invalid-workspace".
  void validate() const;

  JSONValue toJSON() const;
  static PluginWorkspaceSnapshot decode(const JSONDecoder& decoder);

  // Not empty, at most maxPathBytes, no NUL, and every piece between "/"
  // non-empty and not beginning with ".".
  static bool isSnapshotPath(QStringView path);
  // The components of `url` after those of `root`, joined with "/", when
  // `root`'s are a strict beginning of them.
  static std::optional<QString> rootRelativePath(const QUrl& url, const QUrl& root);
  // realpath(3) of the URL's path, a folder URL (trailing "/") exactly when
  // `url` is one.
  static std::optional<QUrl> realPathURL(const QUrl& url);

  friend bool operator==(const PluginWorkspaceSnapshot&, const PluginWorkspaceSnapshot&) = default;
};

template <>
struct RawValues<PluginWorkspaceSnapshot::File::Kind> {
  using K = PluginWorkspaceSnapshot::File::Kind;
  static constexpr std::pair<K, QLatin1StringView> cases[] = {
      {K::document, QLatin1StringView("document")},
      {K::attachment, QLatin1StringView("attachment")},
  };
};

template <>
struct RawValues<PluginWorkspaceSnapshot::Link::Kind> {
  using K = PluginWorkspaceSnapshot::Link::Kind;
  static constexpr std::pair<K, QLatin1StringView> cases[] = {
      {K::markdown, QLatin1StringView("markdown")},
      {K::wiki, QLatin1StringView("wiki")},
      {K::image, QLatin1StringView("image")},
  };
};

template <>
struct RawValues<PluginWorkspaceSnapshot::Link::Status> {
  using S = PluginWorkspaceSnapshot::Link::Status;
  static constexpr std::pair<S, QLatin1StringView> cases[] = {
      {S::resolved, QLatin1StringView("resolved")},
      {S::missing, QLatin1StringView("missing")},
      {S::outsideWorkspace, QLatin1StringView("outsideWorkspace")},
      {S::unsupported, QLatin1StringView("unsupported")},
  };
};

}  // namespace nv
