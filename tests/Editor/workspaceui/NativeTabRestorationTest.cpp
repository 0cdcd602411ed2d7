// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <limits>
#include <map>
#include <memory>

#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/text/Uuid.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/WidgetTabbedWindow.h"

namespace nv {
namespace {

using platform::TabbedWindow;
using platform::WindowTabGroup;
using Snapshot = NativeTabRestoration::Snapshot;
using RestorationPhase = NativeTabRestoration::Phase;

// Windows with identities, and every text each was given to keep.
class NativeTabRestorationTest : public ::testing::Test {
 protected:
  // The id is drawn when the entry is created, not on registration, so a stored text can name a
  // window that registers late or not at all.
  struct Window {
    QUuid id = QUuid::createUuid();
    std::unique_ptr<testing::WidgetTabbedWindow> window;
    // One entry per call of the save closure, oldest first. Its size therefore shows how often a
    // window was saved, and an empty list that it was not.
    QStringList saved;
  };

  // The registry goes first: windows closing must not reach save closures
  // of windows already gone.
  void TearDown() override { registry.reset(); }

  // Creates the entry and its window on first use. The returned reference stays valid while more
  // names are added, because std::map does not move its elements; the save closures rely on that.
  Window& window(const QString& name) {
    Window& w = windows[name];
    if (!w.window) w.window = std::make_unique<testing::WidgetTabbedWindow>(name);
    return w;
  }
  void registerWindow(const QString& name, const QString& text) {
    Window& w = window(name);
    // The closure holds a reference into `windows`, so the map must not be cleared while the
    // registry can still save.
    registry->registerWindow(w.id, *w.window, text, [&w](const QString& saved) { w.saved.append(saved); });
  }
  QUuid id(const QString& name) { return window(name).id; }
  TabbedWindow* tw(const QString& name) { return window(name).window.get(); }
  // Builds the text an earlier run would have left behind: its writer is otherRun, not this
  // registry. Naming a member creates its window but does not register it.
  QString stored(QUuid group, QList<QString> members, std::optional<QString> selected, quint64 revision) {
    QList<QUuid> ids;
    for (const QString& m : members) ids.append(id(m));
    return NativeTabRestoration::snapshotText(
        {group, ids, selected ? std::optional(id(*selected)) : std::nullopt, revision, otherRun});
  }
  // Builds the text this registry should write itself, to be compared as a whole string. Members,
  // selection, revision and writer must all match.
  QString ours(QUuid group, QList<QString> members, QString selected, quint64 revision) {
    QList<QUuid> ids;
    for (const QString& m : members) ids.append(id(m));
    return NativeTabRestoration::snapshotText({group, ids, id(selected), revision, registry->writer()});
  }

  // Declared before the windows and so destroyed after them by default, which is why TearDown()
  // resets it explicitly.
  std::unique_ptr<NativeTabRestoration> registry = std::make_unique<NativeTabRestoration>();
  std::map<QString, Window> windows;
  const QUuid otherRun = QUuid::createUuid();
  const QUuid group = QUuid::createUuid();
};

TEST_F(NativeTabRestorationTest, RegroupsInStoredOrderThenFollowsTheUser) {
  // The windows register in another order than the stored one, so the result shows that the text
  // decides the order. Revision 5 makes 6 the first revision this run may write.
  const QString text = stored(group, {"two", "one", "three"}, "one", 5);
  registerWindow("one", text);
  registerWindow("two", text);
  registerWindow("three", text);
  EXPECT_TRUE(window("one").saved.isEmpty()) << "nothing is saved while collecting";
  EXPECT_EQ(tw("one")->tabGroup(), nullptr);

  registry->finishRestoring();
  WindowTabGroup* tabs = tw("one")->tabGroup();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->windows(), (QList<TabbedWindow*>{tw("two"), tw("one"), tw("three")}));
  EXPECT_EQ(tabs->selectedWindow(), tw("one"));
  EXPECT_TRUE(registry->completedGroups().contains(group));
  EXPECT_TRUE(registry->pendingGroups().isEmpty());
  // The saved texts are joined below, so equality also proves that each window was saved exactly
  // once for the whole regrouping, not once per window added.
  const QString expected = ours(group, {"two", "one", "three"}, "one", 6);
  for (const char* name : {"one", "two", "three"}) {
    EXPECT_EQ(window(name).saved.join(u'\n').toStdString(), expected.toStdString()) << name;
  }

  // A change the program makes itself keeps the phase.
  tabs->setSelectedWindow(tw("three"));
  EXPECT_EQ(registry->phase(), RestorationPhase::restoring);
  EXPECT_EQ(window("one").saved.last(), ours(group, {"two", "one", "three"}, "three", 7));

  // A tab dragged by the user: the move happens while a left-button drag is dispatched.
  QWidget& target = window("two").window->widget();
  // A move event names no button of its own; the held left button is what marks it as a drag. It
  // has to be sent before the tab moves, as the registry would otherwise take the move for the
  // program's own.
  QMouseEvent drag(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drag);
  // Moves the last tab to the front: two, one, three becomes three, two, one. That is revision 8,
  // and the phase goes live.
  tabs->insertWindow(tw("three"), 0);
  EXPECT_EQ(registry->phase(), RestorationPhase::live);
  EXPECT_EQ(window("one").saved.last().toStdString(), ours(group, {"three", "two", "one"}, "three", 8).toStdString());
}

TEST_F(NativeTabRestorationTest, AWindowWithoutTextSavesOnlyOnceRestoringStarts) {
  registerWindow("lone", QString());
  EXPECT_TRUE(window("lone").saved.isEmpty());
  // Ends collecting. A window that brought no text is now saved as a group of one, selected,
  // starting at revision 1.
  registry->finishRestoring();
  ASSERT_EQ(window("lone").saved.size(), 1);
  const auto first = NativeTabRestoration::decodeSnapshot(window("lone").saved.first());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->members, QList<QUuid>{id("lone")});
  EXPECT_EQ(first->selected, id("lone"));
  EXPECT_EQ(first->revision, 1u);
  // Encoding a decoded text must give back the same characters. Snapshots are compared as strings
  // when their revisions tie, so the form has to be stable.
  EXPECT_EQ(NativeTabRestoration::snapshotText(*first), window("lone").saved.first()) << "keys in ascending order";

  // A lone window gets a new revision at every save, under its standalone UUID.
  registerWindow("other", QString());
  const auto second = NativeTabRestoration::decodeSnapshot(window("lone").saved.last());
  EXPECT_EQ(second->groupUUID, first->groupUUID);
  EXPECT_GT(second->revision, first->revision);
  EXPECT_EQ(NativeTabRestoration::decodeSnapshot(window("other").saved.last())->members, QList<QUuid>{id("other")});
}

TEST_F(NativeTabRestorationTest, ALateMemberJoinsAtItsStoredPosition) {
  const QString text = stored(group, {"a", "b", "c"}, "c", 3);
  // Only a and c arrive before restoring starts, so b is still awaited. The two are grouped at
  // once, but the group stays pending.
  registerWindow("a", text);
  registerWindow("c", text);
  registry->finishRestoring();
  ASSERT_NE(tw("a")->tabGroup(), nullptr);
  EXPECT_EQ(tw("a")->tabGroup()->windows(), (QList<TabbedWindow*>{tw("a"), tw("c")}));
  EXPECT_TRUE(registry->pendingGroups().contains(group));
  // Writing a, c now would replace the only text that still knows about b.
  EXPECT_TRUE(window("a").saved.isEmpty()) << "a window waiting for its group keeps the stored text";

  registerWindow("b", text);
  // The late window goes between the two present ones, as in the stored order, and c stays
  // selected although b came last.
  EXPECT_EQ(tw("a")->tabGroup()->windows(), (QList<TabbedWindow*>{tw("a"), tw("b"), tw("c")}));
  EXPECT_EQ(tw("a")->tabGroup()->selectedWindow(), tw("c"));
  EXPECT_TRUE(registry->completedGroups().contains(group));
  // The stored revision is 3, the grouping without b took 4, and the one with b gets 5.
  EXPECT_EQ(window("b").saved.last().toStdString(), ours(group, {"a", "b", "c"}, "c", 5).toStdString())
      << "the group was saved as a, c (revision 4) while b was missing";
  EXPECT_EQ(registry->phase(), RestorationPhase::restoring);
}

TEST_F(NativeTabRestorationTest, OfEquallyNewSnapshotsTheGreaterTextWins) {
  // Both texts have revision 2 and the same writer, so nothing but the text can decide. Running
  // both registration orders shows that arrival does not matter.
  for (const bool abFirst : {true, false}) {
    // The old registry must go before the map is cleared, since its closures refer to the entries.
    registry = std::make_unique<NativeTabRestoration>();
    windows.clear();
    const QString ab = stored(group, {"a", "b"}, "a", 2);
    const QString ba = stored(group, {"b", "a"}, "a", 2);
    registerWindow(abFirst ? "a" : "b", abFirst ? ab : ba);
    registerWindow(abFirst ? "b" : "a", abFirst ? ba : ab);
    registry->finishRestoring();
    // The ids are random and drawn anew each round, so either text can be the greater one. The
    // expectation is therefore computed with the same string comparison.
    const QList<TabbedWindow*> expected =
        ab > ba ? QList<TabbedWindow*>{tw("a"), tw("b")} : QList<TabbedWindow*>{tw("b"), tw("a")};
    ASSERT_NE(tw("a")->tabGroup(), nullptr);
    EXPECT_EQ(tw("a")->tabGroup()->windows(), expected) << abFirst;
  }
}

TEST_F(NativeTabRestorationTest, AMemberClosingWhilePendingLeavesTheMembers) {
  const QString text = stored(group, {"a", "b", "c"}, "b", 1);
  registerWindow("a", text);
  registerWindow("b", text);
  // b is the stored selection as well as a member, so closing it must both take it off the list
  // and pass the selection on, here to a.
  window("b").window->widget().close();
  EXPECT_EQ(registry->pendingGroups().value(group).members, (QList<QUuid>{id("a"), id("c")}));
  EXPECT_EQ(registry->pendingGroups().value(group).selected, id("a"));
  registerWindow("b", text);  // a closed identity is not taken back while restoring
  registerWindow("c", text);
  registry->finishRestoring();
  // With b no longer awaited, a and c make the group complete. b got no text either, since its
  // second registration was ignored.
  EXPECT_EQ(tw("a")->tabGroup()->windows(), (QList<TabbedWindow*>{tw("a"), tw("c")}));
  EXPECT_TRUE(window("b").saved.isEmpty());
  EXPECT_TRUE(registry->completedGroups().contains(group));
}

TEST_F(NativeTabRestorationTest, FreezingWhileCollectingWritesTheCurrentGrouping) {
  const QString text = stored(group, {"a", "b"}, "a", 9);
  registerWindow("a", text);
  registerWindow("b", text);
  // Adds a to b's group, giving the order b, a where the stored text says a, b. Nothing is saved
  // yet, because the registry is still collecting.
  WindowTabGroup::addTabbedWindow(*tw("b"), *tw("a"), WindowTabGroup::Ordering::above);
  // Saves what is on screen and not what was to be restored. Each member gets the same text, with
  // revision 9 + 1 = 10.
  registry->freezeForTermination();
  ASSERT_EQ(window("a").saved.size(), 1);
  EXPECT_EQ(window("a").saved, window("b").saved);
  const auto frozen = NativeTabRestoration::decodeSnapshot(window("a").saved.first());
  EXPECT_NE(frozen->groupUUID, group) << "a new group UUID for the current group";
  EXPECT_EQ(frozen->members, (QList<QUuid>{id("b"), id("a")}));
  EXPECT_EQ(frozen->revision, 10u);
  // Neither a new window nor a regrouping may cause a save from here on; otherwise windows closing
  // at exit would overwrite the frozen grouping.
  registerWindow("c", QString());
  WindowTabGroup::addTabbedWindow(*tw("b"), *tw("c"), WindowTabGroup::Ordering::above);
  EXPECT_TRUE(window("c").saved.isEmpty()) << "nothing changes once frozen";
  EXPECT_EQ(window("a").saved.size(), 1);
}

TEST_F(NativeTabRestorationTest, ReRegistrationAndOwnTexts) {
  registerWindow("a", QString());
  registry->finishRestoring();
  const QString own = window("a").saved.last();

  // Handed back its own text: never a reason to regroup.
  registerWindow("a", own);
  EXPECT_TRUE(registry->pendingGroups().isEmpty());

  // The same identity with another closure: the new closure gets the next text.
  QStringList second;
  // The window and identity are already known, so this replaces the closure. A change of grouping
  // afterwards must reach `second`.
  registry->registerWindow(id("a"), *tw("a"), own, [&](const QString& t) { second.append(t); });
  registerWindow("b", QString());
  WindowTabGroup::addTabbedWindow(*tw("a"), *tw("b"), WindowTabGroup::Ordering::above);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_EQ(NativeTabRestoration::decodeSnapshot(second.last())->members, (QList<QUuid>{id("a"), id("b")}));

  // Under a new identity the old one is forgotten: it never appears among members.
  const QUuid renamed = QUuid::createUuid();
  QStringList third;
  // The window is already grouped with b, so registering it again saves at once, with the new
  // identity in the old one's place.
  registry->registerWindow(renamed, *tw("a"), QString(), [&](const QString& t) { third.append(t); });
  ASSERT_FALSE(third.isEmpty());
  EXPECT_EQ(NativeTabRestoration::decodeSnapshot(third.last())->members, (QList<QUuid>{renamed, id("b")}));

  // Unregistered windows get no text and are no members.
  testing::WidgetTabbedWindow stranger(QStringLiteral("stranger"));
  // The stranger becomes a real tab of the group, but it has no identity to store. The snapshot
  // lists registered windows only.
  WindowTabGroup::addTabbedWindow(*tw("b"), stranger, WindowTabGroup::Ordering::above);
  EXPECT_EQ(NativeTabRestoration::decodeSnapshot(third.last())->members, (QList<QUuid>{renamed, id("b")}));
}

TEST_F(NativeTabRestorationTest, TheRevisionSaturates) {
  // 18446744073709551615, the largest value of the type. Adding 1 would wrap to 0, and the newest
  // text would then look like the oldest.
  const quint64 top = std::numeric_limits<quint64>::max();
  const QString text = stored(group, {"a"}, "a", top);
  EXPECT_EQ(NativeTabRestoration::decodeSnapshot(text)->revision, top) << "exact above 2^53";
  registerWindow("a", text);
  registry->finishRestoring();
  EXPECT_EQ(registry->revision(), top);
  // Carries on past restoring, so that b, which brings no text, is saved on registration. Its
  // revision has to stay at the top value as well.
  registry->beginUserInteraction();
  registerWindow("b", QString());
  EXPECT_EQ(NativeTabRestoration::decodeSnapshot(window("b").saved.last())->revision, top);
}

TEST(NativeTabRestorationText, UnusableTexts) {
  const QString g = QStringLiteral("0E6C2C3A-6E4B-4F4B-9B0C-1D2E3F405162");
  const QString m = QStringLiteral("1E6C2C3A-6E4B-4F4B-9B0C-1D2E3F405162");
  // `extra` goes right before the closing brace, so it must start with its own comma.
  const auto text = [&](const QString& members, const QString& revision, const QString& extra = {}) {
    return QStringLiteral(R"({"groupUUID":"%1","members":[%2],"revision":%3%4})").arg(g, members, revision, extra);
  };
  const QString member = u'"' + m + u'"';
  EXPECT_TRUE(NativeTabRestoration::decodeSnapshot(text(member, "7")).has_value());
  // A null selection counts as none, and unknown keys are skipped whatever they hold. The brace
  // inside the string is there to trip a reader that only counts braces.
  EXPECT_TRUE(NativeTabRestoration::decodeSnapshot(text(member, "7", R"(,"selected":null,"x":[1,{"y":"}"}])")));
  // One fault per row where possible: a repeated member, a revision that is negative, fractional
  // or one above the 64-bit limit, a member that is no UUID, a selection of the wrong type, and an
  // object without groupUUID. One bad value rejects the whole text, not just that entry.
  const QString unusable[] = {
      QString(),
      QStringLiteral("[]"),
      QStringLiteral("{"),
      text(member + u',' + member, "7"),
      text(member, "-1"),
      text(member, "1.5"),
      text(member, "18446744073709551616"),
      text(QStringLiteral("\"not-a-uuid\""), "7"),
      text(member, "7", R"(,"selected":3)"),
      QStringLiteral(R"({"members":[],"revision":1})"),
  };
  for (const QString& t : unusable)
    EXPECT_FALSE(NativeTabRestoration::decodeSnapshot(t).has_value()) << t.toStdString();
  // One less than the rejected 18446744073709551616. It must come back exactly, which a detour
  // through double would not allow.
  EXPECT_EQ(NativeTabRestoration::decodeSnapshot(text(member, "18446744073709551615"))->revision,
            std::numeric_limits<quint64>::max());
}

}  // namespace
}  // namespace nv
