// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/RunnerUuid.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace nv::runner {
namespace {

// Turns UUID text into 16 bytes and back, and draws new UUIDs at random. Both directions follow
// the 8-4-4-4-12 layout, but `parse` finds the hyphens by character position (8, 13, 18, 23) while
// `text` places them by byte index (4, 6, 8, 10). A character that is no hex digit gives -1 here,
// on which `parse` returns nothing.
int runnerHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isUuidHyphenAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::optional<RunnerUuid> RunnerUuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  RunnerUuid uuid;
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    if (isUuidHyphenAt(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = runnerHexValue(text[i]);
    if (value < 0) return std::nullopt;
    // Two digits share a byte, the high one first: "A3" ORs in 0xA0, then 0x03, which relies on
    // the bytes starting at zero.
    uuid.bytes[nibble / 2] |= static_cast<std::uint8_t>(nibble % 2 ? value : value << 4);
    ++nibble;
  }
  return uuid;
}

RunnerUuid RunnerUuid::random() {
  RunnerUuid uuid;
  std::size_t filled = 0;
  while (filled < uuid.bytes.size()) {
    // getrandom may deliver fewer bytes than asked, so each pass goes on behind those already
    // filled.
    const ssize_t got = getrandom(uuid.bytes.data() + filled, uuid.bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("RunnerUuid: getrandom failed");
    }
    filled += static_cast<std::size_t>(got);
  }
  // These masks set version 4 and the variant bits: 0xFF becomes 0x4F in byte 6 and 0xBF in byte
  // 8.
  uuid.bytes[6] = (uuid.bytes[6] & 0x0F) | 0x40;
  uuid.bytes[8] = (uuid.bytes[8] & 0x3F) | 0x80;
  return uuid;
}

std::string RunnerUuid::text() const {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace nv::runner
