// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runner protocol's frames: a 4-byte big-endian length N, 1 <= N <=
// 8388608, then N bytes of one message. The reader takes bytes as they come
// and hands back whole frames; it holds only what has arrived, never what a
// length merely announces. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nv::runner {

inline constexpr std::uint32_t maxRunnerFrameBytes = 8388608;

// The frame around `message`; its size must be within the limits.
std::string runnerFrame(std::string_view message);

class RunnerFrameReader {
 public:
  enum class Status { needMore, frame, violation };

  void append(std::string_view bytes) { pending_.append(bytes); }
  // The next whole frame into `frame`; a violation stays.
  Status next(std::string& frame);
  // Whether bytes of an unfinished frame are held: end of file now cuts it.
  bool midFrame() const { return headerRead_ || offset_ < pending_.size(); }

 private:
  std::string pending_;
  std::size_t offset_ = 0;
  bool headerRead_ = false;
  bool violated_ = false;
  std::uint32_t length_ = 0;
  std::string body_;
};

}  // namespace nv::runner
