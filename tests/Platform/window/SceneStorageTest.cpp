// SPDX-License-Identifier: GPL-3.0-or-later
// Per-window scene state: texts and Booleans by key, a signal per changed
// key, bindings that fall back while a key is absent or of the other type.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Platform/window/SceneStorage.h"
#include "Platform/window/SceneWindow.h"

namespace nv::platform {
namespace {

TEST(SceneStorageTest, StoresTextsAndBooleansAndSignalsOnlyRealChanges) {
  SceneStorage storage;
  QSignalSpy changed(&storage, &SceneStorage::changed);
  storage.setValue(QStringLiteral("doc"), QStringLiteral("a.md"));
  storage.setValue(QStringLiteral("doc"), QStringLiteral("a.md"));
  storage.setValue(QStringLiteral("ready"), true);
  storage.setValue(QStringLiteral("count"), 3);    // not storable
  storage.setValue(QStringLiteral("doc"), false);  // another type is a change
  ASSERT_EQ(changed.size(), 3);
  EXPECT_EQ(changed[0][0].toString(), QStringLiteral("doc"));
  EXPECT_EQ(changed[2][0].toString(), QStringLiteral("doc"));
  EXPECT_FALSE(storage.contains(QStringLiteral("count")));

  storage.setValues({{QStringLiteral("ready"), true}});
  EXPECT_EQ(changed.size(), 4) << "only the removed key changed";
  EXPECT_FALSE(storage.contains(QStringLiteral("doc")));
}

TEST(SceneStorageTest, BindingsReadTheirFallbackUntilSetAndOutliveTheStorageSafely) {
  auto window = std::make_unique<SceneWindow>(QStringLiteral("document"), QSize(100, 100));
  Binding<QString> identity = window->sceneStorage().binding(QStringLiteral("document.tabIdentity"), QString());
  Binding<bool> flag = window->sceneStorage().binding(QStringLiteral("document.tabIdentity"), true);
  EXPECT_EQ(identity(), QString());
  identity(QStringLiteral("x"));
  EXPECT_EQ(window->sceneStorage().value(QStringLiteral("document.tabIdentity")).toString(), QStringLiteral("x"));
  EXPECT_EQ(identity(), QStringLiteral("x"));
  EXPECT_TRUE(flag()) << "a text read as a Boolean is the fallback";
  window.reset();
  EXPECT_EQ(identity(), QString());
  identity(QStringLiteral("y"));
}

}  // namespace
}  // namespace nv::platform
