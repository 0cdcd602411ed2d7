// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The versions of a synced document that disagree, as the versions view
// was asked to show them: a copy taken at that moment, under an id of its
// own so that every request opens a view of its own.
#include <QList>
#include <QString>
#include <QUuid>

#include "Editor/workspace/CloudDocumentSnapshot.h"

namespace nv {

struct CloudConflict {
  QUuid id;
  QString url;                           // the document's file
  QList<CloudDocumentVersion> versions;  // two or more

  bool operator==(const CloudConflict&) const = default;
};

}  // namespace nv
