// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <memory>

#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/UndoManager.h"

using namespace nv::platform;

namespace {

// Checks undo and redo by driving a small text holder and reading back what its text became.
// Setting the holder's text first registers the inverse edit, and running that inverse goes
// through the same setter, which registers the opposite one: this is how an undo supplies its
// redo. Pumping the Qt event loop stands for the end of an event, at which the registrations made
// so far close into one step. Tests that switch event grouping off open groups themselves or get
// one step per edit, so they need no pumping.
void idle() { QCoreApplication::processEvents(); }

// A document whose edits register their own inverse, as a text view does.
class Document : public QObject {
 public:
  explicit Document(UndoManager& undo) : undo_(undo) {}
  void set(const QString& value) {
    // The old text is copied into the closure because the closure runs long after this call has
    // returned and `text` has moved on.
    const QString old = text;
    undo_.registerUndo(this, [this, old] { set(old); });
    text = value;
  }
  QString text;

 private:
  // Not owned. The tests declare the manager before the document, so it is destroyed after it and
  // the reference stays valid.
  UndoManager& undo_;
};

}  // namespace

TEST(UndoManager, RegistrationsOfOneEventAreOneStepClosedWhenIdle) {
  UndoManager undo;
  Document doc(undo);
  doc.set(QStringLiteral("a"));
  doc.set(QStringLiteral("ab"));
  EXPECT_EQ(undo.groupingLevel(), 1);
  EXPECT_TRUE(undo.canUndo());
  idle();
  EXPECT_EQ(undo.groupingLevel(), 0);
  doc.set(QStringLiteral("abc"));
  idle();
  undo.undo();
  EXPECT_EQ(doc.text, QStringLiteral("ab"));
  // Runs set("a") and then set(""). These register the inverses "ab" and "a", which the redo again
  // runs last to first: "a", then "ab".
  undo.undo();
  EXPECT_EQ(doc.text, QString());  // both registrations of the first event, last to first
  EXPECT_FALSE(undo.canUndo());
  undo.redo();
  EXPECT_EQ(doc.text, QStringLiteral("ab"));
  undo.redo();
  EXPECT_EQ(doc.text, QStringLiteral("abc"));
  EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, UndoClosesAnOpenEventGroupFirst) {
  UndoManager undo;
  Document doc(undo);
  doc.set(QStringLiteral("x"));
  // No idle() came before, so the group is still open at level 1; undo has to close it to have a
  // step to run.
  undo.undo();  // still inside the event
  EXPECT_EQ(doc.text, QString());
  EXPECT_EQ(undo.groupingLevel(), 0);
  EXPECT_TRUE(undo.canRedo());
  // The end of the event arrives after its group was already closed by hand. It must not disturb
  // the redo step.
  idle();
  EXPECT_TRUE(undo.canRedo());
}

TEST(UndoManager, NestedExplicitGroupsAreOneStep) {
  UndoManager undo;
  undo.setGroupsByEvent(false);
  Document doc(undo);
  undo.beginUndoGrouping();
  doc.set(QStringLiteral("1"));
  undo.beginUndoGrouping();
  doc.set(QStringLiteral("2"));
  undo.setActionName(QStringLiteral("Inner"));
  undo.endUndoGrouping();
  doc.set(QStringLiteral("3"));
  // Set at the outer level after "Inner", so this name stands for the whole step.
  undo.setActionName(QStringLiteral("Move"));
  EXPECT_EQ(undo.groupingLevel(), 1);
  undo.endUndoGrouping();
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
  // Unwinds through both levels in one go: "2", then "1", then the initial text.
  undo.undo();
  EXPECT_EQ(doc.text, QString());
  EXPECT_FALSE(undo.canUndo());
  // Without event grouping a lone registration is a step of its own.
  doc.set(QStringLiteral("a"));
  doc.set(QStringLiteral("b"));
  EXPECT_EQ(undo.groupingLevel(), 0);
  undo.undo();
  EXPECT_EQ(doc.text, QStringLiteral("a"));
  // Unbalanced ends are ignored.
  undo.endUndoGrouping();
  EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST(UndoManager, UndoingRegistersRedoAndNewWorkClearsRedo) {
  UndoManager undo;
  Document doc(undo);
  bool undoingSeen = false;
  doc.set(QStringLiteral("v1"));
  // Registered after the document's inverse, so it runs before it. It records the flags in the
  // middle of the undo, where they can't be read from outside.
  undo.registerUndo(&doc, [&] { undoingSeen = undo.isUndoing() && !undo.isRedoing(); });
  undo.setActionName(QStringLiteral("Typing"));
  idle();
  undo.undo();
  EXPECT_TRUE(undoingSeen);
  EXPECT_FALSE(undo.isUndoing());
  EXPECT_EQ(undo.redoActionName(), QStringLiteral("Typing"));
  undo.redo();  // the probe registered nothing, the document's inverse did
  EXPECT_EQ(doc.text, QStringLiteral("v1"));
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Typing"));
  undo.undo();
  EXPECT_TRUE(undo.canRedo());
  // A registration made outside undo and redo drops the redo steps at once, without waiting for
  // the event to end.
  doc.set(QStringLiteral("other"));
  EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, MenuTitlesNameTheStepOrAreTheBareWord) {
  UndoManager undo;
  Document doc(undo);
  EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo"));
  EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo"));
  doc.set(QStringLiteral("v1"));
  idle();
  EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo")) << "an unnamed step";
  // The event is already closed here, so the name goes to the newest finished step rather than to
  // an open group.
  undo.setActionName(QStringLiteral("Move to Trash"));
  EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Move to Trash"));
  // The name travels with the step to the redo side. Nothing is left to undo, so the undo title
  // falls back to the bare word.
  undo.undo();
  EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo Move to Trash"));
  EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo"));
}

TEST(UndoManager, DisablingRegistrationNests) {
  UndoManager undo;
  Document doc(undo);
  undo.disableUndoRegistration();
  undo.disableUndoRegistration();
  doc.set(QStringLiteral("a"));
  // Two disables need two enables: after this one the count is still one, and "b" goes unrecorded
  // like "a".
  undo.enableUndoRegistration();
  EXPECT_FALSE(undo.isUndoRegistrationEnabled());
  doc.set(QStringLiteral("b"));
  undo.enableUndoRegistration();
  EXPECT_TRUE(undo.isUndoRegistrationEnabled());
  undo.enableUndoRegistration();  // unbalanced: ignored
  EXPECT_TRUE(undo.isUndoRegistrationEnabled());
  EXPECT_FALSE(undo.canUndo());
  doc.set(QStringLiteral("c"));
  EXPECT_TRUE(undo.canUndo());
}

TEST(UndoManager, RemovingATargetsActionsAndDestroyedTargets) {
  UndoManager undo;
  std::vector<QString> ran;
  QObject keep;
  QObject drop;
  // On the heap, so that it can be destroyed halfway through while the other two targets live on.
  auto gone = std::make_unique<QObject>();
  undo.registerUndo(&keep, [&] { ran.push_back(QStringLiteral("keep")); });
  undo.registerUndo(&drop, [&] { ran.push_back(QStringLiteral("drop")); });
  undo.registerUndo(gone.get(), [&] { ran.push_back(QStringLiteral("gone")); });
  idle();
  undo.registerUndo(&drop, [&] { ran.push_back(QStringLiteral("drop only")); });
  idle();
  // Takes "drop" out of the first step, which keeps its other actions, and leaves the second step
  // empty.
  undo.removeAllActions(&drop);
  gone.reset();
  undo.undo();  // the step of "drop" alone is gone with its actions
  EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("keep")}));
  EXPECT_FALSE(undo.canUndo());

  // A step whose only target is destroyed is no longer offered.
  auto owner = std::make_unique<QObject>();
  undo.registerUndo(owner.get(), [&] { ran.push_back(QStringLiteral("owner")); });
  idle();
  EXPECT_TRUE(undo.canUndo());
  owner.reset();
  EXPECT_FALSE(undo.canUndo());
  undo.removeAllActions();
  EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, NotifiesAfterTheStepAndActionNamesFollowIt) {
  UndoManager undo;
  undo.setGroupsByEvent(false);
  Document doc(undo);
  std::vector<QString> log;
  QObject::connect(&undo, &UndoManager::didUndoChange, [&] {
    // The suffix would show up if the signal came while the undo was still running; the expected
    // log has none.
    log.push_back(QStringLiteral("undo signal: ") + doc.text +
                  (undo.isUndoing() ? QStringLiteral(" undoing") : QString()));
  });
  QObject::connect(&undo, &UndoManager::didRedoChange,
                   [&] { log.push_back(QStringLiteral("redo signal: ") + doc.text); });
  auto& centre = NotificationCenter::defaultCenter();
  // This observer filters on the sender, while the next one takes a null filter and checks the
  // sender itself.
  const auto t1 = centre.addObserver(UndoManager::DidUndoChangeNotification.toString(), &undo,
                                     [&](const Notification&) { log.push_back(QStringLiteral("undo posted")); });
  const auto t2 =
      centre.addObserver(UndoManager::DidRedoChangeNotification.toString(), nullptr, [&](const Notification& n) {
        EXPECT_EQ(n.object, &undo);
        log.push_back(QStringLiteral("redo posted"));
      });
  doc.set(QStringLiteral("one"));
  undo.setActionName(QStringLiteral("First"));
  doc.set(QStringLiteral("two"));
  undo.setActionName(QStringLiteral("Second"));
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Second"));
  undo.undo();
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("First"));
  EXPECT_EQ(undo.redoActionName(), QStringLiteral("Second"));
  undo.redo();
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Second"));
  EXPECT_EQ(undo.redoActionName(), QString());
  // The callbacks hold references to locals of this test, so they must be gone from the centre
  // before it returns.
  centre.removeObserver(t1);
  centre.removeObserver(t2);
  // Four entries in all: the plain registrations above signal nothing, and for each step the
  // signal precedes the posted notification.
  EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("undo signal: one"), QStringLiteral("undo posted"),
                                       QStringLiteral("redo signal: two"), QStringLiteral("redo posted")}));
}

TEST(UndoManager, LevelsOfUndoKeepTheNewestSteps) {
  UndoManager undo;
  undo.setGroupsByEvent(false);
  Document doc(undo);
  for (const char* v : {"a", "b", "c", "d"}) doc.set(QString::fromLatin1(v));
  // Set after four steps exist, so it trims the oldest two. The remaining undos go from "d" to "c"
  // and from "c" to "b".
  undo.setLevelsOfUndo(2);
  undo.undo();
  undo.undo();
  EXPECT_EQ(doc.text, QStringLiteral("b"));
  EXPECT_FALSE(undo.canUndo());
}
