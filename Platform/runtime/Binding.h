// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A two-way binding to a value the host owns: reading gives its current
// value, writing hands the host a new one.
#include <functional>
#include <utility>

namespace nv {

template <typename T>
struct Binding {
  std::function<T()> get;
  std::function<void(const T&)> set;

  T operator()() const { return get(); }
  void operator()(const T& value) const { set(value); }
  // A binding to a variable the caller keeps alive.
  static Binding to(T& variable) {
    return {[&variable] { return variable; }, [&variable](const T& value) { variable = value; }};
  }
};

}  // namespace nv
