// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "Platform/updates/UpdateFeed.h"
#include "tests/Platform/updates/UpdateTestSupport.h"

namespace nv {
namespace {

using platform::UpdateError;
using platform::UpdateItem;

// Feeds are checked in two steps: `readUpdateFeed` tests the XML and its items against the trusted
// identifier, architecture and public key, and `chooseUpdate` picks a version newer than the
// current one. `choose` runs both and returns the first error, so a test sees one result for the
// whole path. Each test gets a fresh key pair, which signs its items and also supplies the trusted
// key. The last test takes an item from the signing tool instead and sends it down the same path.
class UpdateFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = testing::UpdateTestKey::make();
    // A raw Ed25519 public key has 32 bytes. `make` returns empty arrays when it fails, so this
    // stops a test that would otherwise run without a key.
    ASSERT_EQ(key_.publicKey.size(), 32);
  }
  platform::UpdateFeedTrust trust() const {
    return {QString::fromLatin1(testing::updateTestIdentifier()), QStringLiteral("x86_64"), key_.publicKey};
  }
  // The default of 110 lies below the versions of the well-formed test items, so an item that
  // passes the checks is also new enough to be chosen.
  platform::Result<UpdateItem, UpdateError> choose(const QByteArray& feed, const QString& current = "110") {
    const auto reading = platform::readUpdateFeed(feed, trust());
    if (!reading) return reading.error();
    return platform::chooseUpdate(reading.value(), current);
  }

  testing::UpdateTestKey key_;
};

// Comparing as text would put "1.10" before "1.9"; as numbers, 10 is above 9. A missing component
// counts as zero, so "1.0" equals "1" and "1.2" is below "1.2.1".
TEST(UpdateVersionTest, ComparesComponentsAsNumbers) {
  EXPECT_GT(platform::compareUpdateVersions("1.10", "1.9"), 0);
  EXPECT_EQ(platform::compareUpdateVersions("1.0", "1"), 0);
  EXPECT_LT(platform::compareUpdateVersions("1.2", "1.2.1"), 0);
  EXPECT_GT(platform::compareUpdateVersions("130", "120"), 0);
  // The last string holds nothing but digits, so it is refused for its length alone.
  for (const char* bad : {"", "1.", ".1", "1..2", "1.a", "-1", " 1", "1234567890"}) {
    EXPECT_FALSE(platform::isUpdateVersion(bad)) << bad;
  }
}

TEST_F(UpdateFeedTest, ChoosesTheNewestVerifiedItemForThisArchitecture) {
  const QByteArray feed = testing::updateTestFeed({
      signedTestItem(key_, testing::updateTestItem("120", "x86_64")),
      signedTestItem(key_, testing::updateTestItem("130")),
      signedTestItem(key_, testing::updateTestItem("140", "arm64")),
  });
  const auto chosen = choose(feed);
  ASSERT_TRUE(chosen) << chosen.error().description.toStdString();
  // Comparing the whole item also checks that the notes, which contain a line break, "<" and "&",
  // come through the XML unchanged.
  EXPECT_EQ(chosen.value(), testing::updateTestItem("130"));
  // An update must be strictly newer: with 130 running, the 130 in the feed no longer counts.
  const auto none = choose(feed, "130");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().code, UpdateError::noUpdateFound);
  EXPECT_EQ(choose(testing::updateTestFeed({})).error().code, UpdateError::noUpdateFound);
}

// The item is built on demand from the test's key, so a case can also ignore that key and sign
// with another one.
struct RefusedItemCase {
  const char* name;
  std::function<QByteArray(const testing::UpdateTestKey& key)> item;
};

TEST_F(UpdateFeedTest, RefusesEveryForgedAlteredOrMalformedItem) {
  using testing::signedTestItem;
  using testing::updateTestItem;
  // Changes the item before signing, so the signature matches the bad value and the refusal has to
  // come from the check on the field itself.
  const auto altered = [](std::function<void(UpdateItem&)> change) {
    return [change](const testing::UpdateTestKey& key) {
      UpdateItem item = updateTestItem("130");
      change(item);
      return signedTestItem(key, item);
    };
  };
  // Changes the finished XML after signing. `replace` acts on each match, so "nu:signature>"
  // renames the opening and the closing tag together. If the text were not found, the item would
  // stay sound, be accepted and fail the case.
  const auto edited = [](const char* from, const char* to) {
    return [from, to](const testing::UpdateTestKey& key) {
      return signedTestItem(key, updateTestItem("130")).replace(from, to);
    };
  };
  // Most cases change one thing in an item that is otherwise acceptable, which ties the refusal to
  // that change. The notes case has 65537 one-byte characters, one more than 64 KiB.
  const std::vector<RefusedItemCase> cases = {
      {"notes changed after signing", edited("What is new", "What is old")},
      {"signed for another identifier",
       [](const testing::UpdateTestKey& key) { return signedTestItem(key, updateTestItem("130"), "app.other"); }},
      {"signed with another key",
       [](const testing::UpdateTestKey&) {
         return signedTestItem(testing::UpdateTestKey::make(), updateTestItem("130"));
       }},
      {"line feed in a one-line field", altered([](UpdateItem& item) { item.shortVersion += "\nextra"; })},
      {"carriage return in a one-line field", altered([](UpdateItem& item) { item.releasePage += "\r"; })},
      {"package over http", altered([](UpdateItem& item) { item.packageAddress = "http://downloads.test.example/n"; })},
      {"release page without a host", altered([](UpdateItem& item) { item.releasePage = "https:///releases"; })},
      {"address with user information",
       altered([](UpdateItem& item) { item.packageAddress = "https://user:pw@downloads.test.example/n"; })},
      {"upper-case SHA-256", altered([](UpdateItem& item) { item.packageSHA256 = QString(64, u'A'); })},
      {"malformed version", altered([](UpdateItem& item) { item.version = "1.3b"; })},
      {"another architecture", altered([](UpdateItem& item) { item.architecture = "arm64"; })},
      {"notes over 64 KiB", altered([](UpdateItem& item) { item.notes = QString(64 * 1024 + 1, u'x'); })},
      {"missing SHA-256", edited("nu:sha256=", "nu:other=")},
      {"missing signature", edited("nu:signature>", "nu:unsigned>")},
      {"short signature", edited("<nu:signature>", "<nu:signature>AAAA")},
      {"repeated version", edited("<nu:shortVersion>", "<nu:version>130</nu:version><nu:shortVersion>")},
      {"critical that is no Boolean", edited("<link>", "<nu:critical>yes</nu:critical><link>")},
  };
  std::vector<QByteArray> items;
  for (const RefusedItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    items.push_back(c.item(key_));
    const auto chosen = choose(testing::updateTestFeed({items.back()}));
    ASSERT_FALSE(chosen);
    // A feed without items gives `noUpdateFound`, so this code also proves that an item was there
    // and was refused. If signing had failed and left an empty array, the case would not pass.
    EXPECT_EQ(chosen.error().code, UpdateError::noAcceptableEntry);
  }
  // Beside a sound item, each is passed over.
  items.push_back(signedTestItem(key_, updateTestItem("120")));
  // The sound item has the lower version, 120, so a refused 130 that was let through would be
  // chosen in its place.
  const auto chosen = choose(testing::updateTestFeed(QList<QByteArray>(items.begin(), items.end())));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen.value().version, "120");
}

// These faults concern the document and not an item, so the sound item inside some of these feeds
// must not be offered.
TEST_F(UpdateFeedTest, UnreadableFeedsAreRefusedWhole) {
  const QByteArray item = signedTestItem(key_, testing::updateTestItem("130"));
  const QByteArray sound = testing::updateTestFeed({item});
  QByteArray doctype = sound;
  // The result is still well-formed XML around a validly signed item, so it is the DOCTYPE that
  // gets the feed refused.
  doctype.replace("<rss", "<!DOCTYPE rss [<!ENTITY x \"y\">]>\n<rss");
  // The closing tags with their line feeds take 18 bytes; cutting 20 also removes the line feed
  // after the item and the item's last byte. The last two feeds are well-formed, but one has the
  // wrong root element and the other has no channel.
  for (const QByteArray& feed : {QByteArray(), doctype, sound.left(sound.size() - 20), QByteArray("not xml at all"),
                                 QByteArray("<feed><channel/></feed>"), QByteArray("<rss version=\"2.0\"/>")}) {
    SCOPED_TRACE(feed.left(60).toStdString());
    const auto chosen = choose(feed);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error().code, UpdateError::feedNotReadable);
  }
}

// Checks that the tool and the reader agree on the signed form: what the tool prints goes into a
// feed as it stands, under the identifier and key that `trust` names.
TEST_F(UpdateFeedTest, TheSigningToolMakesItemsTheFeedAccepts) {
  QTemporaryDir folder;
  QFile keyFile(folder.filePath("key.pem"));
  ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
  keyFile.write(key_.privatePEM);
  // Closing writes out the buffered data, which the tool, a separate process, could otherwise
  // miss.
  keyFile.close();
  QFile notes(folder.filePath("notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("Faster export.\nFewer bugs.");
  notes.close();

  QProcess tool;
  tool.start(NORVEL_UPDATE_SIGN, {"--key",           keyFile.fileName(),
                                  "--identifier",    testing::updateTestIdentifier(),
                                  "--version",       "130",
                                  "--short-version", "1.3",
                                  "--architecture",  "x86_64",
                                  "--release-page",  "https://norvel.test.example/1.3",
                                  "--package",       "https://downloads.test.example/norvel-1.3.tar.gz",
                                  "--length",        "4096",
                                  "--sha256",        QString(64, u'0'),
                                  "--notes",         notes.fileName()});
  ASSERT_TRUE(tool.waitForFinished(30000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const auto chosen = choose(testing::updateTestFeed({tool.readAllStandardOutput()}));
  ASSERT_TRUE(chosen) << chosen.error().description.toStdString();
  EXPECT_EQ(chosen.value().shortVersion, "1.3");
  EXPECT_EQ(chosen.value().notes, "Faster export.\nFewer bugs.");

  // The first run has ended and its output has been read, so the same process object can be
  // started again.
  tool.start(NORVEL_UPDATE_SIGN, {"--key", keyFile.fileName(), "--public-key"});
  ASSERT_TRUE(tool.waitForFinished(30000));
  // The tool prints the raw key as base64; trimming removes the line end before decoding.
  EXPECT_EQ(QByteArray::fromBase64(tool.readAllStandardOutput().trimmed()), key_.publicKey);
}

}  // namespace
}  // namespace nv
