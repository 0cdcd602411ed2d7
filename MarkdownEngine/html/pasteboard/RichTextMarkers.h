// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the rich-text HTML stands for its attachments. Attachment n is marked
// in the text as kStart, n in decimal, kEnd. The text of the HTML (outside
// its tags) is escaped first, so every kStart left in the text is a marker:
// kEscape becomes kEscape twice, kStart becomes kEscape and kEscapedStart.

namespace nv::richtextmarkers {

inline constexpr char16_t kStart = 0xE000;
inline constexpr char16_t kEnd = 0xE040;
inline constexpr char16_t kEscape = 0xE001;
inline constexpr char16_t kEscapedStart = 0xE002;

}  // namespace nv::richtextmarkers
