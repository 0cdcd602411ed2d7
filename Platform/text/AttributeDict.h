// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An immutable map from attribute key to value, shared between copies.
// Values are QVariants; a reader that asks for a type the value does not
// hold gets nothing. Two dictionaries are equal when they hold the same keys
// with equal values (shared objects compare by identity).
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/text/AttrKey.h"

namespace nv::platform {

// An attribute value: a QFont, Color, ParagraphStyle, number, bool, QString,
// QUrl, QRectF, PictureRef, TextAttachmentRef, or a shared object held as a
// std::shared_ptr<const T> (equal only to itself). Values compare with their
// type's operator==; a type without one never equals another value.
using AttrValue = QVariant;

class AttributeDict {
 public:
  using Entry = std::pair<AttrKey, QVariant>;

  AttributeDict() = default;
  AttributeDict(std::initializer_list<Entry> entries);

  bool isEmpty() const { return !entries_ || entries_->empty(); }
  qsizetype size() const { return entries_ ? qsizetype(entries_->size()) : 0; }
  bool contains(AttrKey key) const { return find(key) != nullptr; }
  // The value for `key`, or an invalid QVariant.
  QVariant value(AttrKey key) const;
  const QVariant* find(AttrKey key) const;

  template <typename T>
  std::optional<T> get(AttrKey key) const {
    const QVariant* v = find(key);
    if (!v || v->metaType() != QMetaType::fromType<T>()) return std::nullopt;
    return v->value<T>();
  }

  AttributeDict with(AttrKey key, QVariant value) const;
  AttributeDict without(AttrKey key) const;
  // This dictionary with every entry of `other` set over it.
  AttributeDict merged(const AttributeDict& other) const;

  // Entries in key order.
  const Entry* begin() const { return entries_ ? entries_->data() : nullptr; }
  const Entry* end() const { return entries_ ? entries_->data() + entries_->size() : nullptr; }

  bool sharesStorageWith(const AttributeDict& other) const { return entries_ == other.entries_; }
  friend bool operator==(const AttributeDict& a, const AttributeDict& b);

 private:
  explicit AttributeDict(std::vector<Entry> sorted);
  std::shared_ptr<const std::vector<Entry>> entries_;
};

}  // namespace nv::platform
