// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reply of the runner protocol: called exactly once. A second call is a
// programming error and stops the process with a message, so tests catch it.
// Move-only; the function may run on any thread.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace nv::runner {

template <class... Arguments>
class OnceReply {
 public:
  OnceReply() = default;
  explicit OnceReply(std::function<void(Arguments...)> function) : function_(std::move(function)) {}
  OnceReply(OnceReply&& other) noexcept
      : function_(std::move(other.function_)), called_(std::exchange(other.called_, true)) {}
  OnceReply& operator=(OnceReply&& other) noexcept {
    function_ = std::move(other.function_);
    called_ = std::exchange(other.called_, true);
    return *this;
  }
  OnceReply(const OnceReply&) = delete;
  OnceReply& operator=(const OnceReply&) = delete;

  void operator()(Arguments... arguments) {
    if (called_) {
      std::fputs("norvel-plugin-runner: a reply was called twice\n", stderr);
      std::abort();
    }
    called_ = true;
    std::function<void(Arguments...)> function = std::move(function_);
    if (function) function(std::move(arguments)...);
  }

 private:
  std::function<void(Arguments...)> function_;
  bool called_ = false;
};

}  // namespace nv::runner
