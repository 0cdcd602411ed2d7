// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A coordinator driving its own (unshown) native text view as its delegate,
// parsing with the highlight and strikethrough extensions.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/extensions/StrikethroughExtension.h"
#include "tests/support/CoordinatorFixture.h"

namespace nv::test {

class FormatCoordinatorTest : public CoordinatorViewTest {
 protected:
  void SetUp() override {
    CoordinatorViewTest::SetUp();
    view.setDelegate(&coordinator);
    std::vector<MarkdownExtensionRef> extensions;
    for (const HighlightExtension& highlight : HighlightExtension::all())
      extensions.push_back(std::make_shared<HighlightExtension>(highlight));
    extensions.push_back(std::make_shared<StrikethroughExtension>());
    coordinator.cachedExtensionRegistry =
        ExtensionRegistry(extensions, DirectiveRegistry({}, DirectiveRegistrySettings::defaults()));
  }

  // Shows `text` in the view with the selection `selection`; the parse
  // generation moves on as after any change.
  void show(const QString& text, platform::Range selection = {}) {
    view.setString(text);
    view.setSelectedRange(selection);
    ++coordinator.parseGeneration;
    writes = 0;
    characterWrites = 0;
  }

  // A format action on a text and selection, and the text and selection it leaves.
  struct ActionCase {
    const char* name;
    QString text;
    platform::Range selection;
    std::function<void(NativeTextViewCoordinator&)> action;
    QString expected;
    platform::Range expectedSelection;
  };
  void expectActions(std::initializer_list<ActionCase> cases) {
    for (const ActionCase& c : cases) {
      show(c.text, c.selection);
      c.action(coordinator);
      EXPECT_EQ(view.string(), c.expected) << c.name;
      EXPECT_EQ(view.selectedRange(), c.expectedSelection) << c.name;
      EXPECT_FALSE(coordinator.isProgrammaticEdit) << c.name;
    }
  }
};

}  // namespace nv::test
