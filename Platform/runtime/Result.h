// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A value or the error that stands in its place, for operations that fail as
// a matter of course (files, decoding) rather than by a broken contract.
#include <QtGlobal>
#include <utility>
#include <variant>

namespace nv::platform {

template <class T, class E>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    Q_ASSERT(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    Q_ASSERT(ok());
    return std::get<0>(std::move(state_));
  }
  const E& error() const {
    Q_ASSERT(!ok());
    return std::get<1>(state_);
  }

 private:
  std::variant<T, E> state_;
};

// Success without a value, or the error.
template <class E>
class Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const {
    Q_ASSERT(failed_);
    return error_;
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace nv::platform
