// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view holds the display form of wiki links while the storage
// form is kept beside it: after every typed, deleted or pasted edit the
// incremental update, whenever it answers, agrees with a whole conversion
// of the view's text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <random>

#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/styling/WikiLinkService.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::Range;
using platform::TextStorage;

// Holds the view under test, the character edits it reported and the last known storage text with
// its table. The test loops through one cycle: a key changes the view, the signal records the
// edit, the incremental update from the old state is compared with a whole conversion, and that
// conversion becomes the next state. restyle() closes the cycle by writing the table's identifiers
// back onto the text.
class WikiLinkEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<NativeTextView>();
    platform::testing::showFocused(*view, *view, QSize(500, 400));
    QObject::connect(&view->textStorage(), &TextStorage::didProcessEditing, [this](TextStorage* storage) {
      // Restyling changes attributes only and must not be recorded as an edit of the text.
      if (storage->editedMask() & TextStorage::EditedCharacters)
        edits.push_back({storage->editedRange(), storage->changeInLength()});
    });
  }

  // Writes the identifiers of the current table onto the view, as styling does.
  void restyle() {
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
    const WikiLinkService::MetadataTable table = state.metadata;
    restyleRanges(
        *view, nullptr, {Range(0, view->string().size())}, font, style, view->selectedRange().location,
        view->selectedRange(), {},
        [table](Range range) -> std::optional<QString> {
          // The lookup needs the exact display range of a link, so the table must belong to the
          // text now in the view. A range without an entry gets no identifier.
          const auto entry = table.constFind(WikiLinkService::RangeKey(range));
          return entry == table.constEnd() ? std::nullopt : entry->id;
        },
        nullptr, nullptr, nullptr, configuration);
    // Embeds carry their identifier on their name, as the image embed pass writes it.
    TextStorage& storage = view->textStorage();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
      const WikiLinkService::RangeKey key = it.key();
      // The markers "![[" and "]]" take 5 characters, so a longer key has a name. For
      // "![[chart.svg]]", 14 long, the identifier goes on the 9 characters from offset 3.
      if (it->id && key.length > 5 && storage.string().at(key.location) == u'!')
        storage.addAttribute(attr::wikiLinkID(), *it->id, Range(key.location + 3, key.length - 5));
    }
  }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  std::unique_ptr<NativeTextView> view;
  // Range and change in length of each character edit since the list was last cleared.
  std::vector<std::pair<Range, qsizetype>> edits;
  WikiLinkService::State state;  // storage text, table keyed by display ranges
};

TEST_F(WikiLinkEditing, IncrementalUpdatesAgreeWithWholeConversionsAcrossRandomEdits) {
  const QString storage = QStringLiteral(
      "Intro line with several plain words here.\n"
      "See [[Plan|A1]] and ![[photo.png|B2|300]] now, then [[Loose]] too.\n"
      "More plain text follows for typing far away from any link.\n"
      "[[Other|C3]] starts a line; ![[chart.svg|D4]] ends it.\n"
      "Last line of plain words to finish.");
  const WikiLinkService::State display = WikiLinkService::makeDisplayState(storage);
  state = {storage, display.metadata};
  view->setString(display.text);
  restyle();
  // Checks the round trip before any edit: with the identifiers restyle() wrote on the text, the
  // display form must convert back to the original.
  ASSERT_EQ(WikiLinkService::makeStorageState(view->string(), {}, &view->textStorage()).text, storage);

  // The fixed seed repeats the same sequence of draws, so a reported step number can be found
  // again.
  std::mt19937 random(20251214);
  const QString pastes[] = {QStringLiteral("xy"), QStringLiteral("a b"), QStringLiteral("line\nbreak"),
                            QStringLiteral("[[")};
  int answered = 0;
  for (int step = 0; step < 160; ++step) {
    const qsizetype size = view->string().size();
    // Half of the edits land next to a link.
    qsizetype at = std::uniform_int_distribution<qsizetype>(0, size)(random);
    if (step % 2 == 0) {
      const qsizetype link = view->string().indexOf(u"[[", at);
      // Up to 4 characters either side of the next link's start, then kept within the text: a link
      // at 2 moved by -4 gives -2, which becomes 0. With no link ahead the random position stays.
      if (link >= 0) at = std::min(size, link + std::uniform_int_distribution<qsizetype>(-4, 4)(random));
      at = std::max<qsizetype>(at, 0);
    }
    view->setSelectedRange(Range(at, 0));
    // Cleared just before the key, so the list holds only what this step did.
    edits.clear();
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
      case 0:
        QTest::keyClicks(view.get(), QString(QChar(u'a' + step % 26)));
        break;
      case 1:
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        break;
      case 2:
        QTest::keyClick(view.get(), Qt::Key_Delete);
        break;
      default:
        QGuiApplication::clipboard()->setText(pastes[step % 4]);
        QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
        break;
    }
    testwait::turn();

    const QString text = view->string();
    const WikiLinkService::State whole = WikiLinkService::makeStorageState(text, {}, &view->textStorage());
    // The update takes one range and one change in length, so steps with several edits are not
    // compared, nor are those that changed nothing, such as Backspace at the start.
    if (edits.size() == 1) {
      const auto [range, delta] = edits.front();
      // The update may decline to answer; such a step is not a failure, and the whole conversion
      // carries on from it.
      if (const auto updated = WikiLinkService::updatedStorageState(text, range, delta, state.text, state.metadata)) {
        ++answered;
        ASSERT_EQ(updated->text, whole.text) << "step " << step;
        ASSERT_EQ(updated->metadata, whole.metadata) << "step " << step;
      }
    }
    // Taken from the whole conversion even when the update answered, so a declined step never
    // leaves the next one with an outdated table.
    state = whole;
    restyle();
  }
  // Without a minimum, an update that always declined would pass without a single comparison.
  EXPECT_GT(answered, 30);
}

}  // namespace
}  // namespace nv
