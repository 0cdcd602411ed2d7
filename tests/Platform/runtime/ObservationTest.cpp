// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "Platform/runtime/Observation.h"

using namespace nv::platform;

namespace {

// Gives the tests an object with two observed properties on one registrar. withObservationTracking
// runs its first block, records the properties read there with get(), and calls its second block
// once, after the first later change to one of them. The tests set values and count those calls,
// also when a recorded object is freed before or during the call.
class Model : public ObservableObject {
 public:
  // Has to stay ahead of the properties: members are built in declaration order and both are
  // handed the registrar. Destruction runs in reverse, so it also outlives them.
  ObservationRegistrar registrar{this};
  Observed<int> count{registrar, QStringLiteral("count")};
  Observed<QString> name{registrar, QStringLiteral("name")};
};

}  // namespace

TEST(Observation, TrackingFiresOnceAfterTheFirstChangeOfARecordedProperty) {
  Model model;
  int fired = 0;
  int seenInCallback = -1;
  withObservationTracking([&] { (void)model.count.get(); },
                          [&] {
                            ++fired;
                            seenInCallback = model.count.peek();
                          });
  model.name.set(QStringLiteral("unread"));
  EXPECT_EQ(fired, 0);
  model.count.set(3);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(seenInCallback, 3);  // called after the new value is stored
  model.count.set(4);
  EXPECT_EQ(fired, 1);
}

TEST(Observation, EqualValueSkipTellsNoOneWhilePlainSetAlwaysTells) {
  Model model;
  std::vector<QString> signals_;
  QObject::connect(&model, &ObservableObject::willChange, [&](const QString& p) { signals_.push_back("will " + p); });
  QObject::connect(&model, &ObservableObject::didChange, [&](const QString& p) { signals_.push_back("did " + p); });
  int fired = 0;
  withObservationTracking([&] { (void)model.count.get(); }, [&] { ++fired; });
  // A new count already holds 0, so this is no change and the tracking stays armed for the plain
  // set(0) below, which tells although the value is equal.
  EXPECT_FALSE(model.count.setIfChanged(0));
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(signals_.empty());
  model.count.set(0);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(signals_, (std::vector<QString>{"will count", "did count"}));
}

TEST(Observation, NestedReadsCountForTheOuterTrackingAndPeekIsNotRecorded) {
  Model model;
  int outer = 0;
  int inner = 0;
  withObservationTracking(
      [&] {
        (void)model.count.peek();
        // The one read of name arms both trackings, so a single change to it calls both blocks.
        withObservationTracking([&] { (void)model.name.get(); }, [&] { ++inner; });
      },
      [&] { ++outer; });
  model.count.set(1);
  EXPECT_EQ(outer, 0);
  model.name.set(QStringLiteral("x"));
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 1);
}

TEST(Observation, AnObjectFreedByTheCallbackOrBeforeAChangeIsSafe) {
  auto model = std::make_unique<Model>();
  int fired = 0;
  withObservationTracking([&] { (void)model->count.get(); },
                          [&] {
                            ++fired;
                            // Frees the object whose set() is still on the stack, so set() cannot
                            // rely on its members once the callback has run.
                            model.reset();
                          });
  model->count.set(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(model, nullptr);

  auto first = std::make_unique<Model>();
  Model second;
  withObservationTracking(
      [&] {
        (void)first->count.get();
        (void)second.count.get();
      },
      [&] { ++fired; });
  // Only one of the two recorded objects goes away; the change to second must still get through
  // and take fired from 1 to 2.
  first.reset();
  second.count.set(1);
  EXPECT_EQ(fired, 2);

  // An object read and freed while the tracking still records.
  Model kept;
  withObservationTracking(
      [&] {
        // Destroyed at the end of this block, before the tracking has finished recording; the read
        // of kept.name must still count and take fired to 3.
        Model temporary;
        (void)temporary.count.get();
        (void)kept.name.get();
      },
      [&] { ++fired; });
  kept.name.set(QStringLiteral("x"));
  EXPECT_EQ(fired, 3);
}
