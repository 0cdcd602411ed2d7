// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outgoing references of a document: link and image destinations, wiki
// link names and image embed names, found exactly where the editor styles
// them (never in code, math or escapes).
#include <QHashFunctions>
#include <QString>
#include <stop_token>
#include <vector>

#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {

struct MarkdownSourceReference {
  enum class Kind { markdown, wiki, image };

  QString target;  // verbatim from the document
  Kind kind = Kind::markdown;

  // At most `limit` references in document order. Throws CancellationError
  // when `stop` is requested, on entry or before any token.
  static std::vector<MarkdownSourceReference> collect(const QString& text,
                                                      const std::vector<MarkdownExtensionRef>& extensions, qint64 limit,
                                                      std::stop_token stop = {});

  friend bool operator==(const MarkdownSourceReference&, const MarkdownSourceReference&) = default;
};

inline size_t qHash(MarkdownSourceReference::Kind kind, size_t seed = 0) { return ::qHash(int(kind), seed); }

}  // namespace nv
