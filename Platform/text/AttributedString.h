// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text with attributes: a QString and runs of attribute dictionaries that
// tile it. A value type; copies share their storage until one is written, so
// a copy can be handed to another thread.
//
// Offsets and lengths are QString indices. Readers take an index below the
// length; writers take a range inside the text and ignore (with a warning)
// one that is not.
#include <QFlags>
#include <QSharedDataPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "Platform/text/AttributeDict.h"
#include "Platform/text/Range.h"
#include "Platform/text/RunList.h"

namespace nv::platform {

class AttributedString {
 public:
  using Run = RunList::Run;

  enum class EnumerationOption {
    reverse = 0x1,                           // from the last run to the first
    longestEffectiveRangeNotRequired = 0x2,  // stored runs may be visited piecewise
  };
  Q_DECLARE_FLAGS(EnumerationOptions, EnumerationOption)

  // A run of one attribute's value: the value (null when absent) and its range.
  using AttributeVisitor = std::function<void(const QVariant* value, Range range, bool& stop)>;
  using AttributesVisitor = std::function<void(const AttributeDict& attributes, Range range, bool& stop)>;

  AttributedString();
  explicit AttributedString(QString text, AttributeDict attributes = {});
  AttributedString(const AttributedString&);
  AttributedString(AttributedString&&) noexcept;
  AttributedString& operator=(const AttributedString&);
  AttributedString& operator=(AttributedString&&) noexcept;
  ~AttributedString();

  const QString& string() const;
  qsizetype length() const;

  // Attributes at `index`; `effective` receives the stretch around it over
  // which they stay equal.
  AttributeDict attributesAt(qsizetype index, Range* effective = nullptr) const;
  // The same, the stretch clipped to `limit`.
  AttributeDict attributesAt(qsizetype index, Range* longestEffective, Range limit) const;
  // One attribute at `index` (an invalid QVariant when absent); `effective`
  // receives a stretch over which it stays equal.
  QVariant attribute(AttrKey key, qsizetype index, Range* effective = nullptr) const;
  // The longest stretch around `index` over which the value stays equal
  // (equal values, not just equal dictionaries), clipped to `limit`.
  QVariant attribute(AttrKey key, qsizetype index, Range* longestEffective, Range limit) const;
  // The value at `index` when it holds a T; nothing for another type.
  template <typename T>
  std::optional<T> attributeValue(AttrKey key, qsizetype index) const {
    return attributesAt(index).get<T>(key);
  }

  // Visits the maximal stretches of equal value of `key` inside `range`,
  // absent values included, until `stop` is set.
  void enumerateAttribute(AttrKey key, Range range, EnumerationOptions options, const AttributeVisitor& visit) const;
  // Visits the stretches of equal dictionaries inside `range`.
  void enumerateAttributes(Range range, EnumerationOptions options, const AttributesVisitor& visit) const;

  AttributedString substring(Range range) const;
  // The runs in order, each the longest stretch of its dictionary.
  std::vector<Run> runs() const;

  void setAttributes(const AttributeDict& attributes, Range range);
  void addAttribute(AttrKey key, const QVariant& value, Range range);
  void addAttributes(const AttributeDict& attributes, Range range);
  void removeAttribute(AttrKey key, Range range);
  // New characters take the attributes of the first replaced character; an
  // insertion takes those of the character before it, else of the one after.
  void replaceCharacters(Range range, const QString& text);
  void replaceCharacters(Range range, const AttributedString& text);
  void append(const AttributedString& text);
  void setAttributedString(const AttributedString& text) { *this = text; }

  friend bool operator==(const AttributedString& a, const AttributedString& b);

 private:
  struct Data;
  bool checkRange(Range range, const char* operation) const;
  template <typename Fn>
  void transform(Range range, Fn&& fn);

  QSharedDataPointer<Data> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AttributedString::EnumerationOptions)

}  // namespace nv::platform
