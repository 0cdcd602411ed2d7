// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shown text view styled by the incremental restyle over its whole text,
// with the built-in extensions, and readers of the attributes it ends up with.
#include <QFont>
#include <functional>
#include <optional>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/TextViewFixture.h"

namespace nv::test {

class RestyleTest : public platform::testing::TextViewTest {
 protected:
  void SetUp() override {
    TextViewTest::SetUp();
    configuration.extensions = builtInExtensions();
  }
  // Styles the whole of `text` with the caret at `caret` (-1: not editable).
  void restyle(const QString& text, qsizetype caret, std::optional<platform::Range> selection = std::nullopt) {
    if (view->string() != text) setText(text);
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
    restyleRanges(*view, nullptr, {platform::Range(0, text.size())}, font, style, caret,
                  selection.value_or(platform::Range(caret, 0)), {}, wikiLinkID, nullptr, nullptr, nullptr,
                  configuration);
  }
  platform::AttributeDict at(qsizetype i) const { return view->textStorage().attributesAt(i); }
  platform::Color colorAt(qsizetype i) const {
    return at(i).get<platform::Color>(platform::AttrKey::foregroundColor).value_or(platform::Color());
  }
  bool hiddenAt(qsizetype i) const { return colorAt(i) == platform::Color::clear(); }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  std::function<std::optional<QString>(platform::Range)> wikiLinkID;
};

}  // namespace nv::test
