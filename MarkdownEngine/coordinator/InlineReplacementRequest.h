// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A completion chosen by the host: replace what the user typed of a wiki
// link or an image embed with a finished link in its stored form. Each
// request is applied at most once, recognised by its id.
#include <QString>
#include <QUuid>

#include "MarkdownEngine/coordinator/InlineSelectionState.h"

namespace nv {

struct InlineReplacementRequest {
  QUuid id;
  // The document the request is meant for.
  QString documentId;
  // What to replace: its displayRange in the editor's text.
  WikiLinkSelection selection;
  // The replacement as stored, e.g. "[[Plan|A1B2]]"; the editor inserts its shown form.
  QString storageFragment;
  // Names the undo step.
  bool isImageEmbedMode = false;
  friend bool operator==(const InlineReplacementRequest&, const InlineReplacementRequest&) = default;
};

}  // namespace nv
