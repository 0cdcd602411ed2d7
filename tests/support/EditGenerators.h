// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Random Markdown documents and edits for the differential tests of the
// incremental block and token paths.
#include <QString>
#include <random>
#include <vector>

#include "Platform/text/TextUtil.h"

namespace nv::test {

// Pieces of Markdown to build documents from; every block rule and several
// line terminators appear.
inline const std::vector<QString>& documentPieces() {
  static const std::vector<QString> pieces = {
      "A paragraph line with words.\n",
      "Another line\r\n",
      "# Heading one\n",
      "### Third level\n",
      "- item one\n- item two\n",
      "1. first\n2) second\n",
      "> quoted\n> more\n",
      "\n",
      "\n\n",
      "  \t\n",
      "| a | b |\n| - |:-:|\n| 1 | 2 |\n",
      "| row | only |\n",
      "```\ncode line\n```\n",
      "```js\nlet x;\n",
      "$$\nx^2\n$$\n",
      "$$ inline display $$\n",
      "$$\nunclosed math\n",
      ":::\ncontainer body\n:::\n",
      ":::note\nopen container\n",
      "***\n",
      "---\n",
      "text\u2028more\u0085end\n",
      "plain text\rCR line\r",
      "\u0661. arabic item\n",
      "combining \u0301 mark\n",
      "emoji \U0001F600 line\n",
  };
  return pieces;
}

// Insertions favour the characters that make and break blocks.
inline const std::vector<QString>& insertions() {
  static const std::vector<QString> texts = {
      "a",   "word ", " ",   "\t",       "\n",     "\r\n",  "\r",   "\u2028", "\u0085", "-",   "- ", "*",          "_",
      "#",   "# ",    ">",   "> ",       "|",      "| x |", "|-|",  "`",      "``",     "```", "$",  "$$",         ":",
      ":::", "1. ",   "9) ", "\u0661. ", "\u0301", "---",   "\n\n", "x\n",    "---\n",  "+ ",  "  ", "\U0001F600",
  };
  return texts;
}

inline QString randomDocument(std::mt19937& rng) {
  const auto& pieces = documentPieces();
  QString text;
  const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
  if (kind == 0) text += "---\ntitle: x\n---\n";
  if (kind == 1) text += "---\ntitle: unclosed\n";
  if (kind == 2) text += " ---\na\n\nb\n--\n\nc\n";
  const int count = std::uniform_int_distribution<int>(3, 24)(rng);
  for (int i = 0; i < count; ++i) {
    text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
  }
  if (std::bernoulli_distribution(0.3)(rng)) text.chop(1);  // a last line without terminator
  return text;
}

// An insertion, a deletion of up to five units, or both, often at a line start.
inline QString randomEdit(const QString& text, std::mt19937& rng) {
  qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
  if (std::bernoulli_distribution(0.4)(rng)) {
    while (at > 0 && !platform::textutil::isLineTerminator(text[at - 1].unicode())) --at;
  }
  QString edited = text;
  const int action = std::uniform_int_distribution<int>(0, 2)(rng);
  if (action != 0) edited.remove(at, std::uniform_int_distribution<qsizetype>(1, 5)(rng));
  if (action != 1) {
    const auto& texts = insertions();
    edited.insert(at, texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(rng)]);
  }
  return edited;
}

inline QString excerpt(const QString& text, qsizetype at) {
  const qsizetype from = std::max<qsizetype>(at - 60, 0);
  return text.mid(from, 120).toHtmlEscaped().replace('\n', "\\n").replace('\r', "\\r");
}

}  // namespace nv::test
