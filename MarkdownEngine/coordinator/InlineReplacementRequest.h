#pragma once
// What the host's completion list asks the editor to insert in place of the
// wiki link or image embed being typed.
#include <QString>
#include <QUuid>

#include "Platform/text/Range.h"

namespace nv {

// A wiki link or image embed being typed: where it is in the shown and the
// stored text, and what stands for it in the preview.
struct WikiLinkSelection {
  platform::Range displayRange;
  platform::Range storageRange;
  QString placeholder;
  friend bool operator==(const WikiLinkSelection&, const WikiLinkSelection&) = default;
};

// Applied at most once: the coordinator remembers the last id applied.
struct InlineReplacementRequest {
  QUuid id;
  QString documentId;
  WikiLinkSelection selection;
  // The replacement in stored form (a wiki link may carry "|identifier").
  QString storageFragment;
  bool isImageEmbedMode = false;
  friend bool operator==(const InlineReplacementRequest&, const InlineReplacementRequest&) = default;
};

}  // namespace nv
