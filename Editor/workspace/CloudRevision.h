// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One record of the revision store: a saved text with its ancestry, stored
// as a compact JSON object in the slot folder of its document.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace nv {

struct CloudRevision {
  QUuid slot;  // the record file's name
  QUuid id;    // fresh for every record written
  QUuid writer;
  QList<QUuid> ancestors;  // no duplicates, in no particular order
  QString path;            // the document's path below the root
  double modified = 0;     // seconds since 2001-01-01 00:00:00 UTC
  QByteArray data;

  // The JSON bytes: keys in the order above, UUIDs upper-case, "data" in
  // padded Base64, "modified" as the shortest text that reads back the same.
  QByteArray encoded() const;
  // Any key order, unknown keys ignored; all seven keys required. Nothing
  // for bytes that are not such a record.
  static std::optional<CloudRevision> decode(const QByteArray& json);

  // The current moment in the unit of `modified`.
  static double now();

  bool operator==(const CloudRevision&) const = default;
};

}  // namespace nv
