// SPDX-License-Identifier: GPL-3.0-or-later
// The widgets alert shows its texts as written: markup in a name from
// outside (a plugin's, a file's) is neither drawn nor made a link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include "Platform/window/Dialogs.h"

namespace nv::platform {
namespace {

TEST(AlertText, MarkupInTheTextsStaysPlainText) {
  WidgetDialogs dialogs;
  AlertSpec spec;
  spec.messageText = QStringLiteral("<b>Install</b>");
  spec.informativeText = QStringLiteral("<a href=\"https://example.com\">Sample</a> · 1.0.0\nid");
  int answered = -2;
  const AlertHandle handle = dialogs.beginAlert(nullptr, spec, [&](int button) { answered = button; });
  QMessageBox* box = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* shown = qobject_cast<QMessageBox*>(top)) box = shown;
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  ASSERT_NE(informative, nullptr);
  EXPECT_EQ(informative->textFormat(), Qt::PlainText);
  EXPECT_EQ(informative->text(), spec.informativeText);
  handle.end(Dialogs::abortResponse);
  EXPECT_EQ(answered, Dialogs::noButton);
}

}  // namespace
}  // namespace nv::platform
