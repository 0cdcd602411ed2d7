// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/NativeTabPlacement.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/WidgetTabbedWindow.h"

namespace nv {
namespace {

using Content = WorkspaceTab::Content;
using platform::TabbedWindow;
using testing::WidgetTabbedWindow;

// These tests check that a workspace tab survives being written as JSON text and read back, that
// decoding refuses malformed input with a precise error, and that a window placed as a native tab
// lands where its anchor says. The JSON tests pair make() and encoded() with decode(), while the
// placement test runs one sequence of calls on the same three windows, so each of its steps starts
// from the group the previous one left. The helper below turns a literal into the object the
// decoders take.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

class WorkspaceTabTest : public testing::FileSandbox {};

TEST_F(WorkspaceTabTest, RoundTripsThroughJsonText) {
  const QString real = path(QStringLiteral("notes"));
  QDir().mkpath(real + QStringLiteral("/a/b"));
  // The folder has to exist, because the path below steps through it and back out with "..", which
  // resolves on disk only if it is there.
  QDir().mkpath(path(QStringLiteral("other")));
  ASSERT_TRUE(QFile::link(real, path(QStringLiteral("link"))));
  const QUrl throughLinkAndDots = QUrl::fromLocalFile(path(QStringLiteral("other/../link")));

  WorkspaceTree tree(platform::paths::canonical(real), {}, platform::FileManager::defaultManager(), false);
  tree.setExpanded(platform::paths::canonical(real + QStringLiteral("/a")), true);
  tree.setExpanded(platform::paths::canonical(real + QStringLiteral("/a/b")), true);
  QStringList expanded = tree.expanded().values();
  // Sorting fixes the order of the folder list, since tabs with the same folders in another order
  // compare unequal.
  expanded.sort();

  const QUuid id = QUuid::createUuid();
  for (const Content& content : {Content::remembered(), Content::empty(),
                                 Content::document(QUrl::fromLocalFile(real + QStringLiteral("/a.md")))}) {
    const WorkspaceTab tab = WorkspaceTab::make(throughLinkAndDots, content, expanded, id);
    // make() resolves both the ".." and the symbolic link, so the tab's root is the real folder
    // whichever way it was reached.
    EXPECT_EQ(tab.root, QUrl::fromLocalFile(platform::paths::canonical(real)));
    // Going through bytes instead of handing the object straight to decode() also covers what JSON
    // text does to the values.
    const QByteArray text = QJsonDocument(tab.encoded()).toJson(QJsonDocument::Compact);
    const auto decoded = WorkspaceTab::decode(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(decoded.ok()) << text.toStdString();
    EXPECT_EQ(decoded.value(), tab);
    // Equal tabs must hash alike, or lookups in hash containers would miss them.
    EXPECT_EQ(qHash(decoded.value()), qHash(tab));
  }
  // The single key names the case and its value holds the payload, which stays an empty object
  // when there is none. A document puts its URL under "_0", with percent escapes such as %20 kept.
  EXPECT_EQ(QJsonDocument(Content::remembered().encoded()).toJson(QJsonDocument::Compact), "{\"remembered\":{}}");
  EXPECT_EQ(QJsonDocument(Content::document(QUrl(QStringLiteral("file:///n/a%20b.md"))).encoded())
                .toJson(QJsonDocument::Compact),
            "{\"document\":{\"_0\":\"file:///n/a%20b.md\"}}");
  const QJsonObject encoded = WorkspaceTab::make(QUrl::fromLocalFile(real), Content::empty(), {}, id).encoded();
  EXPECT_EQ(encoded.value(QStringLiteral("id")).toString(), id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(WorkspaceTab, DecodingIsStrict) {
  // The three inputs hold no known key, only an unknown key, and two known keys. All fail with the
  // same message, because only known keys are counted.
  const char* kinds[] = {"{}", R"({"other":{}})", R"({"remembered":{},"empty":{}})"};
  for (const char* text : kinds) {
    // The second argument is the path to the value being decoded, and the error hands it back so
    // that a caller can tell which field failed.
    const auto content = Content::decode(json(text), {QStringLiteral("initial")});
    ASSERT_FALSE(content.ok()) << text;
    EXPECT_EQ(content.error().kind, TabDecodingError::Kind::typeMismatch);
    EXPECT_EQ(content.error().description, QStringLiteral("Invalid number of keys found, expected one."));
    EXPECT_EQ(content.error().codingPath, QStringList{QStringLiteral("initial")});
  }
  // Unknown keys are ignored both beside the case key and inside its payload, whatever their type.
  EXPECT_EQ(Content::decode(json(R"({"empty":{"x":1},"other":3})")).value(), Content::empty());
  const auto noPayload = Content::decode(json(R"({"document":{}})"));
  ASSERT_FALSE(noPayload.ok());
  EXPECT_EQ(noPayload.error().kind, TabDecodingError::Kind::keyNotFound);
  // A payload must be an object even for a case that carries nothing.
  EXPECT_FALSE(Content::decode(json(R"({"remembered":true})")).ok());

  const QString good = QStringLiteral(
      R"({"id":"0E6C2C3A-6E4B-4F4B-9B0C-1D2E3F405162","root":"file:///w/x/../notes","initial":{"empty":{}},"expanded":["/w/notes/a"],"extra":1})");
  // Unlike make(), decode() does not resolve the root: the ".." is still there afterwards. The
  // unknown "extra" key does no harm.
  const auto tab = WorkspaceTab::decode(QJsonDocument::fromJson(good.toUtf8()).object());
  ASSERT_TRUE(tab.ok());
  EXPECT_EQ(tab.value().root.toString(), QStringLiteral("file:///w/x/../notes")) << "kept as stored";
  for (const char* key : {"id", "root", "initial", "expanded"}) {
    // Each pass parses a fresh copy, so exactly one required key is missing at a time.
    QJsonObject without = QJsonDocument::fromJson(good.toUtf8()).object();
    without.remove(QLatin1String(key));
    const auto decoded = WorkspaceTab::decode(without);
    ASSERT_FALSE(decoded.ok()) << key;
    EXPECT_EQ(decoded.error().kind, TabDecodingError::Kind::keyNotFound);
  }
  QJsonObject badId = QJsonDocument::fromJson(good.toUtf8()).object();
  badId.insert(QStringLiteral("id"), QStringLiteral("not-a-uuid"));
  EXPECT_FALSE(WorkspaceTab::decode(badId).ok());
  QJsonObject badExpanded = QJsonDocument::fromJson(good.toUtf8()).object();
  badExpanded.insert(QStringLiteral("expanded"), QJsonArray{1});
  EXPECT_FALSE(WorkspaceTab::decode(badExpanded).ok());

  const WorkspaceTab one{QUuid(), QUrl(QStringLiteral("file:///w")), Content::empty(), {"a", "b"}};
  WorkspaceTab other = one;
  other.expanded = {"b", "a"};
  EXPECT_NE(one, other) << "the order of expanded folders counts";
}

TEST(NativeTabPlacement, PlacesRightAfterTheAnchorOrAlone) {
  WidgetTabbedWindow a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
  platform::WindowTabGroup::addTabbedWindow(a, b, platform::WindowTabGroup::Ordering::above);
  // The group is a, b before this call. Placing c after a gives a, c, b, so c goes next to its
  // anchor and not to the end.
  NativeTabPlacement::apply(c, &a, true);
  platform::WindowTabGroup* group = a.tabGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->windows(), (QList<TabbedWindow*>{&a, &c, &b}));
  EXPECT_EQ(group->selectedWindow(), &c);

  // Already right after the anchor: no reordering, still selected.
  group->setSelectedWindow(&a);
  QSignalSpy reordered(group, &platform::WindowTabGroup::windowsChanged);
  NativeTabPlacement::apply(c, &a, true);
  EXPECT_EQ(group->windows(), (QList<TabbedWindow*>{&a, &c, &b}));
  EXPECT_EQ(group->selectedWindow(), &c);
  EXPECT_EQ(reordered.count(), 0);

  // Without an anchor the window leaves its group, and the other two stay together.
  NativeTabPlacement::apply(b, nullptr, false);
  EXPECT_EQ(b.tabGroup(), nullptr);
  EXPECT_EQ(group->windows(), (QList<TabbedWindow*>{&a, &c}));

  NativeTabPlacement::apply(c, &c, true);  // its own anchor: as not a tab
  EXPECT_EQ(c.tabGroup(), nullptr);
  // Taking c out leaves a by itself, and a window by itself has no group. The group pointer is not
  // used from here on.
  EXPECT_EQ(a.tabGroup(), nullptr);

  WidgetTabbedWindow lone(QStringLiteral("Lone"));
  NativeTabPlacement::apply(lone, nullptr, true);
  EXPECT_EQ(lone.tabGroup(), nullptr);
}

}  // namespace
}  // namespace nv
