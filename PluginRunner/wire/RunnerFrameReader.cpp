// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/wire/RunnerFrameReader.h"

#include <algorithm>

namespace nv::runner {

// Builds length-prefixed frames and takes them apart again from a stream that arrives in arbitrary
// pieces. next reads the four header bytes once they are all there, then moves what has arrived
// from pending_ to body_ and hands the frame out when body_ reaches length_. One append may hold
// several frames, so the caller repeats next until it answers needMore or a violation.
std::string runnerFrame(std::string_view message) {
  const auto n = static_cast<std::uint32_t>(message.size());
  std::string frame;
  frame.reserve(4 + message.size());
  for (const int shift : {24, 16, 8, 0}) frame += static_cast<char>((n >> shift) & 0xFF);
  frame.append(message);
  return frame;
}

RunnerFrameReader::Status RunnerFrameReader::next(std::string& frame) {
  if (violated_) return Status::violation;
  if (!headerRead_) {
    if (pending_.size() - offset_ < 4) return Status::needMore;
    length_ = 0;
    for (int i = 0; i < 4; ++i) length_ = length_ << 8 | static_cast<unsigned char>(pending_[offset_ + i]);
    offset_ += 4;
    // Refused before any body byte is taken. Without a usable length the start of the next frame
    // is unknown, so violated_ makes the failure permanent.
    if (length_ == 0 || length_ > maxRunnerFrameBytes) {
      violated_ = true;
      return Status::violation;
    }
    headerRead_ = true;
    body_.clear();
  }
  const std::size_t take = std::min<std::size_t>(length_ - body_.size(), pending_.size() - offset_);
  body_.append(pending_, offset_, take);
  offset_ += take;
  // Keep the buffer to what is still unread.
  if (offset_ == pending_.size()) {
    pending_.clear();
    offset_ = 0;
  } else if (offset_ > 65536) {
    // Waiting for more than 65536 read bytes avoids shifting the rest of the buffer after every
    // small frame.
    pending_.erase(0, offset_);
    offset_ = 0;
  }
  if (body_.size() < length_) return Status::needMore;
  headerRead_ = false;
  frame = std::move(body_);
  body_ = std::string();
  return Status::frame;
}

}  // namespace nv::runner
