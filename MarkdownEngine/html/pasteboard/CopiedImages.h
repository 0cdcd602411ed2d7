// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The image files of one copy: each reference the renderer hands out is
// resolved through the host's image provider and loaded once; later uses
// of the reference share the loaded bytes. Size limits bound what one copy
// holds, first come first served. Lives for one copy; not thread-safe.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include "MarkdownEngine/services/EditorServices.h"

namespace nv {

// A loaded file: its absolute path and its content.
struct CopiedFile {
  QString path;
  QByteArray data;
  friend bool operator==(const CopiedFile&, const CopiedFile&) = default;
};

class CopiedImages {
 public:
  // The largest image file, inclusive.
  static constexpr qint64 kMaxImageBytes = 20 * 1024 * 1024;
  // The largest total of loaded image files per copy, inclusive.
  static constexpr qint64 kMaxTotalBytes = 60 * 1024 * 1024;

  explicit CopiedImages(std::shared_ptr<EmbeddedImageProvider> provider) : provider_(std::move(provider)) {}
  CopiedImages(const CopiedImages&) = delete;
  CopiedImages& operator=(const CopiedImages&) = delete;

  // The file path of `reference`, loading the file on its first use. Nothing
  // when the provider knows no file, the file is no image by its extension,
  // no regular file, over the limits, or unreadable; a failed reference is
  // asked for again next time.
  std::optional<QString> fileURL(const QString& reference);
  // The loaded bytes of `path`, or nothing.
  std::optional<QByteArray> data(const QString& path) const;

  // Sum of the sizes of all files loaded so far.
  qint64 total() const { return total_; }

 private:
  std::shared_ptr<EmbeddedImageProvider> provider_;
  QHash<QString, QString> files_;     // reference → path
  QHash<QString, QByteArray> bytes_;  // path → content
  qint64 total_ = 0;
};

// The absolute "file:" URL of a local path.
QString fileURLString(const QString& path);

}  // namespace nv
