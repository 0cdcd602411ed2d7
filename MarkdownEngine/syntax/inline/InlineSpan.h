// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A piece of text claimed by one pass of the inline parser, before the
// pieces are assembled into nodes. The payload slots mean what the
// corresponding InlineNode case's payloads mean.
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "MarkdownEngine/syntax/model/EmphasisKind.h"
#include "Platform/text/Range.h"

namespace nv::inlinescan {

class Span {
 public:
  enum class Kind : uint8_t { code, emphasis, link, image, wikiLink, imageEmbed, inlineLatex, escape, ext };
  static constexpr size_t maxMarkers = 4;

  Span(Kind kind, platform::Range range, platform::Range first = {}, platform::Range second = {},
       std::initializer_list<platform::Range> markers = {});
  // A pair of emphasis markers and what lies between them.
  static Span emphasis(EmphasisKind kind, platform::Range open, platform::Range close) {
    Span span(Kind::emphasis, platform::Range::fromBounds(open.location, close.end()));
    span.emphasisKind_ = uint8_t(kind);
    span.markerCount_ = 2;
    span.setSlot(span.slots_[kFirst], {});
    span.setSlot(span.slots_[kSecond], {});
    span.setSlot(span.slots_[kMarkers], open);
    span.setSlot(span.slots_[kMarkers + 1], close);
    return span;
  }

  Span(const Span& other);
  Span(Span&& other) noexcept;
  Span& operator=(const Span& other);
  Span& operator=(Span&& other) noexcept;
  ~Span() {
    if (!sharesId_) delete rare_;
  }

  Kind kind() const { return kind_; }
  platform::Range range() const {
    return wide() ? rare_->ranges[kRange] : platform::Range(location_, qsizetype(length_));
  }
  // code/inlineLatex content, link textRange, image alt, wikiLink name,
  // imageEmbed target, escape character, ext contentRange.
  platform::Range first() const { return at(kFirst); }
  // link/image url, escape marker, wikiLink id.
  platform::Range second() const { return at(kSecond); }
  // Emphasis: open and close. Others: their node's markers, in order.
  int markerCount() const { return markerCount_; }
  platform::Range marker(int k) const { return at(kMarkers + size_t(k)); }
  EmphasisKind emphasisKind() const { return EmphasisKind(emphasisKind_); }
  // wikiLink: whether `second` is its id ("[[name|id]]").
  bool hasId() const { return hasId_; }
  // ext: whether its content is parsed as inline text.
  bool parsesContent() const { return parsesContent_; }
  // ext: the extension's or directive's id.
  const QString& extensionID() const;

  void setId(platform::Range id) {
    setSlot(slots_[kSecond], id);
    hasId_ = true;
  }
  void addMarker(platform::Range marker);
  void setExtension(QString id, bool parsesContent);
  // The same for an id that outlives the span (a registry's entry's), which
  // is then not copied: a line can hold hundreds of thousands of such spans.
  void setSharedExtension(const QString& id, bool parsesContent);

 private:
  // A range inside the span, from where the span starts.
  struct Slot {
    int32_t offset = 0;
    int32_t length = 0;
  };
  static constexpr size_t kFirst = 0;
  static constexpr size_t kSecond = 1;
  static constexpr size_t kMarkers = 2;
  static constexpr size_t kSlots = kMarkers + maxMarkers;
  static constexpr size_t kRange = kSlots;
  // What few spans carry: an extension's id; past 2^31 units, every range
  // at full width (the span's own last).
  struct Rare {
    QString extensionID;
    bool wide = false;
    std::array<platform::Range, kSlots + 1> ranges{};
  };

  bool wide() const { return !sharesId_ && rare_ && rare_->wide; }
  platform::Range at(size_t slot) const {
    if (wide()) [[unlikely]]
      return rare_->ranges[slot];
    return platform::Range(location_ + slots_[slot].offset, slots_[slot].length);
  }
  // Stores `inner` in `slot`, or, when it does not fit 32 bits, every range
  // at full width from then on.
  void setSlot(Slot& slot, platform::Range inner) {
    const qsizetype offset = inner.location - location_;
    if (wide() || offset != int32_t(offset) || inner.length != int32_t(inner.length)) [[unlikely]] {
      setWide(size_t(&slot - slots_.data()), inner);
      return;
    }
    slot = Slot{int32_t(offset), int32_t(inner.length)};
  }
  // Keeps every range at full width from now on, `inner` at `index`.
  [[gnu::noinline]] void setWide(size_t index, platform::Range inner);
  Rare& rare();

  // 72 bytes: a long line of emphasis makes hundreds of thousands of
  // spans, each written, ordered and read once per parse, so the ranges
  // inside a span are kept from its start in 32 bits and the rare payloads
  // live out of line.
  qsizetype location_ = 0;
  int32_t length_ = 0;
  Kind kind_;
  bool hasId_ : 1 = false;
  bool parsesContent_ : 1 = false;
  bool sharesId_ : 1 = false;  // sharedId_ is set instead of rare_
  uint8_t markerCount_ = 0;
  uint8_t emphasisKind_ = 0;  // an EmphasisKind
  std::array<Slot, kSlots> slots_{};
  union {
    Rare* rare_ = nullptr;  // owned
    const QString* sharedId_;
  };
};

}  // namespace nv::inlinescan
