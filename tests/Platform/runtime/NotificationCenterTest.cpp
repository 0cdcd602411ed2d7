// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "Platform/runtime/NotificationCenter.h"

using namespace nv::platform;

// Posts to notification centres built inside each test, so no test hears another's observers, and
// checks who is called and in which order. An observer is chosen by name and, if it gave one, by
// sender, which is either an object or a value; a null sender takes every post of that name. Posts
// made on the main thread are delivered before post() returns, so the records can be read on the
// next line, while a post from a worker needs the main event loop to run.
TEST(NotificationCenter, SenderFilterUserInfoAndRemoval) {
  NotificationCenter centre;
  QObject a;
  QObject b;
  std::vector<QString> heard;
  const auto any = centre.addObserver(QStringLiteral("Changed"), nullptr, [&](const Notification& n) {
    heard.push_back(QStringLiteral("any:") + n.userInfo.value(QStringLiteral("k")).toString());
  });
  const auto onlyA = centre.addObserver(QStringLiteral("Changed"), &a,
                                        [&](const Notification&) { heard.push_back(QStringLiteral("a")); });
  centre.post(QStringLiteral("Changed"), &a, {{QStringLiteral("k"), QStringLiteral("1")}});
  centre.post(QStringLiteral("Changed"), &b, {{QStringLiteral("k"), QStringLiteral("2")}});
  centre.post(QStringLiteral("Other"), &a);
  // The post from a reaches both observers in the order they were added, the one from b only the
  // unfiltered one, and "Other" neither.
  EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("any:1"), QStringLiteral("a"), QStringLiteral("any:2")}));
  centre.removeObserver(any);
  centre.removeObserver(onlyA);
  heard.clear();
  centre.post(QStringLiteral("Changed"), &a);
  EXPECT_TRUE(heard.empty());
}

TEST(NotificationCenter, ValueSendersAreComparedByEquality) {
  NotificationCenter centre;
  QObject object;
  std::vector<QString> heard;
  const QUrl plan = QUrl::fromLocalFile(QStringLiteral("/w/plan.md"));
  centre.addObserver(QStringLiteral("Saved"), nullptr,
                     [&](const Notification& n) { heard.push_back(QStringLiteral("any:") + n.value.toUrl().path()); });
  centre.addValueObserver(QStringLiteral("Saved"), plan,
                          [&](const Notification&) { heard.push_back(QStringLiteral("plan")); });
  centre.addObserver(QStringLiteral("Saved"), &object,
                     [&](const Notification&) { heard.push_back(QStringLiteral("object")); });
  // This URL is built anew from the same path, so it matches the observer's plan by content and
  // not by being the same object.
  centre.postValue(QStringLiteral("Saved"), QUrl::fromLocalFile(QStringLiteral("/w/plan.md")));
  centre.postValue(QStringLiteral("Saved"), QUrl::fromLocalFile(QStringLiteral("/w/other.md")));
  centre.post(QStringLiteral("Saved"), &object);
  // The last post carries an object and no value, so the unfiltered observer records an empty path
  // after "any:". Value posts do not reach the object's observer, nor the object's post the one
  // for plan.
  EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("any:/w/plan.md"), QStringLiteral("plan"),
                                         QStringLiteral("any:/w/other.md"), QStringLiteral("any:"),
                                         QStringLiteral("object")}));
}

TEST(NotificationCenter, ObserversRemovedDuringDeliveryAreNotCalled) {
  NotificationCenter centre;
  int second = 0;
  int added = 0;
  // Declared ahead of the first observer because its block refers to this variable and reads it
  // only during the post, when the second addObserver has filled it in.
  NotificationCenter::Token secondToken = 0;
  centre.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) {
    centre.removeObserver(secondToken);
    centre.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { ++added; });
  });
  secondToken = centre.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { ++second; });
  centre.post(QStringLiteral("N"));
  EXPECT_EQ(second, 0);
  EXPECT_EQ(added, 0);  // added during the post: hears only later ones
  centre.post(QStringLiteral("N"));
  // The second post runs the first block again and adds one more observer, but only the one added
  // during the first post hears it, hence 1 and not 2.
  EXPECT_EQ(added, 1);
}

TEST(NotificationCenter, DestroyedSenderFilterHearsNothingMore) {
  NotificationCenter centre;
  auto sender = std::make_unique<QObject>();
  const QObject* address = sender.get();
  int heard = 0;
  centre.addObserver(QStringLiteral("N"), sender.get(), [&](const Notification&) { ++heard; });
  sender.reset();
  centre.post(QStringLiteral("N"), address);  // another object may now live there
  // Matching on the address alone would have made this 1: the filter has to end with the object it
  // was set for.
  EXPECT_EQ(heard, 0);
}

TEST(NotificationCenter, PostsFromOtherThreadsAreDeliveredOnTheMainThread) {
  NotificationCenter centre;
  QThread* deliveredOn = nullptr;
  QEventLoop loop;
  centre.addObserver(QStringLiteral("Done"), nullptr, [&](const Notification& n) {
    deliveredOn = QThread::currentThread();
    EXPECT_EQ(n.userInfo.value(QStringLiteral("n")).toInt(), 7);
    loop.quit();
  });
  std::unique_ptr<QThread> worker(QThread::create([&] {
    centre.post(QStringLiteral("Done"), nullptr, {{QStringLiteral("n"), 7}});
  }));
  worker->start();
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a safety net, not a timing check
  loop.exec();
  // The loop has to run before this wait, since delivery needs the main thread to be free. The
  // wait itself is needed because the worker's block refers to locals of this test and a QThread
  // must not be destroyed while it runs.
  worker->wait();
  // If the timer ended the loop instead of the block, deliveredOn is still null and the comparison
  // fails.
  EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
