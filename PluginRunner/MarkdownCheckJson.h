// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Markdown check's JSON: its input, an object whose string member "text"
// holds the document (other members ignored), and its output, "kind" "text"
// then "text" with the module's report.

#include <optional>
#include <string>
#include <string_view>

namespace nv::runner {

struct MarkdownCheckInput {
  std::string text;  // UTF-8

  // Nullopt when the bytes are not such an object.
  static std::optional<MarkdownCheckInput> decode(std::string_view bytes);
};

struct MarkdownCheckOutput {
  std::string text;  // UTF-8

  std::string encode() const;
};

}  // namespace nv::runner
