// SPDX-License-Identifier: GPL-3.0-or-later
// The update controller: the feed chosen for the processor, the failure
// mark, the prepared-update prompt and when it shows, the automatic-check
// switch read back from the updater, a package-managed build that makes no
// updater, and, end to end, the real feed updater against a loopback server.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "App/shell/AppUpdates.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/updates/FeedUpdater.h"
#include "tests/App/shell/FakeSoftwareUpdater.h"
#include "tests/Platform/updates/UpdateTestSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/HttpsTestServer.h"

namespace nv {
namespace {

using nv::testing::FakeSoftwareUpdater;
using platform::UpdateCheckKind;
using platform::UpdateError;

// Drives AppUpdates through a fake updater, then once through a real FeedUpdater. The first tests
// vary an AppInfo built here to see which builds get a feed address. The AppUpdatesTest fixture
// hands AppUpdates a factory and an activity callback; the factory gives away the fake but keeps a
// raw pointer to it, through which a test changes the updater's state and reads its counters.
// Where a prompt is wanted, a test plays the updater's part with updateIsWaiting and then
// updateCycleFinished before it reports activation. Deferred work shows only after the event loop
// has turned.
AppInfo releaseInfo(QStringList architectures) {
  AppInfo info;
  info.identifier = QStringLiteral("app.norvel.Norvel");
  info.shortVersion = QStringLiteral("1.2");
  info.build = QStringLiteral("120");
  info.feed = info.releaseFeed = QStringLiteral("https://updates.norvel.example/linux/feed.xml");
  info.publicKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());
  info.architectures = std::move(architectures);
  return info;
}

TEST(AppUpdatesFeedTest, OnlyASingleArchitectureReleaseBuildReadingTheGenericFeedGetsItsProcessorsFeed) {
  EXPECT_EQ(AppUpdates::feedAddress(releaseInfo({"arm64"})),
            QStringLiteral("https://updates.norvel.example/linux/feed-arm64.xml"));
  EXPECT_EQ(AppUpdates::feedAddress(releaseInfo({"x86_64"})),
            QStringLiteral("https://updates.norvel.example/linux/feed-x86_64.xml"));
  // Only the identifier differs from the accepted case: with the same feed and a single
  // architecture, the .dev build still gets no address.
  AppInfo development = releaseInfo({"x86_64"});
  development.identifier = QStringLiteral("app.norvel.Norvel.dev");
  AppInfo otherFeed = releaseInfo({"x86_64"});
  // Just the case of the last letter differs from releaseFeed, so the comparison has to be exact
  // and case-sensitive.
  otherFeed.feed = QStringLiteral("https://updates.norvel.example/linux/feed.xmL");
  AppInfo noFeed = releaseInfo({"x86_64"});
  // Both are cleared so that they still equal each other; two matching empty feeds must not count
  // as the generic feed.
  noFeed.feed = noFeed.releaseFeed = QString();
  // The architecture list fails in three ways here: two entries, one entry that has no feed of its
  // own, and no entry.
  for (const AppInfo& info :
       {releaseInfo({"x86_64", "arm64"}), releaseInfo({"riscv64"}), releaseInfo({}), development, otherFeed, noFeed})
    EXPECT_FALSE(AppUpdates::feedAddress(info)) << info.identifier.toStdString() << " " << info.feed.toStdString();
}

TEST(AppUpdatesFeedTest, VersionTextAndWhatCountsAsAPackageManagedBuild) {
  AppInfo info = releaseInfo({"x86_64"});
  EXPECT_EQ(info.versionText(), QStringLiteral("1.2 (120)"));
  EXPECT_TRUE(info.checksOwnFeed());
  // A missing part becomes a question mark in its own place, so "1.2 (120)" turns into "1.2 (?)"
  // and the layout stays the same.
  info.build.clear();
  EXPECT_EQ(info.versionText(), QStringLiteral("1.2 (?)"));
  info.shortVersion.clear();
  EXPECT_EQ(info.versionText(), QStringLiteral("? (?)"));
  // The last key is well-formed base64, but its four characters carry only three bytes, against
  // the 32 in releaseInfo. Being decodable is therefore not enough.
  for (const char* key : {"", "not base64 !", "a2V5"}) {
    AppInfo keyed = releaseInfo({"x86_64"});
    keyed.publicKey = QString::fromLatin1(key);
    EXPECT_FALSE(keyed.checksOwnFeed()) << key;
  }
  AppInfo unfed = releaseInfo({"x86_64"});
  unfed.feed.clear();
  EXPECT_FALSE(unfed.checksOwnFeed());
  // Pins the values built into the application, so a change of its version or build number has to
  // be made here too.
  EXPECT_EQ(AppInfo::builtIn().versionText(), QStringLiteral("0.1 (1)"));
}

class AppUpdatesTest : public ::testing::Test {
 protected:
  // Builds a controller around a new fake. The factory runs during construction, so a test sets
  // automatic beforehand, while active is read through the callback at each call and can be
  // flipped later.
  std::unique_ptr<AppUpdates> make(AppInfo info = releaseInfo({"x86_64"})) {
    return std::make_unique<AppUpdates>(AppUpdates::Environment{std::move(info),
                                                                [this](const AppInfo&) {
                                                                  ++made;
                                                                  auto updater =
                                                                      std::make_unique<FakeSoftwareUpdater>();
                                                                  // The raw pointer is taken before ownership moves to
                                                                  // the caller. It is valid only while that controller
                                                                  // lives, and the next make that reaches the factory
                                                                  // replaces it.
                                                                  fake = updater.get();
                                                                  // Set before the updater is returned, so the
                                                                  // controller already finds the wanted switch
                                                                  // position when it decides on a check at start.
                                                                  fake->automatic = automatic;
                                                                  return updater;
                                                                },
                                                                [this] { return active; }});
  }
  // Makes an error in the updater's own domain unless another is given. The domain matters because
  // the same code can be harmless in one and a failure in another.
  static UpdateError error(int code, const char* domain = UpdateError::domain) {
    UpdateError made{code, QStringLiteral("failed")};
    made.errorDomain = QString::fromLatin1(domain);
    return made;
  }

  // Counts factory calls, which lets a test tell that no updater was made at all.
  int made = 0;
  bool automatic = false;
  bool active = true;
  FakeSoftwareUpdater* fake = nullptr;
};

TEST_F(AppUpdatesTest, APackageManagedBuildMakesNoUpdaterAndCannotCheck) {
  AppInfo info = releaseInfo({"x86_64"});
  info.publicKey = QStringLiteral("@@@");
  auto updates = make(info);
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(updates->available());
  EXPECT_FALSE(updates->canCheck());
  EXPECT_FALSE(updates->checksAutomatically());
  // There is no updater behind this call, since the factory never ran; the test passes if the
  // request simply returns.
  updates->checkForUpdates();
}

TEST_F(AppUpdatesTest, StartingMirrorsTheUpdaterAndChecksInTheBackgroundOnlyWhenSwitchedOn) {
  for (bool on : {false, true}) {
    automatic = on;
    auto updates = make();
    ASSERT_TRUE(fake);
    // make has only just returned, so a count of 1 means the check was started by construction
    // itself, without a call from the test.
    EXPECT_EQ(fake->backgroundChecks, on ? 1 : 0);
    EXPECT_EQ(fake->delegate, updates.get());
    EXPECT_TRUE(updates->canCheck());
    fake->setCanCheck(false);
    EXPECT_FALSE(updates->canCheck());
  }
  // The switch lives in the updater: every read asks it, every write goes there.
  auto updates = make();
  // The loop left automatic true, so this controller starts switched on. Neither write below
  // changes the value the fake holds (true to true, then false to false), yet two signals are
  // expected: changed follows each write, not each difference.
  int changes = 0;
  QObject::connect(updates.get(), &AppUpdates::changed, [&] { ++changes; });
  updates->setChecksAutomatically(true);
  EXPECT_TRUE(fake->automatic);
  fake->automatic = false;
  EXPECT_FALSE(updates->checksAutomatically());
  updates->setChecksAutomatically(false);
  EXPECT_EQ(changes, 2);
}

TEST_F(AppUpdatesTest, OnlyRealFailuresOfAnUpdateRunMarkIt) {
  auto updates = make();
  // Codes 1001 and 4007 leave the mark off only in the updater's own domain. The last row repeats
  // 1001 under another domain and must mark, so a test of the code alone would fail here.
  const struct {
    std::optional<UpdateError> error;
    bool marks;
  } cases[] = {
      {std::nullopt, false}, {error(1001), false}, {error(4007), false},
      {error(2001), true},   {error(3001), true},  {error(1001, "org.example.other"), true},
  };
  for (const auto& c : cases) {
    updates->updateCycleFinished(UpdateCheckKind::background, c.error);
    EXPECT_EQ(updates->lastCheckFailed(), c.marks) << (c.error ? c.error->code : 0);
  }
  // The last row left the mark set, so this shows that a check asked for by the user clears it at
  // once, before any result arrives.
  updates->checkForUpdates();
  EXPECT_FALSE(updates->lastCheckFailed());
  EXPECT_EQ(fake->userChecks, 1);
}

TEST_F(AppUpdatesTest, AnUpdateFoundInTheBackgroundShowsOnceTheRunEndedAndTheApplicationIsActive) {
  active = false;
  auto updates = make();
  platform::UpdateItem item = testing::updateTestItem("130");
  EXPECT_FALSE(updates->updateIsWaiting(item));
  EXPECT_EQ(updates->preparedUpdatePrompt(), AppUpdates::PreparedUpdatePrompt::awaitingCycleCompletion);
  // A run that ends without an error moves the prompt from awaitingCycleCompletion to ready. The
  // application is still inactive, so no check follows yet.
  updates->updateCycleFinished(UpdateCheckKind::background, std::nullopt);
  EXPECT_EQ(updates->preparedUpdatePrompt(), AppUpdates::PreparedUpdatePrompt::ready);
  EXPECT_EQ(fake->userChecks, 0);

  // Active, but a run is still going: it waits until the updater can check again.
  active = true;
  fake->inProgress = true;
  fake->setCanCheck(false);
  updates->applicationDidBecomeActive();
  EXPECT_EQ(fake->userChecks, 0);
  // Progress is cleared before setCanCheck, so that the updater is really free by the time the
  // controller hears it can check.
  fake->inProgress = false;
  fake->setCanCheck(true);
  EXPECT_EQ(fake->userChecks, 0) << "on the next turn, not at once";
  testwait::turn();
  EXPECT_EQ(fake->userChecks, 1);
  EXPECT_FALSE(updates->preparedUpdatePrompt());
  // The prompt was used up by the first attempt, so a second activation must not open the update
  // again.
  updates->applicationDidBecomeActive();
  EXPECT_EQ(fake->userChecks, 1);

  // Critical, or a run ending in an error: no prompt.
  item.critical = true;
  updates->updateIsWaiting(item);
  EXPECT_FALSE(updates->preparedUpdatePrompt());
  item.critical = false;
  updates->updateIsWaiting(item);
  // The waiting update is an ordinary one this time, so it is the error that drops the prompt, and
  // the activation after it finds nothing to show.
  updates->updateCycleFinished(UpdateCheckKind::background, error(2001));
  EXPECT_FALSE(updates->preparedUpdatePrompt());
  updates->applicationDidBecomeActive();
  EXPECT_EQ(fake->userChecks, 1);
}

TEST_F(AppUpdatesTest, AControllerGoneBeforeItsDeferredAttemptDoesNothing) {
  auto updates = make();
  FakeSoftwareUpdater* updater = fake;
  updates->updateIsWaiting(testing::updateTestItem("130"));
  updater->inProgress = true;
  updates->updateCycleFinished(UpdateCheckKind::background, std::nullopt);
  updater->inProgress = false;
  updater->setCanCheck(true);
  // The fake is destroyed along with the controller, so the tally is held through its own shared
  // pointer and can still be read after the reset.
  const std::shared_ptr<int> checks = updater->userCheckTally;
  // Destroyed before the event loop turns: an attempt still queued at this point must not reach
  // the controller or its updater.
  updates.reset();
  testwait::turn();
  EXPECT_EQ(*checks, 0);
}

// The real feed updater's window, recorded.
class RecordingUpdateInterface : public platform::UpdaterUserInterface {
 public:
  // The count is shared because the interface is given away to the FeedUpdater, leaving the test
  // no other hold on it.
  explicit RecordingUpdateInterface(std::shared_ptr<int> windows) : windows_(std::move(windows)) {}
  void showUpdate(const QString&, const QString&, const QString&, const platform::UpdateItem&,
                  std::function<void(Choice)> chosen) override {
    ++*windows_;
    // Answers at once, as no one is there to choose; the run can then finish and the updater
    // become free again.
    chosen(Choice::remindMeLater);
  }
  void showAlert(const QString&, const QString&) override {}

 private:
  std::shared_ptr<int> windows_;
};

TEST(AppUpdatesFeedEndToEndTest, ABackgroundCheckAtLaunchShowsTheFoundUpdateOnceTheApplicationIsActive) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const testing::UpdateTestKey key = testing::UpdateTestKey::make();
  QString error;
  const auto certificates = testing::TestCertificates::make(folder.path(), "updates.test.example", error);
  ASSERT_TRUE(certificates) << error.toStdString();
  testing::HttpsTestServer server(*certificates, error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  const QByteArray feed = testing::updateTestFeed({testing::signedTestItem(key, testing::updateTestItem("130"))});
  // Content-Length is taken from the finished feed in bytes, so the client knows where the body
  // ends.
  server.setReply({"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(feed.size()) +
                   "\r\nConnection: close\r\n\r\n" + feed});

  AppInfo info;
  info.identifier = QString::fromLatin1(testing::updateTestIdentifier());
  info.shortVersion = QStringLiteral("1.110");
  info.build = QStringLiteral("110");
  info.feed = QStringLiteral("https://updates.test.example/feed.xml");
  info.publicKey = QString::fromLatin1(key.publicKey.toBase64());
  info.architectures = {QStringLiteral("x86_64")};
  const auto store = platform::UserDefaults::inMemory();
  // Has to be stored before AppUpdates is built, since the switch is consulted at start. The
  // configuration below holds only a raw pointer to the store, which is declared earlier and so
  // outlives the controller.
  store->set(true, QStringLiteral("updater.checksAutomatically"));
  const auto windows = std::make_shared<int>(0);
  bool active = false;
  AppUpdates updates({info,
                      [&](const AppInfo& given) {
                        platform::FeedUpdaterConfiguration configuration;
                        configuration.productName = QStringLiteral("Norvel");
                        configuration.identifier = given.identifier;
                        configuration.version = given.build;
                        configuration.shortVersion = given.shortVersion;
                        configuration.architecture = given.architectures.value(0);
                        configuration.publicKey = given.verificationKey().value_or(QByteArray());
                        configuration.feedAddress = given.feed;
                        configuration.store = store.get();
                        configuration.transport.caFile = certificates->caFile;
                        configuration.transport.connectTo =
                            QStringLiteral("updates.test.example:443:127.0.0.1:%1").arg(server.port());
                        return std::make_unique<platform::FeedUpdater>(
                            configuration, std::make_unique<RecordingUpdateInterface>(windows));
                      },
                      [&] { return active; }});
  ASSERT_TRUE(updates.available());
  // Both conditions are needed: a prompt exists even while it awaits the end of the run, and
  // canCheck says nothing about whether an update was found.
  ASSERT_TRUE(QTest::qWaitFor([&] { return updates.preparedUpdatePrompt().has_value() && updates.canCheck(); }, 15000));
  EXPECT_EQ(updates.preparedUpdatePrompt(), AppUpdates::PreparedUpdatePrompt::ready);
  testwait::run(50);
  EXPECT_EQ(*windows, 0) << "no window while the application is in the background";

  active = true;
  updates.applicationDidBecomeActive();
  EXPECT_TRUE(QTest::qWaitFor([&] { return *windows == 1 && updates.canCheck(); }, 15000));
  updates.applicationDidBecomeActive();
  testwait::run(50);
  EXPECT_EQ(*windows, 1);
  // One request for the whole test: the window opened on activation shows the update that the
  // background check had already fetched.
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_FALSE(updates.preparedUpdatePrompt());
  EXPECT_FALSE(updates.lastCheckFailed());
}

}  // namespace
}  // namespace nv
