// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "Editor/workspace/CloudDocumentSnapshot.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Platform/text/Uuid.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using platform::FileErrorCode;

// Exercises how a cloud workspace keeps the revisions of a document as JSON records in a slot
// folder, and how a load weighs those records against the document's own bytes. Each test starts
// from an enabled workspace with one document holding "base" and no records. Tests load a snapshot
// and hand it to save as the base, so the snapshot passed on decides whether a save continues the
// history or forks it. Other tests write records by hand to reach states that the saves here do
// not produce.
class CloudRevisionsTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    root = path(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/notes")));
    // An optional, because the root path is known only once the sandbox has been set up.
    cloud.emplace(root);
    ASSERT_TRUE(cloud->enable());
    document = root + QStringLiteral("/notes/plan.md");
    write(document, "base");
  }
  QString slot() const { return cloud->slotFolder(QStringLiteral("notes/plan.md")); }
  // Hidden files are included so that a stray dot file would also show up in the counts. A missing
  // slot folder gives an empty list.
  QStringList slotEntries() const { return QDir(slot()).entryList(QDir::Files | QDir::Hidden); }
  CloudDocumentSnapshot loaded() const {
    auto snapshot = cloud->load(document);
    // ASSERT cannot be used in a function that returns a value, so a failed load is recorded here
    // and an empty snapshot returned, without touching the missing value.
    EXPECT_TRUE(snapshot);
    return snapshot ? snapshot.value() : CloudDocumentSnapshot{};
  }
  static QList<QByteArray> texts(const CloudDocumentSnapshot& snapshot) {
    QList<QByteArray> out;
    for (const CloudDocumentVersion& v : snapshot.versions) out.append(v.data);
    return out;
  }
  // Writes a record file by hand.
  void plant(const CloudRevision& record, const QString& name = {}) {
    // Before the first save there is no slot folder, so it is made here.
    ASSERT_TRUE(CloudWorkspace::ensureDirectory(slot()));
    // By default the file is named after the record's slot, the pairing that a load insists on.
    // Passing a name breaks that pairing or adds a file beside the record.
    write(slot() + u'/' + (name.isEmpty() ? uuidString(record.slot) + QStringLiteral(".json") : name),
          record.encoded());
  }
  // Fresh UUIDs and no ancestors make each record a head in a slot of its own until a test changes
  // it.
  CloudRevision record(const QByteArray& data, double modified) const {
    return {QUuid::createUuid(),
            QUuid::createUuid(),
            QUuid::createUuid(),
            {},
            QStringLiteral("notes/plan.md"),
            modified,
            data};
  }

  QString root;
  QString document;
  std::optional<CloudWorkspace> cloud;
  const QUuid writerA = QUuid::createUuid();
  const QUuid writerB = QUuid::createUuid();
};

TEST_F(CloudRevisionsTest, RecordsEncodeInOrderAndDecodeLeniently) {
  // The fraction .125 is exact in binary, so the time can be compared as text and after decoding
  // without rounding.
  CloudRevision r = record("a/b\n\"é\"", 787654321.125);
  r.ancestors = {QUuid::createUuid()};
  r.path = QStringLiteral("dir/plan \"x\".md");
  const QByteArray json = r.encoded();
  EXPECT_TRUE(json.startsWith("{\"slot\":\"" + uuidString(r.slot).toLatin1() + "\",\"id\":"));
  EXPECT_TRUE(json.contains(",\"path\":\"dir\\/plan \\\"x\\\".md\",\"modified\":787654321.125,\"data\":\""));
  EXPECT_EQ(CloudRevision::decode(json), r);

  // Another key order, lower-case UUIDs, unslashed strings and an unknown key.
  QJsonObject object = QJsonDocument::fromJson(json).object();
  object.insert(QStringLiteral("id"), uuidString(r.id).toLower());
  object.insert(QStringLiteral("extra"), 1);
  // QJsonObject writes its keys sorted, so id now comes before slot; decode has to find fields by
  // name and not by position.
  EXPECT_EQ(CloudRevision::decode(QJsonDocument(object).toJson()), r);
  object.remove(QStringLiteral("writer"));
  // An unknown key is ignored, but a missing writer makes the whole record unreadable.
  EXPECT_FALSE(CloudRevision::decode(QJsonDocument(object).toJson()));
  EXPECT_FALSE(CloudRevision::decode("{\"slot\":1"));
}

TEST_F(CloudRevisionsTest, FirstAndLaterSavesOfOneWriterKeepOneRecordFile) {
  const CloudDocumentSnapshot first = loaded();
  EXPECT_EQ(first.data, QByteArray("base"));
  EXPECT_TRUE(first.isPrimary);
  EXPECT_TRUE(first.versions.isEmpty());
  EXPECT_FALSE(first.revision);
  // Loading alone leaves no trace: the slot folder appears only with the first record.
  EXPECT_FALSE(QFile::exists(slot()));

  const auto saved = cloud->save("one", document, first, writerA);
  ASSERT_TRUE(saved);
  EXPECT_EQ(read(document), QByteArray("one"));
  EXPECT_TRUE(saved.value().isPrimary);
  EXPECT_TRUE(saved.value().versions.isEmpty());
  ASSERT_TRUE(saved.value().revision);
  // The base had no revision, so the first record has nothing to descend from.
  EXPECT_TRUE(saved.value().revision->ancestors.isEmpty());
  ASSERT_EQ(slotEntries().size(), 1);

  const auto again = cloud->save("two", document, saved.value(), writerA);
  ASSERT_TRUE(again);
  EXPECT_EQ(slotEntries().size(), 1);
  const CloudRevision& second = *again.value().revision;
  // The writer's slot stays and its file is replaced, while the id is new. The ancestors name the
  // id that was replaced, which keeps the link to the earlier save although its record is gone.
  EXPECT_EQ(second.slot, saved.value().revision->slot);
  EXPECT_NE(second.id, saved.value().revision->id);
  EXPECT_EQ(second.ancestors, QList<QUuid>{saved.value().revision->id});
  EXPECT_EQ(loaded().revision, second);

  // Saving the base's own bytes writes nothing.
  const auto unchanged = cloud->save("two", document, again.value(), writerA);
  ASSERT_TRUE(unchanged);
  // The snapshot comes back equal and the record on disk still has the same id, so no new revision
  // was made.
  EXPECT_EQ(unchanged.value(), again.value());
  EXPECT_EQ(CloudRevision::decode(read(slot() + u'/' + slotEntries().first())), second);

  // A base of another document is refused before anything is written.
  CloudDocumentSnapshot foreign = again.value();
  foreign.path = QStringLiteral("other.md");
  const auto refused = cloud->save("three", document, foreign, writerA);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(FileErrorCode::fileWriteInvalidFileName));
}

TEST_F(CloudRevisionsTest, TwoWritersOnOneBaseDivergeAndAreOffered) {
  const CloudDocumentSnapshot base = loaded();
  const auto a = cloud->save("text A", document, base, writerA);
  ASSERT_TRUE(a);
  // Writer B still holds the old base after A has replaced the document. B's text is kept as a
  // record, but the document stays with A and the snapshot is not primary.
  const auto b = cloud->save("text B", document, base, writerB);
  ASSERT_TRUE(b);
  EXPECT_FALSE(b.value().isPrimary);
  EXPECT_EQ(read(document), QByteArray("text A"));
  EXPECT_EQ(texts(b.value()), (QList<QByteArray>{"text B", "text A"}));
  EXPECT_EQ(slotEntries().size(), 2);

  EXPECT_EQ(texts(loaded()), (QList<QByteArray>{"text B", "text A"}));
  // The revision follows the document's bytes: the file holds "text A", so A's record is reported
  // although B's version is listed first.
  EXPECT_EQ(loaded().revision, a.value().revision);
  write(document, "from elsewhere");
  const CloudDocumentSnapshot third = loaded();
  // Bytes that match no head become a version of their own, ahead of the recorded ones. With no
  // record behind them they have no modified time, and their id is the SHA-256 of the content.
  EXPECT_EQ(texts(third), (QList<QByteArray>{"from elsewhere", "text B", "text A"}));
  EXPECT_FALSE(third.versions.first().modified);
  EXPECT_EQ(third.versions.first().id,
            QString::fromLatin1(QCryptographicHash::hash("from elsewhere", QCryptographicHash::Sha256).toHex()));
  EXPECT_EQ(third.versions[1].id, uuidString(b.value().revision->id));

  // Taking one side's text ends the conflict.
  write(document, "text A");
  const auto resolved = cloud->save("text B", document, loaded(), writerA);
  ASSERT_TRUE(resolved);
  EXPECT_TRUE(resolved.value().versions.isEmpty());
  EXPECT_TRUE(loaded().versions.isEmpty());
}

TEST_F(CloudRevisionsTest, HeadsAndVersionsFromPlantedRecords) {
  CloudRevision older = record("same", 10);
  CloudRevision newer = record("same", 20);
  plant(older);
  plant(newer);
  write(document, "same");
  EXPECT_TRUE(loaded().versions.isEmpty()) << "equal heads are one version, one version is none";
  // Of two heads with equal text, the one modified later is taken: 20 over 10.
  EXPECT_EQ(loaded().revision, newer);

  CloudRevision child = record("child", 5);
  child.ancestors = {older.id, newer.id};
  // Ancestry decides, not time: child has the earliest time, 5, but names both others as ancestors
  // and so is the only head.
  EXPECT_EQ(CloudWorkspace::heads({older, newer, child}), QList<CloudRevision>{child});
  CloudRevision tie = record("tie", 20);
  // Heads are sorted newest first. Both newer and tie have time 20, and they keep their input
  // order.
  EXPECT_EQ(CloudWorkspace::heads({older, newer, tie}), (QList<CloudRevision>{newer, tie, older}));

  // A placeholder beside its record is read once; other names are ignored.
  plant(newer, u'.' + uuidString(newer.slot) + QStringLiteral(".json.icloud"));
  plant(newer, uuidString(QUuid::createUuid()) + QStringLiteral(".txt"));
  plant(newer, QStringLiteral("notes.json"));
  const auto listed = cloud->revisions(slot(), QStringLiteral("notes/plan.md"));
  ASSERT_TRUE(listed);
  // Five files lie in the slot folder, but only the two named after their record's slot count.
  EXPECT_EQ(listed.value().size(), 2);
}

TEST_F(CloudRevisionsTest, InconsistentRecordsFailTheLoad) {
  // The four faults are a file name that differs from the slot, a path of another document, a
  // record that is its own ancestor, and text that is not JSON. One such file fails the whole load
  // instead of being skipped.
  for (int fault = 0; fault < 4; ++fault) {
    SCOPED_TRACE(fault);
    // Also succeeds in the first round, when there is no folder yet.
    ASSERT_TRUE(QDir(slot()).removeRecursively());
    CloudRevision bad = record("x", 1);
    QString name = uuidString(bad.slot) + QStringLiteral(".json");
    if (fault == 0) name = uuidString(QUuid::createUuid()) + QStringLiteral(".json");
    if (fault == 1) bad.path = QStringLiteral("notes/other.md");
    if (fault == 2) bad.ancestors = {bad.id};
    plant(bad, name);
    // The record was planted first so that the slot folder exists; its content is then
    // overwritten.
    if (fault == 3) write(slot() + u'/' + name, "{not json");
    const auto load = cloud->load(document);
    ASSERT_FALSE(load);
    EXPECT_TRUE(load.error().is(FileErrorCode::fileReadCorruptFile));
  }
}

TEST_F(CloudRevisionsTest, ARepeatedSaveAfterAFailedDocumentWriteAddsNoRecord) {
  const CloudDocumentSnapshot base = loaded();
  // A folder in the document's place lets the record be written and then makes the document write
  // fail.
  ASSERT_TRUE(QFile::remove(document));
  ASSERT_TRUE(QDir().mkdir(document));
  const auto failed = cloud->save("new", document, base, writerA);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().is(FileErrorCode::fileReadNoPermission));
  ASSERT_EQ(slotEntries().size(), 1);
  const QByteArray record = read(slot() + u'/' + slotEntries().first());

  ASSERT_TRUE(QDir().rmdir(document));
  // Puts the base's bytes back, so that the retry starts from the same state as the first attempt.
  write(document, "base");
  const auto retried = cloud->save("new", document, base, writerA);
  ASSERT_TRUE(retried);
  EXPECT_EQ(slotEntries().size(), 1);
  // Equal bytes mean that the retry reused the record: a second one would carry a new id.
  EXPECT_EQ(read(slot() + u'/' + slotEntries().first()), record);
  EXPECT_EQ(read(document), QByteArray("new"));
}

}  // namespace
}  // namespace nv
