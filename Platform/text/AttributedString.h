#pragma once
// Text with attributes: a QString and runs of attribute dictionaries that
// tile it. A value type; copies share their storage until written.
#include <QString>
#include <vector>

#include "Platform/text/AttributeDict.h"
#include "Platform/text/Range.h"

namespace nv::platform {

class AttributedString {
 public:
  struct Run {
    qsizetype length = 0;
    AttributeDict attributes;
    friend bool operator==(const Run&, const Run&) = default;
  };

  AttributedString() = default;
  explicit AttributedString(QString text, AttributeDict attributes = {});

  const QString& string() const { return text_; }
  qsizetype length() const { return text_.size(); }

  // Attributes at `index` (below the length); `effective` receives the run.
  AttributeDict attributesAt(qsizetype index, Range* effective = nullptr) const;
  QVariant attribute(AttrKey key, qsizetype index, Range* effective = nullptr) const;

  void setAttributes(const AttributeDict& attributes, Range range);
  void addAttribute(AttrKey key, const QVariant& value, Range range);
  void addAttributes(const AttributeDict& attributes, Range range);
  void removeAttribute(AttrKey key, Range range);

  const std::vector<Run>& runs() const { return runs_; }

  friend bool operator==(const AttributedString& a, const AttributedString& b);

 private:
  // Splits runs so that `offset` is a run boundary; returns the run index there.
  size_t splitAt(qsizetype offset);
  void coalesce();
  template <typename Fn>
  void transform(Range range, Fn&& fn);

  QString text_;
  std::vector<Run> runs_;
};

}  // namespace nv::platform
