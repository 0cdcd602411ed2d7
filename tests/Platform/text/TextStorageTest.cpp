// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/runtime/NotificationCenter.h"
#include "Platform/text/TextStorage.h"

using namespace nv::platform;

namespace {

// Drives TextStorage through single edits, batches, nested batches and edits made from inside a
// callback, and checks what it announces each time. A Recorder attached to a storage copies the
// edited range, length change, mask and text in its client callback, and logs the order in which
// client, Qt signal and notification centre are called. Tests compare those records with expected
// values, so they pin both the arithmetic of merged ranges and the sequence of one processing
// pass. The notification centre is shared by the whole process, so each observer added here is
// removed again.
struct Processed {
  Range range;
  qsizetype delta;
  TextStorage::EditMask mask;
  QString text;
  friend bool operator==(const Processed&, const Processed&) = default;
};

// Records what each party sees, and in which order.
class Recorder : public StorageClient {
 public:
  // Hooks into all three channels at once. The signal connection has no context object and lasts
  // as long as the storage, so the storage must make no edits once the recorder is gone; the tests
  // declare the recorder right after the storage, which destroys it first.
  explicit Recorder(TextStorage& storage) : storage_(storage) {
    storage.addClient(this);
    QObject::connect(&storage, &TextStorage::didProcessEditing, [this](TextStorage* s) {
      order.push_back("signal");
      EXPECT_EQ(s, &storage_);
    });
    token_ = NotificationCenter::defaultCenter().addObserver(
        TextStorage::DidProcessEditingNotification.toString(), &storage, [this](const Notification& n) {
          // Reading edits.back() relies on the client callback having run earlier in the same
          // pass; with no recorded edit the vector would be empty.
          order.push_back("centre");
          EXPECT_EQ(n.object, &storage_);
          EXPECT_EQ(storage_.editedMask(), edits.back().mask);  // still describes the edit
        });
  }
  // The default centre outlives the test, so a token left behind would keep a callback holding a
  // dangling pointer to this recorder.
  ~Recorder() override { NotificationCenter::defaultCenter().removeObserver(token_); }

  void processEditing(TextStorage& storage) override {
    // The values are copied during the callback because the storage resets its edited range and
    // mask once the pass is over.
    order.push_back("client");
    edits.push_back({storage.editedRange(), storage.changeInLength(), storage.editedMask(), storage.string()});
  }

  std::vector<Processed> edits;
  std::vector<std::string> order;

 private:
  TextStorage& storage_;
  NotificationCenter::Token token_ = 0;
};

constexpr auto Chars = TextStorage::EditedCharacters;
constexpr auto Attrs = TextStorage::EditedAttributes;
// Keys of the tests, interned on first use.
AttrKey keyA() { return AttrKey::named(u"TestA"); }

}  // namespace

TEST(TextStorage, EditOutsideABatchIsProcessedAtOnceInOrder) {
  TextStorage storage(AttributedString(QStringLiteral("hello")));
  Recorder recorder(storage);
  storage.replaceCharacters(Range(5, 0), QStringLiteral("!"));
  EXPECT_EQ(recorder.order, (std::vector<std::string>{"client", "signal", "centre"}));
  ASSERT_EQ(recorder.edits.size(), 1u);
  EXPECT_EQ(recorder.edits[0], (Processed{Range(5, 1), 1, Chars, QStringLiteral("hello!")}));
  EXPECT_TRUE(storage.editedRange().isNotFound());  // cleared after processing
  EXPECT_EQ(storage.editedMask(), 0u);
}

TEST(TextStorage, BatchOfEditsIsProcessedOnceWithUnionDeltaAndMask) {
  TextStorage storage(AttributedString(QStringLiteral("0123456789")));
  Recorder recorder(storage);
  storage.beginEditing();
  storage.replaceCharacters(Range(8, 1), QStringLiteral("abc"));  // "01234567abc9"
  storage.addAttribute(keyA(), 1, Range(1, 2));
  storage.beginEditing();                             // nested: still one pass
  storage.replaceCharacters(Range(4, 2), QString());  // "012367abc9"
  storage.endEditing();
  // The inner endEditing only closes the nested level; processing waits for the call that balances
  // the first beginEditing.
  EXPECT_TRUE(recorder.edits.empty());
  storage.endEditing();
  // The delta is the sum over the batch: replacing one character with three gives +2, deleting two
  // gives -2, so 0 is reported although the characters changed.
  ASSERT_EQ(recorder.edits.size(), 1u);
  // Union in final coordinates: [1, 3) ∪ [4, 4) ∪ "abc" moved to [6, 9).
  EXPECT_EQ(recorder.edits[0], (Processed{Range(1, 8), 0, Chars | Attrs, QStringLiteral("012367abc9")}));
  // Three entries are one client call, one signal and one notification, which shows that the three
  // edits shared a single pass.
  EXPECT_EQ(recorder.order.size(), 3u);
}

TEST(TextStorage, EditedRangesAreCarriedThroughLaterEdits) {
  struct Case {
    const char* name;
    QString initial;
    std::function<void(TextStorage&)> edits;
    Processed expected;
  };
  const std::vector<Case> cases = {
      {"insertion before an earlier edit shifts it",
       QStringLiteral("abcdef"),
       [](TextStorage& s) {
         // The attribute edit covers [4, 5). Inserting two characters at 0 moves it to [6, 7), and
         // the union with the inserted [0, 2) is [0, 7), untouched text between them included.
         s.addAttribute(keyA(), 1, Range(4, 1));
         s.replaceCharacters(Range(0, 0), QStringLiteral("XY"));
       },
       {Range(0, 7), 2, Chars | Attrs, QStringLiteral("XYabcdef")}},
      {"deletion covering an earlier edit",
       QStringLiteral("abcdef"),
       [](TextStorage& s) {
         // The first edit leaves [2, 5) with delta +2. Deleting [1, 6) swallows it, so the range
         // collapses to an empty one at 1, and the delta becomes 2 - 5 = -3.
         s.replaceCharacters(Range(2, 1), QStringLiteral("123"));  // ab123def
         s.replaceCharacters(Range(1, 5), QString());              // aef
       },
       {Range(1, 0), -3, Chars, QStringLiteral("aef")}},
      {"edits at offset 0 and at the end",
       QStringLiteral("mid"),
       [](TextStorage& s) {
         // The ">" at [3, 4) is pushed to [4, 5) by the "<" put in front, so the union spans the
         // whole text even though "mid" was never edited.
         s.replaceCharacters(Range(3, 0), QStringLiteral(">"));
         s.replaceCharacters(Range(0, 0), QStringLiteral("<"));
       },
       {Range(0, 5), 2, Chars, QStringLiteral("<mid>")}},
      {"empty text filled",
       QString(),
       [](TextStorage& s) { s.replaceCharacters(Range(0, 0), QStringLiteral("new")); },
       {Range(0, 3), 3, Chars, QStringLiteral("new")}},
      {"whole text replaced by an attributed string",
       QStringLiteral("old"),
       [](TextStorage& s) { s.setAttributedString(AttributedString(QStringLiteral("fresh"))); },
       {Range(0, 5), 2, Chars | Attrs, QStringLiteral("fresh")}},
  };
  for (const Case& c : cases) {
    TextStorage storage(AttributedString(c.initial));
    Recorder recorder(storage);
    storage.beginEditing();
    c.edits(storage);
    storage.endEditing();
    ASSERT_EQ(recorder.edits.size(), 1u) << c.name;
    EXPECT_EQ(recorder.edits[0], c.expected) << c.name;
  }
}

// A batch of attribute edits reports each place apart (overlapping ones as
// one, past a few the nearest together); a character edit in the batch
// leaves the union.
TEST(TextStorage, AttributeEditsOfABatchAreReportedApart) {
  TextStorage storage;
  storage.replaceCharacters(Range(0, 0), QString(200, u'x'));
  std::vector<std::vector<Range>> seen;
  // Connected after the text is filled in, so that the first insertion is not recorded and seen
  // holds one entry for each of the three batches below.
  QObject::connect(&storage, &TextStorage::didProcessEditing,
                   [&](TextStorage* s) { seen.push_back(s->editedAttributeRanges()); });
  const AttributeDict a{{keyA(), 1}};
  storage.beginEditing();
  storage.addAttributes(a, Range(150, 5));
  storage.addAttributes(a, Range(10, 5));
  // This overlaps the previous edit: [10, 15) and [12, 18) join into Range(10, 8). The result is
  // expected in text order, although the place at 150 was edited first.
  storage.addAttributes(a, Range(12, 6));
  storage.endEditing();
  storage.beginEditing();
  storage.addAttributes(a, Range(150, 5));
  storage.replaceCharacters(Range(0, 1), QStringLiteral("yy"));
  storage.endEditing();
  // A far place and many runs in one place (a code block's colours): the
  // runs join each other, the far place stays apart, every run is covered.
  storage.beginEditing();
  storage.addAttributes(a, Range(190, 1));
  // The runs sit at 10, 12, ... 88 with one plain character between neighbours, so none overlap.
  // Together with the place at 190 they make 41 places, more than the 16 allowed below, which
  // forces joining.
  for (int i = 0; i < 40; ++i) storage.addAttributes(a, Range(10 + i * 2, 1));
  storage.endEditing();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::vector<Range>{Range(10, 8), Range(150, 5)}));
  EXPECT_TRUE(seen[1].empty());
  const std::vector<Range>& parts = seen[2];
  // Must stop the test on failure, since parts.size() - 2 below would wrap around with fewer than
  // two parts.
  ASSERT_GE(parts.size(), 2u);
  EXPECT_LE(parts.size(), 16u);
  EXPECT_EQ(parts.back(), Range(190, 1));
  // The last run ends at 89. A larger end would mean that the joining had reached into the wide
  // gap before 190.
  EXPECT_LE(parts[parts.size() - 2].end(), 89);
  for (int i = 0; i < 40; ++i)
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](Range part) { return part.contains(10 + i * 2); })) << i;
}

TEST(TextStorage, AttributeEditsAndAnnouncementsReportNoChangeInLength) {
  TextStorage storage(AttributedString(QStringLiteral("abcdef")));
  Recorder recorder(storage);
  // No batch is open, so each of these three calls is processed at once and yields its own record.
  storage.setAttributes({{keyA(), 1}}, Range(1, 2));
  // The reported range is the one passed in, all six characters, although only [1, 3) carried the
  // attribute.
  storage.removeAttribute(keyA(), Range(0, 6));
  storage.edited(Attrs, Range(2, 3), 0);  // nothing changed, still processed
  EXPECT_EQ(recorder.edits, (std::vector<Processed>{{Range(1, 2), 0, Attrs, QStringLiteral("abcdef")},
                                                    {Range(0, 6), 0, Attrs, QStringLiteral("abcdef")},
                                                    {Range(2, 3), 0, Attrs, QStringLiteral("abcdef")}}));
  // Nothing to record: empty ranges and empty replacements of nothing; bad ranges are refused.
  storage.addAttribute(keyA(), 1, Range(3, 0));
  storage.replaceCharacters(Range(6, 0), QString());
  // Range(4, 5) would end at 9 in a text of 6 units, and Range(5, 4) below does too; both must
  // leave the text and the records as they were.
  storage.replaceCharacters(Range(4, 5), QStringLiteral("x"));
  storage.edited(Attrs, Range(5, 4), 0);
  storage.endEditing();  // unbalanced: ignored, processes nothing
  EXPECT_EQ(recorder.edits.size(), 3u);
  EXPECT_EQ(storage.string(), QStringLiteral("abcdef"));
}

// A document installed twice (once plain, once styled) shares one text: the
// second install changes attributes only, and the text is never copied.
TEST(TextStorage, TheSameSharedTextStyledAnewIsAnAttributeEdit) {
  const QString text = QString::fromUtf16(u"one\ntwo\n");  // not a literal: literals are never shared
  TextStorage storage;
  Recorder recorder(storage);
  storage.setAttributedString(AttributedString(text));
  EXPECT_TRUE(storage.string().isSharedWith(text));
  AttributedString styled(text);
  styled.setAttributes({{keyA(), 1}}, Range(0, 3));
  // Both strings share one buffer, which is how the storage can tell that only attributes differ;
  // the mask therefore lacks EditedCharacters and the delta is 0.
  storage.setAttributedString(styled);
  // Equal but not shared: compared by nobody, so reported as new characters.
  storage.setAttributedString(AttributedString(QString::fromUtf16(u"one\ntwo\n")));
  EXPECT_EQ(recorder.edits, (std::vector<Processed>{{Range(0, 8), 8, Chars | Attrs, text},
                                                    {Range(0, 8), 0, Attrs, text},
                                                    {Range(0, 8), 0, Chars | Attrs, text}}));
}

TEST(TextStorage, EditsMadeWhileProcessingArePassedOnAfterwards) {
  TextStorage storage(AttributedString(QStringLiteral("abc")));
  Recorder recorder(storage);
  bool fixed = false;
  QObject::connect(&storage, &TextStorage::didProcessEditing, [&](TextStorage* s) {
    if (fixed) return;
    // Set before the edit, because that edit triggers a further pass which calls this observer
    // again; without the flag, every pass would cause another.
    fixed = true;
    s->addAttribute(keyA(), 1, Range(0, 1));  // an observer restyling in response
  });
  storage.replaceCharacters(Range(3, 0), QStringLiteral("d"));
  ASSERT_EQ(recorder.edits.size(), 2u);
  EXPECT_EQ(recorder.edits[1], (Processed{Range(0, 1), 0, Attrs, QStringLiteral("abcd")}));
  // The edit is made during the first "signal", yet the first "centre" still comes before the
  // second "client". The running pass finishes with its own range and mask, and only then does the
  // new edit get a pass.
  EXPECT_EQ(recorder.order, (std::vector<std::string>{"client", "signal", "centre", "client", "signal", "centre"}));
}

TEST(TextStorage, AnyStorageObserversHearEveryStorage) {
  TextStorage first;
  TextStorage second;
  std::vector<const QObject*> senders;
  const auto token =
      NotificationCenter::defaultCenter().addObserver(TextStorage::DidProcessEditingNotification.toString(), nullptr,
                                                      [&](const Notification& n) { senders.push_back(n.object); });
  // The observer was added with a null sender, so edits of both storages reach it, each carrying
  // its own storage as the object. The edit after removeObserver must add no third sender.
  first.replaceCharacters(Range(0, 0), QStringLiteral("a"));
  second.replaceCharacters(Range(0, 0), QStringLiteral("b"));
  NotificationCenter::defaultCenter().removeObserver(token);
  first.replaceCharacters(Range(0, 0), QStringLiteral("c"));
  EXPECT_EQ(senders, (std::vector<const QObject*>{&first, &second}));
}

TEST(TextStorage, WorkerStoragesProcessWithoutPostingToTheMainThread) {
  int posted = 0;
  const auto token = NotificationCenter::defaultCenter().addObserver(
      TextStorage::DidProcessEditingNotification.toString(), nullptr, [&](const Notification&) { ++posted; });
  int processed = 0;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    TextStorage storage(AttributedString(QStringLiteral("copy")));
    // Without a context object the lambda runs directly in the emitting thread, so the counter is
    // written on the worker. Reading it is sound only after wait() has returned.
    QObject::connect(&storage, &TextStorage::didProcessEditing, [&] { ++processed; });
    storage.addAttribute(keyA(), 1, Range(0, 4));
  }));
  worker->start();
  worker->wait();
  // Delivers whatever the worker might have queued for this thread while the observer is still
  // registered, so that a stray post would be counted rather than missed.
  QCoreApplication::processEvents();
  NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(processed, 1);
  EXPECT_EQ(posted, 0);
}
