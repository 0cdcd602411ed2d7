// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets the tokens and the syntax tree of one text share the inline parse of
// the block texts both parse whole (paragraphs, quotes, extension blocks'
// contents). While a SharedInlineParse for a text lives on a thread, the
// tokenizer keeps the nodes of each such parse of that text on that thread,
// keyed by the parsed piece, its place and the registry's fingerprint, and a
// tree built on that thread takes them instead of parsing the same piece
// again. For callers that build both for one text: what is kept is held
// until taken or until the scope ends. The scope holds the text (a shared
// copy), so the kept pieces stay readable; parses of other texts are not
// kept. Only the outermost scope on a thread is active.
//
// The nodes are made where the tree wants them (at the piece's place in the
// text), so they are handed over as they are; the tokens, relative to their
// block, are moved back.
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"

namespace nv {

class SharedInlineParse {
 public:
  explicit SharedInlineParse(const QString& text);
  ~SharedInlineParse();
  SharedInlineParse(const SharedInlineParse&) = delete;
  SharedInlineParse& operator=(const SharedInlineParse&) = delete;

  // The active scope of this thread, if any.
  static SharedInlineParse* current();

  // Where the block being tokenized starts in its text: the tokenizer
  // parses its inline content there, as the tree does.
  qsizetype blockLocation() const { return blockLocation_; }
  void setBlockLocation(qsizetype location) { blockLocation_ = location; }

  // Keeps `nodes`, the parse of `text` at `location` under `registry`,
  // when `text` lies in the scope's text. Nodes kept under another registry
  // are let go.
  void keep(QStringView text, qsizetype location, const ExtensionRegistry& registry, std::vector<InlineNode>&& nodes);
  // The kept parse of exactly `text` at `location` under an equal registry,
  // no longer kept; none when there is none.
  std::optional<std::vector<InlineNode>> take(QStringView text, qsizetype location, const ExtensionRegistry& registry);

  // How many parses are kept.
  qsizetype keptCount() const { return keptCount_; }

 private:
  struct Kept {
    qsizetype location = 0;
    QStringView piece;  // inside text_
    std::vector<InlineNode> nodes;
    bool taken = false;
  };

  // By location, ascending: a parse depends only on the text, where it
  // starts and the registry, so a later parse at the same place replaces an
  // earlier one. The tokenizer keeps and the tree takes in text order, so
  // entries are appended and found near where the last search ended, which
  // keeps both walks linear and in memory order however long the text.
  std::vector<Kept> kept_;
  size_t lastTaken_ = 0;
  qsizetype keptCount_ = 0;
  QString text_;
  QString fingerprint_;
  qsizetype blockLocation_ = 0;
  bool active_ = false;
};

}  // namespace nv
