// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parse of one open document: its text, blocks and tokens and the
// registry fingerprint they were made under. Shared between threads under
// its own lock, held only to read or write the fields, never while parsing;
// readers always see blocks and tokens of one text.
#include <QString>
#include <mutex>
#include <optional>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "Platform/text/Range.h"

namespace nv {

class DocumentParseState {
 public:
  struct Snapshot {
    QString chars;
    // Blocks and tokens share one table: an edit replaces the blocks it
    // touches and shares everything else with the previous parse.
    BlockList blocks;
    MarkdownTokens tokens;
    bool valid = false;
    QString fingerprint;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };

  DocumentParseState() = default;
  DocumentParseState(const DocumentParseState&) = delete;
  DocumentParseState& operator=(const DocumentParseState&) = delete;

  // All fields, read together under the lock.
  Snapshot snapshot() const;
  // Replaces all fields together under the lock.
  void store(Snapshot snapshot);

  // Empties the parse and marks it invalid; the fingerprint stays.
  void invalidate();
  // Takes another state's parse (its lock, then this one's, never both at
  // once) and, when it is valid, seeds the shared block and token caches.
  void adopt(const DocumentParseState& other);

 private:
  mutable std::mutex lock_;
  Snapshot fields_;
};

}  // namespace nv
