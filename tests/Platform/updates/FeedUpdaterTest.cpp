// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Localization.h"
#include "Platform/updates/FeedUpdater.h"
#include "Platform/updates/UpdateWindow.h"
#include "tests/Platform/updates/UpdateTestSupport.h"
#include "tests/support/HttpsTestServer.h"

namespace nv {
namespace {

using platform::UpdateCheckKind;
using platform::UpdateError;
using platform::UpdateItem;
using platform::UpdaterUserInterface;
using testing::HttpsTestServer;

// Records what the updater shows and answers as told; with no answer set,
// the update window stays open until `answer` is called.
class ScriptedUpdaterInterface : public UpdaterUserInterface {
 public:
  // The updater owns the interface object, so the records live in this separate struct behind a
  // shared pointer. The fixture keeps its own reference and can still read them after the updater
  // has been destroyed.
  struct Shown {
    std::vector<UpdateItem> updates;
    QStringList alerts;
    std::optional<Choice> answer = Choice::remindMeLater;
    // Empty until an update is shown while `answer` is unset; calling it then is the user's
    // choice.
    std::function<void(Choice)> open;
  };
  explicit ScriptedUpdaterInterface(std::shared_ptr<Shown> shown) : shown_(std::move(shown)) {}

  void showUpdate(const QString&, const QString&, const QString&, const UpdateItem& item,
                  std::function<void(Choice)> chosen) override {
    // Recorded before the answer is given, because the callback may run the rest of the update
    // cycle before it returns.
    shown_->updates.push_back(item);
    if (shown_->answer) {
      // The choice arrives from inside `showUpdate`, so the updater has to cope with an answer
      // that comes before this call returns.
      chosen(*shown_->answer);
    } else {
      shown_->open = std::move(chosen);
    }
  }
  // Title and text are joined so that a test can check the title alone with `startsWith`, or the
  // whole alert with one comparison.
  void showAlert(const QString& title, const QString& text) override { shown_->alerts << title + " | " + text; }

 private:
  std::shared_ptr<Shown> shown_;
};

// Each finished run adds one entry to `cycles`, with nullopt for a run that ended without an
// error. The size of `cycles` is therefore the run counter that `finishes` waits on.
class RecordingUpdaterDelegate : public platform::UpdaterDelegate {
 public:
  bool takeOver = false;
  std::vector<UpdateItem> waiting;
  std::vector<std::optional<int>> cycles;  // the error code of each finished run

  bool updateIsWaiting(const UpdateItem& item) override {
    waiting.push_back(item);
    return takeOver;
  }
  void updateCycleFinished(UpdateCheckKind, const std::optional<UpdateError>& error) override {
    cycles.push_back(error ? std::optional<int>(error->code) : std::nullopt);
  }
};

// Builds a whole response whose Content-Length is taken from the body, so "missing" declares 7
// bytes. Extra headers are spliced in as they stand, so each must bring its own "\r\n".
QByteArray httpReply(const QByteArray& status, const QByteArray& body, const QByteArray& headers = {}) {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers +
         "Connection: close\r\n\r\n" + body;
}

// Runs a real `FeedUpdater` against a local HTTPS server. `SetUp` makes the key, certificate,
// server, settings store and signed feed; a test may then replace the reply or the stored settings
// and calls `makeUpdater`. Results come back through `shown_` and `delegate_`, and `finishes`
// turns the event loop until the run has been reported. The updater holds plain pointers to
// `store_` and `delegate_`, so it must go before the fixture does; a local variable in the test
// body does.
class FeedUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    key_ = testing::UpdateTestKey::make();
    QString error;
    certificates_ = testing::TestCertificates::make(folder_.path(), "updates.test.example", error);
    ASSERT_TRUE(certificates_) << error.toStdString();
    server_ = std::make_unique<HttpsTestServer>(*certificates_, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    store_ = platform::UserDefaults::inMemory();
    // For version 110 on x86_64 the answer is 130: 120 fits but is older, and 140 is newer but
    // built for arm64.
    feed_ = testing::updateTestFeed({
        signedTestItem(key_, testing::updateTestItem("120")),
        signedTestItem(key_, testing::updateTestItem("130", "x86_64")),
        signedTestItem(key_, testing::updateTestItem("140", "arm64")),
    });
    server_->setReply({httpReply("200 OK", feed_)});
  }

  std::unique_ptr<platform::FeedUpdater> makeUpdater(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    platform::FeedUpdaterConfiguration configuration;
    configuration.productName = "Norvel";
    configuration.identifier = testing::updateTestIdentifier();
    configuration.version = "110";
    configuration.shortVersion = "1.110";
    configuration.architecture = "x86_64";
    configuration.publicKey = key_.publicKey;
    configuration.feedAddress = "https://updates.test.example/feed.xml";
    configuration.store = store_.get();
    configuration.transport.caFile = certificates_->caFile;
    // Sends connections for the named host and port 443 to the local server's port. The address,
    // the certificate name and the Host header stay as they would be in use, and no name lookup is
    // needed.
    configuration.transport.connectTo = QStringLiteral("updates.test.example:443:127.0.0.1:%1").arg(server_->port());
    configuration.transport.timeout = timeout;
    auto updater =
        std::make_unique<platform::FeedUpdater>(configuration, std::make_unique<ScriptedUpdaterInterface>(shown_));
    updater->setDelegate(&delegate_);
    return updater;
  }
  // Waits for the run under way to end.
  bool finishes(std::size_t cycles) {
    // `cycles` is the total since the fixture was made, not the number of further runs. The 15
    // seconds exceed the default transport timeout of 10, so a fetch that times out is still seen
    // to end.
    return QTest::qWaitFor([&] { return delegate_.cycles.size() >= cycles; }, 15000);
  }

  QTemporaryDir folder_;
  testing::UpdateTestKey key_;
  std::optional<testing::TestCertificates> certificates_;
  std::unique_ptr<HttpsTestServer> server_;
  std::unique_ptr<platform::UserDefaults> store_;
  QByteArray feed_;
  std::shared_ptr<ScriptedUpdaterInterface::Shown> shown_ = std::make_shared<ScriptedUpdaterInterface::Shown>();
  RecordingUpdaterDelegate delegate_;
};

// Skipping a version silences background checks only: the run after the skip finds nothing, and
// the user's own check offers 130 again.
TEST_F(FeedUpdaterTest, ShowsTheNewestUpdateAndHonoursASkippedVersion) {
  auto updater = makeUpdater();
  shown_->answer = UpdaterUserInterface::Choice::skipThisVersion;
  updater->checkForUpdates();
  ASSERT_TRUE(finishes(1));
  ASSERT_EQ(shown_->updates.size(), 1u);
  EXPECT_EQ(shown_->updates[0], testing::updateTestItem("130", "x86_64"));
  EXPECT_EQ(store_->string("updater.skippedVersion"), "130");
  const auto request = server_->lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->target, "/feed.xml");
  bool agentSent = false;
  for (const auto& [name, value] : request->headers) {
    // The names are compared in lower case because HTTP header names ignore case. The value is put
    // together from the configuration: product name, short version, version and architecture.
    agentSent = agentSent || (name.toLower() == "user-agent" && value == "Norvel/1.110 (110; Linux x86_64)");
  }
  EXPECT_TRUE(agentSent);

  updater->checkForUpdatesInBackground();
  ASSERT_TRUE(finishes(2));
  // 120 is newer than the running 110 too, but it is not offered in place of the skipped 130.
  // Being a background run, it raises no alert either.
  EXPECT_EQ(delegate_.cycles[1], UpdateError::noUpdateFound);
  EXPECT_EQ(shown_->updates.size(), 1u);
  EXPECT_TRUE(shown_->alerts.isEmpty());

  shown_->answer = UpdaterUserInterface::Choice::remindMeLater;
  updater->checkForUpdates();
  ASSERT_TRUE(finishes(3));
  ASSERT_EQ(shown_->updates.size(), 2u);
  EXPECT_EQ(shown_->updates[1].version, "130");
}

// A background find is handed to the delegate and kept in the updater instead of being shown. The
// user's next check shows the kept item, which also clears it.
TEST_F(FeedUpdaterTest, AWaitingUpdateIsShownAtTheNextUserCheckWithoutARequest) {
  auto updater = makeUpdater();
  updater->checkForUpdatesInBackground();
  ASSERT_TRUE(finishes(1));
  // Finding an update counts as success even though no window was opened for it.
  EXPECT_EQ(delegate_.cycles[0], std::nullopt);
  ASSERT_EQ(delegate_.waiting.size(), 1u);
  EXPECT_TRUE(shown_->updates.empty());
  ASSERT_TRUE(updater->waitingUpdate());

  server_->stop();  // a request now would fail
  updater->checkForUpdates();
  ASSERT_TRUE(finishes(2));
  ASSERT_EQ(shown_->updates.size(), 1u);
  EXPECT_EQ(shown_->updates[0].version, "130");
  EXPECT_TRUE(shown_->alerts.isEmpty());
  EXPECT_FALSE(updater->waitingUpdate());
}

// The same version is marked as skipped beforehand, so this shows that a critical item overrides
// the skip as well as the waiting; the delegate is not asked about it.
TEST_F(FeedUpdaterTest, ACriticalUpdateFoundInTheBackgroundIsShownAtOnce) {
  UpdateItem critical = testing::updateTestItem("150");
  critical.critical = true;
  server_->setReply({httpReply("200 OK", testing::updateTestFeed({signedTestItem(key_, critical)}))});
  store_->set(QStringLiteral("150"), QStringLiteral("updater.skippedVersion"));
  auto updater = makeUpdater();
  updater->checkForUpdatesInBackground();
  ASSERT_TRUE(finishes(1));
  EXPECT_TRUE(delegate_.waiting.empty());
  ASSERT_EQ(shown_->updates.size(), 1u);
  EXPECT_TRUE(shown_->updates[0].critical);
}

TEST_F(FeedUpdaterTest, CanCheckIsFalseFromTheCheckUntilItsWindowCloses) {
  auto updater = makeUpdater();
  std::vector<bool> heard;
  // The observer hears the current value on registering, which is the first `true` in the list
  // compared below.
  const auto stop = updater->observeCanCheck([&](bool canCheck) { heard.push_back(canCheck); });
  // Without an answer the window stays open, which keeps the run going until the test answers.
  shown_->answer.reset();
  updater->checkForUpdates();
  // Checked before the event loop turns: the state must change within the call itself, or a second
  // check could slip in.
  EXPECT_FALSE(updater->canCheckForUpdates());
  EXPECT_TRUE(updater->updateInProgress());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(shown_->open); }, 15000));
  updater->checkForUpdates();  // no second run
  updater->checkForUpdatesInBackground();
  EXPECT_FALSE(updater->canCheckForUpdates());
  // Answering ends the run synchronously, so the state can be read on the next line without
  // waiting.
  shown_->open(UpdaterUserInterface::Choice::remindMeLater);
  EXPECT_TRUE(updater->canCheckForUpdates());
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(delegate_.cycles.size(), 1u);
  EXPECT_EQ(shown_->updates.size(), 1u);
  // `heard` is declared after `updater` and is destroyed before it, so the observer must be
  // removed while the vector still exists.
  stop();
}

// The codes tell the stages apart: fetching, reading the XML, and finding an acceptable item. A
// feed whose one item is refused gives `noAcceptableEntry`, while an empty feed simply means up to
// date. One updater serves all cases, so each failure must also leave it able to check again.
TEST_F(FeedUpdaterTest, FailedFetchesAreUpdateErrors) {
  struct Case {
    const char* name;
    HttpsTestServer::Reply reply;
    int code;
  };
  const std::vector<Case> cases = {
      {"not found", {httpReply("404 Not Found", "missing")}, UpdateError::feedNotFetched},
      {"redirect to http",
       {httpReply("302 Found", "", "Location: http://updates.test.example/feed.xml\r\n")},
       UpdateError::feedNotFetched},
      {"2 MiB declared", {"HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n<rss>"}, UpdateError::feedNotFetched},
      {"zero bytes", {httpReply("200 OK", "")}, UpdateError::feedNotReadable},
      {"not well-formed", {httpReply("200 OK", "<rss><channel>")}, UpdateError::feedNotReadable},
      {"every item refused",
       {httpReply("200 OK", testing::updateTestFeed(
                                {signedTestItem(testing::UpdateTestKey::make(), testing::updateTestItem("130"))}))},
       UpdateError::noAcceptableEntry},
      {"up to date", {httpReply("200 OK", testing::updateTestFeed({}))}, UpdateError::noUpdateFound},
  };
  auto updater = makeUpdater();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->setReply(c.reply);
    // Runs add up over the cases, so each waits for one more than it started with.
    const std::size_t before = delegate_.cycles.size();
    shown_->alerts.clear();
    updater->checkForUpdates();
    ASSERT_TRUE(finishes(before + 1));
    EXPECT_EQ(delegate_.cycles.back(), c.code);
    EXPECT_TRUE(shown_->updates.empty());
    ASSERT_EQ(shown_->alerts.size(), 1);
    EXPECT_TRUE(
        shown_->alerts[0].startsWith(c.code == UpdateError::noUpdateFound ? "You’re up to date!" : "Update Error!"))
        << shown_->alerts[0].toStdString();
  }
  // The alerts left here are those of the last case, so "up to date" has to stay at the end of the
  // table.
  EXPECT_EQ(shown_->alerts[0], "You’re up to date! | Norvel 1.110 (110) is the newest version available.");
}

// A server that sends nothing must end as a failed fetch once the one-second timeout has passed.
// Destroying the updater during a second fetch must end it without a report to the delegate.
TEST_F(FeedUpdaterTest, ASilentServerTimesOutAndQuittingEndsAFetch) {
  server_->setReply({{}, true});
  auto updater = makeUpdater(std::chrono::seconds(1));
  updater->checkForUpdatesInBackground();
  ASSERT_TRUE(finishes(1));
  EXPECT_EQ(delegate_.cycles[0], UpdateError::feedNotFetched);

  updater->checkForUpdates();
  // Long enough for the fetch to get under way, yet well short of the one-second timeout.
  QTest::qWait(200);
  updater.reset();
  QTest::qWait(100);
  EXPECT_EQ(delegate_.cycles.size(), 1u);
  EXPECT_TRUE(shown_->updates.empty());
}

TEST_F(FeedUpdaterTest, TheSwitchIsOffByDefaultAndNothingIsFetchedOfItself) {
  auto updater = makeUpdater();
  EXPECT_FALSE(updater->automaticallyChecksForUpdates());
  // Turns the event loop, so that a check scheduled at construction would have had time to reach
  // the server.
  QTest::qWait(300);
  EXPECT_FALSE(server_->lastRequest());
  updater->setAutomaticallyChecksForUpdates(true);
  EXPECT_EQ(store_->object("updater.checksAutomatically"), QVariant(true));
  // Never checked before: the scheduled check is due at once.
  ASSERT_TRUE(finishes(1));
  EXPECT_TRUE(server_->lastRequest());
  EXPECT_GT(store_->doubleValue("updater.lastCheckTime"), 0);
}

}  // namespace
}  // namespace nv

namespace nv::platform {
namespace {

// The language is shared by the whole process, so it is set back before the test ends. The title
// is copied first because the window is deleted before the comparison.
TEST(UpdateWindowTextTest, FollowsTheInterfaceLanguage) {
  ASSERT_TRUE(Localization::setLanguage(QStringLiteral("ja")));
  UpdateItem item;
  item.version = "130";
  item.shortVersion = "1.3";
  auto* window = new UpdateWindow("Norvel", "1.1", "110", item, [](UpdaterUserInterface::Choice) {});
  const QString title = window->windowTitle();
  delete window;
  Localization::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(title, QString::fromUtf8("ソフトウェア・アップデート"));
}

}  // namespace
}  // namespace nv::platform
