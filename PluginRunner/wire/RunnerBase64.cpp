// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/wire/RunnerBase64.h"

#include <array>

namespace nv::runner {
namespace {

// Converts bytes to padded Base64 and back. encodeBase64 packs three bytes into a 24-bit number
// and cuts it into four 6-bit indexes into this alphabet; decodeBase64 reverses that through
// base64Value and refuses text the encoder could not have produced.
constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Both write into a buffer sized once: a note of a mebibyte is four million
// characters, each appended on its own otherwise.
std::string encodeBase64(std::string_view bytes) {
  // Filling with '=' supplies the padding in advance, so the tail below writes only data
  // characters. Four bytes give (4 + 2) / 3 * 4 = 8 characters.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* to = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    *to++ = base64Alphabet[v >> 18];
    *to++ = base64Alphabet[(v >> 12) & 63];
    *to++ = base64Alphabet[(v >> 6) & 63];
    *to++ = base64Alphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
  if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
  *to++ = base64Alphabet[v >> 18];
  *to++ = base64Alphabet[(v >> 12) & 63];
  if (rest == 2) *to = base64Alphabet[(v >> 6) & 63];
  return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  char* to = out.data();
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may be padded, and a third-place '=' counts only if the fourth is one
    // too. Any other '=' reaches base64Value and is refused there.
    const std::size_t padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    std::array<int, 4> v{};
    for (std::size_t k = 0; k < 4 - padding; ++k) {
      v[k] = base64Value(text[i + k]);
      if (v[k] < 0) return std::nullopt;
    }
    const unsigned bits = v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3];
    *to++ = static_cast<char>(bits >> 16);
    if (padding == 2) {
      // One byte remains, so the low 16 bits must be zero: QQ== gives 0x410000 and passes, QR==
      // gives 0x411000 and fails.
      if (bits & 0xFFFF) return std::nullopt;  // set bits past the data
    } else {
      *to++ = static_cast<char>((bits >> 8) & 0xFF);
      if (padding == 1) {
        if (bits & 0xFF) return std::nullopt;
      } else {
        *to++ = static_cast<char>(bits & 0xFF);
      }
    }
  }
  // Drops the one or two bytes that a padded last group left unwritten.
  out.resize(std::size_t(to - out.data()));
  return out;
}

}  // namespace nv::runner
