// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/FormulaMetricsRecord.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace nv {

namespace {

// Turns a formula's three measures into property list bytes and back through libplist. The root
// node is held by a PlistPtr in both directions, so each early return frees the whole tree.
// Decoding reads the entries through number(), which accepts several node types, and then checks
// the values, so a damaged record gives none instead of an unusable size.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// A number of the list as a double: reals, integers and Booleans.
std::optional<double> number(plist_t node) {
  // A key the dictionary lacks arrives here as null.
  if (!node) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return value;
    }
    case PLIST_UINT: {
      // The list's integers are signed 64-bit.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // A stored −1 is read as 2^64 − 1, and the cast through int64_t brings back −1.
      return double(int64_t(value));
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value ? 1.0 : 0.0;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

QByteArray FormulaMetrics::encoded() const {
  const PlistPtr root(plist_new_dict());
  plist_dict_set_item(root.get(), "w", plist_new_real(width));
  plist_dict_set_item(root.get(), "h", plist_new_real(height));
  plist_dict_set_item(root.get(), "b", plist_new_real(baselineOffset));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &bytes, &length);
  if (!bytes) return {};
  QByteArray result(bytes, qsizetype(length));
  // The buffer belongs to libplist and is released by its own function, after QByteArray has
  // copied it.
  plist_to_bin_free(bytes);
  return result;
}

std::optional<FormulaMetrics> FormulaMetrics::decode(QByteArrayView bytes) {
  // The upper bound keeps the cast to uint32_t below from cutting the length short.
  if (bytes.size() < 8 || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), uint32_t(bytes.size()), &parsed);
  const PlistPtr root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  // The items still belong to the root, so they are not freed on their own.
  const std::optional<double> w = number(plist_dict_get_item(root.get(), "w"));
  const std::optional<double> h = number(plist_dict_get_item(root.get(), "h"));
  const std::optional<double> b = number(plist_dict_get_item(root.get(), "b"));
  if (!w || !h || !b) return std::nullopt;
  if (!std::isfinite(*w) || !std::isfinite(*h) || !std::isfinite(*b)) return std::nullopt;
  // The baseline offset has no such bound: zero and negative values are accepted.
  if (!(*w > 0) || !(*h > 0)) return std::nullopt;
  return FormulaMetrics{*w, *h, *b};
}

}  // namespace nv
