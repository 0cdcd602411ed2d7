#pragma once
// Thrown by long work that checks a stop token when the caller asked it to
// stop.
#include <exception>

namespace nv {

struct CancellationError : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace nv
