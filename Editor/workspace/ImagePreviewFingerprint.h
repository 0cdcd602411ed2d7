// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The identity of an image file on disk, from one stat of its canonical
// path: a change of content, size, date or permissions, or a replacement by
// another file, makes a different fingerprint. Fields that cannot be read
// are absent; an absent field equals only an absent one.
#include <QString>
#include <QUrl>
#include <optional>

namespace nv {

struct ImagePreviewFingerprint {
  QString path;
  std::optional<quint64> size;
  std::optional<qint64> modifiedNs;
  std::optional<quint64> fileSystem;  // the device
  std::optional<quint64> inode;
  std::optional<quint16> permissions;  // mode & 07777

  // Never fails: a file that cannot be read has only its path.
  static ImagePreviewFingerprint of(const QUrl& url);
  bool operator==(const ImagePreviewFingerprint&) const = default;
};

}  // namespace nv
