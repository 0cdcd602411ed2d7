// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/InlineSpan.h"

#include <new>
#include <utility>

namespace nv::inlinescan {

using platform::Range;

Span::Span(Kind kind, Range range, Range first, Range second, std::initializer_list<Range> markers)
    : location_(range.location), length_(int32_t(range.length)), kind_(kind) {
  // Must come before the slots are set: a length of 2^32 + 5 is held in length_ as 5, and once
  // setWide has kept the real range, the setSlot calls below store at full width too.
  if (length_ != range.length) [[unlikely]]
    setWide(kRange, range);
  setSlot(slots_[kFirst], first);
  setSlot(slots_[kSecond], second);
  for (Range marker : markers) addMarker(marker);
}

Span::Span(const Span& other)
    : location_(other.location_),
      length_(other.length_),
      kind_(other.kind_),
      hasId_(other.hasId_),
      parsesContent_(other.parsesContent_),
      sharesId_(other.sharesId_),
      markerCount_(other.markerCount_),
      emphasisKind_(other.emphasisKind_),
      slots_(other.slots_) {
  if (sharesId_) {
    // Both spans now point at one string, so the id has to outlive every copy as well.
    sharedId_ = other.sharedId_;
  } else if (other.rare_) {
    rare_ = new Rare(*other.rare_);
  }
}

Span::Span(Span&& other) noexcept
    : location_(other.location_),
      length_(other.length_),
      kind_(other.kind_),
      hasId_(other.hasId_),
      parsesContent_(other.parsesContent_),
      sharesId_(other.sharesId_),
      markerCount_(other.markerCount_),
      emphasisKind_(other.emphasisKind_),
      slots_(other.slots_) {
  if (sharesId_) {
    sharedId_ = other.sharedId_;
  } else {
    // Takes over the box and leaves null behind, so the source's destructor frees nothing.
    rare_ = std::exchange(other.rare_, nullptr);
  }
  other.sharesId_ = false;
  other.rare_ = nullptr;
}

Span& Span::operator=(const Span& other) {
  // The copy is complete before the old value is destroyed, so a failed allocation leaves this
  // span as it was.
  if (this != &other) *this = Span(other);
  return *this;
}

Span& Span::operator=(Span&& other) noexcept {
  if (this != &other) {
    // Frees the old box before rebuilding in the same storage; the move constructor is noexcept,
    // so no destroyed span is left behind.
    this->~Span();
    new (this) Span(std::move(other));
  }
  return *this;
}

const QString& Span::extensionID() const {
  static const QString none;
  if (sharesId_) return *sharedId_;
  return rare_ ? rare_->extensionID : none;
}

void Span::addMarker(Range marker) {
  Q_ASSERT(markerCount_ < maxMarkers);
  setSlot(slots_[kMarkers + markerCount_++], marker);
}

void Span::setExtension(QString id, bool parsesContent) {
  rare().extensionID = std::move(id);
  parsesContent_ = parsesContent;
}

void Span::setSharedExtension(const QString& id, bool parsesContent) {
  // An existing box may hold the wide ranges, and the union has room for one pointer, so the id is
  // then copied into the box.
  if (sharesId_ || !rare_) {
    sharedId_ = &id;
    sharesId_ = true;
  } else {
    rare_->extensionID = id;
  }
  parsesContent_ = parsesContent;
}

Span::Rare& Span::rare() {
  if (sharesId_) {
    // Read before rare_ is written, since the two share storage.
    const QString* id = sharedId_;
    rare_ = new Rare{*id};
    sharesId_ = false;
  } else if (!rare_) {
    rare_ = new Rare();
  }
  return *rare_;
}

void Span::setWide(size_t index, Range inner) {
  if (!wide()) {
    Rare& box = rare();
    box.ranges[kRange] = Range(location_, length_);
    // Carries over the slots set so far, because at() reads only the box once wide is set.
    for (size_t k = 0; k < kSlots; ++k) box.ranges[k] = Range(location_ + slots_[k].offset, slots_[k].length);
    box.wide = true;
  }
  rare_->ranges[index] = inner;
}

}  // namespace nv::inlinescan
