// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/PiecewiseInlineParse.h"

#include <QHash>
#include <QString>
#include <list>
#include <optional>
#include <unordered_map>

#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "Platform/runtime/LockedValue.h"
#include "Platform/text/TextPieces.h"

namespace nv::InlineParser {

namespace {

using platform::Range;

// Inline parsing for long text, built around a least-recently-used store of parsed pieces that the
// whole process shares. parsePiecewise hands short text straight to parse; longer text is cut by
// inlinePieces, and each wanted piece goes through parsedPiece, which answers from the store or
// parses and keeps the result. Kept nodes are placed as if the piece began at 0, so the same text
// can be reused anywhere in a document by shifting a copy. The key pairs the piece's hash and
// length with the registry's fingerprint, so a changed registry never meets nodes parsed under
// another.
struct PieceKey {
  QString fingerprint;
  qsizetype length = 0;
  size_t hash = 0;
  friend bool operator==(const PieceKey&, const PieceKey&) = default;
};

struct PieceKeyHash {
  // The length takes no part in the hash, only in equality.
  size_t operator()(const PieceKey& key) const { return key.hash ^ qHash(key.fingerprint); }
};

struct KeptPiece {
  PieceKey key;
  // The full text, compared on a hit because two texts can share hash and length.
  QString text;
  std::vector<InlineNode> nodes;  // at 0
  size_t markupNodes = 0;
};

// The pieces parsed last, most recently used first; past the bound the
// least recently used go.
struct PieceStore {
  // 16,777,216 UTF-16 units of piece text; the nodes are not counted.
  static constexpr qsizetype unitBound = qsizetype(16) << 20;
  std::list<KeptPiece> order;
  // List iterators survive splices and the removal of other entries, so these stay valid as the
  // order changes.
  std::unordered_map<PieceKey, std::list<KeptPiece>::iterator, PieceKeyHash> byKey;
  qsizetype units = 0;
};

platform::LockedValue<PieceStore>& pieceStore() {
  static platform::LockedValue<PieceStore> store;
  return store;
}

// The nodes of one piece at `offset`, parsed or kept.
std::vector<InlineNode> parsedPiece(QStringView piece, const ExtensionRegistry& registry, const QString& fingerprint,
                                    qsizetype offset, size_t& markupNodes) {
  PieceKey key{fingerprint, piece.size(), qHash(piece)};
  std::optional<std::vector<InlineNode>> kept = pieceStore().write([&](PieceStore& store) {
    std::optional<std::vector<InlineNode>> found;
    const auto hit = store.byKey.find(key);
    // An equal key with different text counts as a miss; the new piece then replaces the old one
    // below.
    if (hit == store.byKey.end() || QStringView(hit->second->text) != piece) return found;
    store.order.splice(store.order.begin(), store.order, hit->second);
    markupNodes += hit->second->markupNodes;
    found = shifted(hit->second->nodes, offset);
    return found;
  });
  if (kept) return std::move(*kept);

  size_t markup = 0;
  // Parsed outside the lock, so other threads are not held up. Two threads may parse the same
  // piece; the later one replaces the entry.
  std::vector<InlineNode> nodes = parse(piece, registry, 0, markup);
  markupNodes += markup;
  // Must come before the nodes are moved into the store.
  std::vector<InlineNode> placed = shifted(nodes, offset);
  pieceStore().write([&](PieceStore& store) {
    if (const auto hit = store.byKey.find(key); hit != store.byKey.end()) {
      store.units -= hit->second->text.size();
      store.order.erase(hit->second);
      store.byKey.erase(hit);
    }
    store.order.push_front(KeptPiece{key, piece.toString(), std::move(nodes), markup});
    store.byKey.emplace(std::move(key), store.order.begin());
    store.units += piece.size();
    // The newest piece stays even if it alone exceeds the bound.
    while (store.units > PieceStore::unitBound && store.order.size() > 1) {
      store.units -= store.order.back().text.size();
      // The key lives in the list entry, so the map entry goes first.
      store.byKey.erase(store.order.back().key);
      store.order.pop_back();
    }
  });
  return placed;
}

}  // namespace

std::vector<Range> inlinePieces(QStringView text) {
  const qsizetype n = text.size();
  std::vector<Range> pieces;
  if (n <= piecewiseFrom) {
    pieces.push_back(Range(0, n));
    return pieces;
  }
  platform::cutTextPieces(text, 0, n, piecewiseLength, pieces);
  return pieces;
}

std::vector<InlineNode> parsePiecewise(QStringView text, const ExtensionRegistry& registry, qsizetype offset,
                                       size_t& markupNodes, const std::vector<Range>* within) {
  markupNodes = 0;
  if (text.size() <= piecewiseFrom) return parse(text, registry, offset, markupNodes);
  const QString fingerprint = registry.fingerprint();
  std::vector<InlineNode> nodes;
  bool first = true;
  for (const Range piece : inlinePieces(text)) {
    // An empty range, such as a caret, also meets a piece it only touches: at 8192 it wants both
    // the piece ending there and the one starting there.
    const bool wanted = !within || first || std::any_of(within->begin(), within->end(), [&](Range r) {
      return r.intersects(piece) || (r.length == 0 && piece.location <= r.location && r.location <= piece.end());
    });
    first = false;
    if (!wanted) {
      // Skipped pieces add nothing to `markupNodes`.
      nodes.push_back(InlineNode::text(piece.shifted(offset)));
      continue;
    }
    std::vector<InlineNode> parsed = parsedPiece(text.sliced(piece.location, piece.length), registry, fingerprint,
                                                 offset + piece.location, markupNodes);
    nodes.insert(nodes.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  }
  return nodes;
}

}  // namespace nv::InlineParser
