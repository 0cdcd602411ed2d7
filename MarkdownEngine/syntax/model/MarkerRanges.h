// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marker ranges of one token or inline node, in text order: a list with
// room for four ranges in place (every construct has at most four markers),
// so that making, copying and freeing a token or node takes nothing from the
// heap. In place, a range is kept as two 32-bit numbers, which halves the
// list (a long line's tokens are mostly their markers); a list longer than
// four, or with a range past 2^31 units (or "not found"), goes to the heap at
// full width. Reads like a std::vector of ranges read by value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

class MarkerRanges {
 public:
  using value_type = platform::Range;
  using size_type = size_t;

  // Reads the ranges by value: in place they are not kept as ranges.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = platform::Range;
    using difference_type = std::ptrdiff_t;
    using reference = platform::Range;
    using pointer = void;

    const_iterator() = default;
    const_iterator(const MarkerRanges* list, size_t index) : list_(list), index_(index) {}
    platform::Range operator*() const { return (*list_)[index_]; }
    platform::Range operator[](difference_type n) const { return (*list_)[size_t(difference_type(index_) + n)]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --index_;
      return before;
    }
    const_iterator& operator+=(difference_type n) {
      index_ = size_t(difference_type(index_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return difference_type(a.index_) - difference_type(b.index_);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.index_ == b.index_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.index_ <=> b.index_; }

   private:
    const MarkerRanges* list_ = nullptr;
    size_t index_ = 0;
  };
  using iterator = const_iterator;

  MarkerRanges() noexcept {}
  MarkerRanges(std::initializer_list<platform::Range> ranges) { assign(ranges.begin(), ranges.size()); }
  // Implicit: callers hand over marker lists as vectors.
  MarkerRanges(const std::vector<platform::Range>& ranges) { assign(ranges.data(), ranges.size()); }
  MarkerRanges(const platform::Range* ranges, size_t count) { assign(ranges, count); }
  MarkerRanges(const MarkerRanges& other) { copy(other); }
  MarkerRanges(MarkerRanges&& other) noexcept { take(other); }
  MarkerRanges& operator=(const MarkerRanges& other) {
    if (this != &other) {
      release();
      copy(other);
    }
    return *this;
  }
  MarkerRanges& operator=(MarkerRanges&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~MarkerRanges() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }
  platform::Range operator[](size_t i) const { return onHeap() ? heap_[i] : wide(narrow_[i]); }
  platform::Range front() const { return (*this)[0]; }
  platform::Range back() const { return (*this)[size_ - 1]; }

  void push_back(platform::Range range) {
    if (!onHeap() && (size_ == inlineCapacity || !fits(range))) toHeap(std::max<size_t>(size_ + 1, 2 * inlineCapacity));
    if (onHeap()) {
      if (size_ == capacity_) grow(size_t(capacity_) * 2);
      heap_[size_++] = range;
    } else {
      narrow_[size_++] = narrow(range);
    }
  }
  void reserve(size_t count) {
    if (count <= capacity_) return;
    if (onHeap())
      grow(count);
    else
      toHeap(count);
  }
  void clear() { size_ = 0; }
  // Every range moved by `delta`.
  void shift(qsizetype delta) {
    if (onHeap()) {
      for (uint32_t k = 0; k < size_; ++k) heap_[k] = heap_[k].shifted(delta);
      return;
    }
    for (uint32_t k = 0; k < size_; ++k) {
      if (!fits(wide(narrow_[k]).shifted(delta))) {
        toHeap(inlineCapacity);
        return shift(delta);
      }
    }
    for (uint32_t k = 0; k < size_; ++k) narrow_[k] = narrow(wide(narrow_[k]).shifted(delta));
  }
  void swap(MarkerRanges& other) noexcept {
    MarkerRanges taken(std::move(other));
    other = std::move(*this);
    *this = std::move(taken);
  }

  std::vector<platform::Range> toVector() const { return std::vector<platform::Range>(begin(), end()); }

  friend bool operator==(const MarkerRanges& a, const MarkerRanges& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const MarkerRanges& a, const std::vector<platform::Range>& b) {
    return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static constexpr uint32_t inlineCapacity = 4;
  // A range in place: its location in the low 32 bits, its length in the
  // high ones. One word, so that a list is written and copied in words.
  using Narrow = uint64_t;
  static Narrow narrow(platform::Range range) {
    return uint64_t(uint32_t(int32_t(range.location))) | uint64_t(uint32_t(int32_t(range.length))) << 32;
  }
  static platform::Range wide(Narrow narrow) {
    return platform::Range(int32_t(uint32_t(narrow)), int32_t(uint32_t(narrow >> 32)));
  }

  static bool fits(platform::Range range) {
    constexpr qsizetype low = std::numeric_limits<int32_t>::min();
    constexpr qsizetype high = std::numeric_limits<int32_t>::max();
    return range.location >= low && range.location <= high && range.length >= low && range.length <= high;
  }
  bool onHeap() const { return capacity_ > inlineCapacity; }

  // Into an empty list.
  void assign(const platform::Range* ranges, size_t count) {
    bool inPlace = count <= inlineCapacity;
    for (size_t k = 0; inPlace && k < count; ++k) inPlace = fits(ranges[k]);
    if (!inPlace) {
      grow(std::max<size_t>(count, 2 * inlineCapacity));
      std::copy(ranges, ranges + count, heap_);
    } else {
      for (size_t k = 0; k < count; ++k) narrow_[k] = narrow(ranges[k]);
    }
    size_ = uint32_t(count);
  }
  // Into an empty list.
  void copy(const MarkerRanges& other) {
    if (other.onHeap()) return assign(other.heap_, other.size_);
    copyInPlace(other);
  }
  // The whole list in place, unused slots too: a copy of fixed size, made
  // in a few moves of words rather than a call.
  void copyInPlace(const MarkerRanges& other) {
    std::memcpy(static_cast<void*>(narrow_), other.narrow_, sizeof narrow_);
    size_ = other.size_;
    capacity_ = other.capacity_;
  }
  // Takes `other`'s ranges and leaves it empty; this list holds nothing.
  void take(MarkerRanges& other) noexcept {
    copyInPlace(other);
    other.capacity_ = inlineCapacity;
    other.size_ = 0;
  }
  void release() {
    if (onHeap()) delete[] heap_;
    capacity_ = inlineCapacity;
    size_ = 0;
  }
  // The ranges in place moved to the heap at full width.
  void toHeap(size_t count) {
    auto* ranges = new platform::Range[std::max<size_t>(count, inlineCapacity + 1)];
    for (uint32_t k = 0; k < size_; ++k) ranges[k] = wide(narrow_[k]);
    heap_ = ranges;
    capacity_ = uint32_t(std::max<size_t>(count, inlineCapacity + 1));
  }
  // On the heap only.
  void grow(size_t count) {
    auto* ranges = new platform::Range[count];
    if (onHeap()) {
      std::copy(heap_, heap_ + size_, ranges);
      delete[] heap_;
    }
    heap_ = ranges;
    capacity_ = uint32_t(count);
  }

  union {
    Narrow narrow_[inlineCapacity] = {};
    platform::Range* heap_;
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = inlineCapacity;
};

}  // namespace nv
