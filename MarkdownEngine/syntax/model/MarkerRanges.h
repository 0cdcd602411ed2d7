// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marker ranges of one token or inline node, in text order: a list with
// room for four ranges in place (every construct has at most four markers),
// so that making, copying and freeing a token or node takes nothing from the
// heap. Longer lists go to the heap. Reads like a std::vector.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

class MarkerRanges {
 public:
  using value_type = platform::Range;
  using size_type = size_t;
  using iterator = platform::Range*;
  using const_iterator = const platform::Range*;
  using reference = platform::Range&;
  using const_reference = const platform::Range&;

  MarkerRanges() noexcept {}
  MarkerRanges(std::initializer_list<platform::Range> ranges) { assign(ranges.begin(), ranges.size()); }
  // Implicit: callers hand over marker lists as vectors.
  MarkerRanges(const std::vector<platform::Range>& ranges) { assign(ranges.data(), ranges.size()); }
  MarkerRanges(const platform::Range* ranges, size_t count) { assign(ranges, count); }
  MarkerRanges(const MarkerRanges& other) { assign(other.data(), other.size_); }
  MarkerRanges(MarkerRanges&& other) noexcept { take(other); }
  MarkerRanges& operator=(const MarkerRanges& other) {
    if (this != &other) {
      clear();
      assign(other.data(), other.size_);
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

  platform::Range* data() { return onHeap() ? heap_ : inline_; }
  const platform::Range* data() const { return onHeap() ? heap_ : inline_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  platform::Range& operator[](size_t i) { return data()[i]; }
  const platform::Range& operator[](size_t i) const { return data()[i]; }
  platform::Range& front() { return data()[0]; }
  const platform::Range& front() const { return data()[0]; }
  platform::Range& back() { return data()[size_ - 1]; }
  const platform::Range& back() const { return data()[size_ - 1]; }

  void push_back(platform::Range range) {
    if (size_ == capacity_) grow(size_t(capacity_) * 2);
    data()[size_++] = range;
  }
  void reserve(size_t count) {
    if (count > capacity_) grow(count);
  }
  void clear() { size_ = 0; }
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

  bool onHeap() const { return capacity_ > inlineCapacity; }

  // Into an empty list.
  void assign(const platform::Range* ranges, size_t count) {
    reserve(count);
    std::copy(ranges, ranges + count, data());
    size_ = uint32_t(count);
  }
  // Takes `other`'s ranges and leaves it empty; this list holds nothing.
  void take(MarkerRanges& other) noexcept {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.onHeap()) {
      heap_ = other.heap_;
      other.capacity_ = inlineCapacity;
    } else {
      std::copy(other.inline_, other.inline_ + other.size_, inline_);
    }
    other.size_ = 0;
  }
  void release() {
    if (onHeap()) delete[] heap_;
    capacity_ = inlineCapacity;
    size_ = 0;
  }
  void grow(size_t count) {
    auto* ranges = new platform::Range[count];
    std::copy(begin(), end(), ranges);
    if (onHeap()) delete[] heap_;
    heap_ = ranges;
    capacity_ = uint32_t(count);
  }

  union {
    platform::Range inline_[inlineCapacity];
    platform::Range* heap_;
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = inlineCapacity;
};

}  // namespace nv
