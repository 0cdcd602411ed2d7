#include "Platform/text/AttributedString.h"

#include <algorithm>

namespace nv::platform {

AttributedString::AttributedString(QString text, AttributeDict attributes) : text_(std::move(text)) {
  if (!text_.isEmpty()) runs_.push_back({text_.size(), std::move(attributes)});
}

AttributeDict AttributedString::attributesAt(qsizetype index, Range* effective) const {
  qsizetype start = 0;
  for (const Run& run : runs_) {
    if (index < start + run.length) {
      if (effective) *effective = Range(start, run.length);
      return run.attributes;
    }
    start += run.length;
  }
  if (effective) *effective = Range(text_.size(), 0);
  return {};
}

QVariant AttributedString::attribute(AttrKey key, qsizetype index, Range* effective) const {
  return attributesAt(index, effective).value(key);
}

size_t AttributedString::splitAt(qsizetype offset) {
  qsizetype start = 0;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (offset == start) return i;
    if (offset < start + runs_[i].length) {
      Run tail{start + runs_[i].length - offset, runs_[i].attributes};
      runs_[i].length = offset - start;
      runs_.insert(runs_.begin() + qsizetype(i) + 1, tail);
      return i + 1;
    }
    start += runs_[i].length;
  }
  return runs_.size();
}

void AttributedString::coalesce() {
  std::vector<Run> merged;
  merged.reserve(runs_.size());
  for (Run& run : runs_) {
    if (run.length == 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes) {
      merged.back().length += run.length;
    } else {
      merged.push_back(std::move(run));
    }
  }
  runs_ = std::move(merged);
}

template <typename Fn>
void AttributedString::transform(Range range, Fn&& fn) {
  const qsizetype start = std::clamp<qsizetype>(range.location, 0, text_.size());
  const qsizetype end = std::clamp<qsizetype>(range.end(), start, text_.size());
  if (start == end) return;
  const size_t first = splitAt(start);
  const size_t last = splitAt(end);
  for (size_t i = first; i < last; ++i) runs_[i].attributes = fn(runs_[i].attributes);
  coalesce();
}

void AttributedString::setAttributes(const AttributeDict& attributes, Range range) {
  transform(range, [&](const AttributeDict&) { return attributes; });
}

void AttributedString::addAttribute(AttrKey key, const QVariant& value, Range range) {
  transform(range, [&](const AttributeDict& d) { return d.with(key, value); });
}

void AttributedString::addAttributes(const AttributeDict& attributes, Range range) {
  transform(range, [&](const AttributeDict& d) { return d.merged(attributes); });
}

void AttributedString::removeAttribute(AttrKey key, Range range) {
  transform(range, [&](const AttributeDict& d) { return d.without(key); });
}

bool operator==(const AttributedString& a, const AttributedString& b) {
  return a.text_ == b.text_ && a.runs_ == b.runs_;
}

}  // namespace nv::platform
