// SPDX-License-Identifier: GPL-3.0-or-later
// The widgets open panel offers only the files of the allowed MIME types,
// all of them under one filter.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTimer>

#include "Platform/window/Dialogs.h"

namespace nv::platform {
namespace {

TEST(OpenPanel, AllowedMimeTypesBecomeOneFilter) {
  WidgetDialogs dialogs;
  OpenPanelSpec spec;
  spec.allowedMimeTypes = {QStringLiteral("image/png"), QStringLiteral("image/jpeg")};
  QStringList filters;
  QTimer::singleShot(0, [&] {
    for (QWidget* panel : dialogs.openPanels()) {
      auto* dialog = qobject_cast<QFileDialog*>(panel);
      if (!dialog) continue;
      filters = dialog->nameFilters();
      dialog->reject();
    }
  });
  EXPECT_TRUE(dialogs.runOpenPanel(spec).isEmpty());
  ASSERT_EQ(filters.size(), 1);
  for (const char* pattern : {"*.png", "*.jpg", "*.jpeg"}) EXPECT_TRUE(filters[0].contains(QLatin1String(pattern)));
  EXPECT_FALSE(filters[0].contains(QStringLiteral("*.md")));
}

}  // namespace
}  // namespace nv::platform
