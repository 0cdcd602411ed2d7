// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the revision store knows of one document: the text it stands for, the
// diverging versions to offer, and the record the next save builds on.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "Editor/workspace/CloudRevision.h"

namespace nv {

struct CloudDocumentVersion {
  // A head revision's id in upper-case UUID form, or, for the document
  // file's own bytes, the lower-case hexadecimal SHA-256 of those bytes.
  QString id;
  QByteArray data;
  std::optional<double> modified;  // seconds since 2001; none for the file's bytes

  bool operator==(const CloudDocumentVersion&) const = default;
};

struct CloudDocumentSnapshot {
  QByteArray data;
  QList<CloudDocumentVersion> versions;  // newest first; empty, or two and more
  bool isPrimary = true;                 // `data` is what the document file holds
  QString path;                          // the document's path below the root
  std::optional<CloudRevision> revision;

  bool operator==(const CloudDocumentSnapshot&) const = default;
};

}  // namespace nv
