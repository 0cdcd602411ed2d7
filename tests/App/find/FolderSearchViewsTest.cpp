// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchList.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchRowDelegate.h"
#include "App/find/FolderSearchRows.h"
#include "App/find/FolderSearchText.h"
#include "App/look/ThemeStore.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/HitPreviewWidths.h"
#include "Editor/documents/ThemeFile.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/Localization.h"
#include "Platform/text/AttrKey.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

// The text of the snippet's runs, with the runs' colours told apart.
struct SnippetRuns {
  // A run counts as the match when it has a background colour at all, whichever colour that is.
  // The plain runs carry no mark of their own, so they are sorted by whether a match run has come
  // before them.
  QString before, match, after;
};

// Relies on the runs arriving in text order, because one flag decides where plain text goes. With
// no highlighted run the whole snippet ends up in before; a second highlighted run would be joined
// onto match, and the plain text between the two would go to after.
SnippetRuns snippetRuns(const platform::AttributedString& snippet) {
  SnippetRuns runs;
  bool matched = false;
  snippet.enumerateAttributes(platform::Range(0, snippet.length()), {},
                              [&](const platform::AttributeDict& attributes, platform::Range range, bool&) {
                                // The range indexes the string directly, so offsets here are
                                // UTF-16 units, as in QString, and not user-perceived characters.
                                const QString text = snippet.string().mid(range.location, range.length);
                                if (attributes.get<platform::Color>(platform::AttrKey::backgroundColor)) {
                                  runs.match += text;
                                  matched = true;
                                } else {
                                  (matched ? runs.after : runs.before) += text;
                                }
                              });
  return runs;
}

TEST(FolderSearchTextTest, SummaryTexts) {
  WorkspaceSearch::Result result;
  // With nothing found yet, the flag decides between a progress text and a count. Zero takes the
  // plural form for both nouns.
  EXPECT_EQ(folderSearchSummary(result, true), QStringLiteral("Searching…"));
  EXPECT_EQ(folderSearchSummary(result, false), QStringLiteral("0 results in 0 documents"));
  WorkspaceSearch::FileResult file{WorkspaceFile(QStringLiteral("/w/a.md"), QStringLiteral("a.md")), {}};
  // With 1234 hits per file, two files add up to 2468, a number long enough to show a thousands
  // separator if one were applied.
  for (int line = 0; line < 1234; ++line) file.hits.append({line, QStringLiteral("x"), platform::Range(0, 1)});
  result.files = {file, file};
  // Found documents show their counts while the search still runs; plain
  // integers, no grouping.
  EXPECT_EQ(folderSearchSummary(result, true), QStringLiteral("2468 results in 2 documents"));
  // Truncation only adds a mark at the end; the counts in front of it stay those of the hits held
  // in the result.
  result.isTruncated = true;
  EXPECT_EQ(folderSearchSummary(result, false), QStringLiteral("2468 results in 2 documents +"));
}

// The two nouns are inflected independently, so each has its own count in the cases: two hits in
// one file need a plural and a singular in the same sentence. The Japanese and Chinese texts name
// the documents first, so the numbers must be placed by meaning and not by the order of the
// English sentence. The last case adds 1 and 2 hits to 3 results in 2 documents.
TEST(FolderSearchTextTest, EachCountTakesItsPluralForm) {
  const WorkspaceFile note(QStringLiteral("/w/a.md"), QStringLiteral("a.md"));
  WorkspaceSearch::FileResult one{note, {{0, QStringLiteral("x"), platform::Range(0, 1)}}};
  WorkspaceSearch::FileResult two = one;
  two.hits.append(one.hits.first());
  struct Case {
    const char* language;
    QList<WorkspaceSearch::FileResult> files;
    const char* expected;
  };
  const Case cases[] = {
      {"en", {one}, "1 result in 1 document"},          {"en", {two}, "2 results in 1 document"},
      {"en", {one, one}, "2 results in 2 documents"},   {"ja", {two}, "1 件の書類に 2 件の結果"},
      {"zh-Hans", {one, two}, "2 个文稿中有 3 个结果"},
  };
  for (const Case& c : cases) {
    // The language is set for the whole process, not for this result, so it outlasts each pass of
    // the loop.
    platform::Localization::setLanguage(QString::fromLatin1(c.language));
    WorkspaceSearch::Result result;
    result.files = c.files;
    EXPECT_EQ(folderSearchSummary(result, false), QString::fromUtf8(c.expected)) << c.language;
  }
  // Other tests compare English texts, so the language has to go back. A failed EXPECT above does
  // not leave the loop, which means this line is still reached.
  platform::Localization::setLanguage(QStringLiteral("en"));
}

TEST(FolderSearchTextTest, SnippetMarksTheMatchInWholeCharacters) {
  const WindowStyle style(ThemeStore::shared().theme(QStringLiteral("kinari")));
  struct Case {
    QString line;
    platform::Range match;  // UTF-16 units of the line
    SnippetRuns expected;
  };
  const QString flag = QStringLiteral("🇯🇵");  // two scalars, one character
  // The third match starts at 7 because the flag takes four units, the e and its combining accent
  // one each, and the space one. In the last case 40 characters stand before the match: the
  // snippet keeps the 30 nearest to it and puts an ellipsis in place of the other 10.
  const QList<Case> cases{
      {QStringLiteral("a plan b"), {2, 4}, {QStringLiteral("a "), QStringLiteral("plan"), QStringLiteral(" b")}},
      {QStringLiteral("plan"), {0, 4}, {QString(), QStringLiteral("plan"), QString()}},
      {flag + QStringLiteral("e\u0301 plan!"),
       {7, 4},
       {flag + QStringLiteral("e\u0301 "), QStringLiteral("plan"), QStringLiteral("!")}},
      {QString(40, u'x') + QStringLiteral("plan"),
       {40, 4},
       {QStringLiteral("…") + QString(30, u'x'), QStringLiteral("plan"), QString()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    // The hit goes through previewHit first, as the match range refers to the full line while the
    // snippet may start later. The expected texts therefore cover both steps together.
    const WorkspaceSearch::Hit hit = WorkspaceSearch::previewHit(0, c.line, c.match);
    const platform::AttributedString snippet = hitSnippet(hit, style);
    const SnippetRuns runs = snippetRuns(snippet);
    EXPECT_EQ(runs.before, c.expected.before);
    EXPECT_EQ(runs.match, c.expected.match);
    EXPECT_EQ(runs.after, c.expected.after);
    // The length of the text before the match is also the index of its first unit, for example 31
    // for the line of 40 letters: one ellipsis and 30 letters.
    const qsizetype at = runs.before.size();
    // The matched word is black whatever the theme's text colour is, and its background does not
    // come from the style either.
    EXPECT_EQ(snippet.attributeValue<platform::Color>(platform::AttrKey::foregroundColor, at),
              platform::Color::black());
    EXPECT_EQ(snippet.attributeValue<platform::Color>(platform::AttrKey::backgroundColor, at), findHighlightColor());
    // When the match opens the snippet, index 0 belongs to the match itself and is black, so there
    // is no secondary text to look at.
    if (at > 0) {
      EXPECT_EQ(snippet.attributeValue<platform::Color>(platform::AttrKey::foregroundColor, 0), style.secondaryText);
    }
  }
}

// In a narrow list a hit's row never cuts its matched word: when the two
// lines would end before the match, the text starts shortly before it.
TEST(FolderSearchTextTest, ANarrowRowShowsTheWholeMatch) {
  const WindowStyle style(ThemeStore::shared().theme(QStringLiteral("kinari")));
  FolderSearchRows rows;
  FolderSearchList list(rows, style);
  // The width is set before any line is measured or cut, since how much of a hit fits in its row
  // depends on it.
  list.rowDelegate().setWidth(120);
  // The rows get the delegate's hit font before the hits are added, because the widths below are
  // measured with rows.font(). Measuring with another font would put the cut in the wrong place.
  rows.clear(list.rowDelegate().hitFont());
  const QString word = QStringLiteral("quokka");
  struct Case {
    QString line;
    bool startsCut;
  };
  // The word starts at offset 0, 41 and 29. The first line can show it without losing its start;
  // the others have to drop leading text. The third has 28 wide ideographs without a space between
  // them, so the cut cannot depend on finding a word boundary.
  const QList<Case> cases{
      {word + QStringLiteral(" leads a line that goes on and on well past two lines of the row"), false},
      {QStringLiteral("words before it and more words before it %1 then the rest").arg(word), true},
      {QString(28, QChar(0x4F1A)) + u' ' + word + QStringLiteral(" after"), true},
  };
  WorkspaceSearch::FileResult file{WorkspaceFile(QStringLiteral("/w/a.md"), QStringLiteral("a.md")), {}};
  for (qsizetype i = 0; i < cases.size(); ++i) {
    // The word occurs once in each line, so the first place found is the match.
    const qsizetype at = cases[i].line.indexOf(word);
    file.hits.append(WorkspaceSearch::previewHit(i, cases[i].line, platform::Range(at, word.size())));
  }
  rows.append(file, hitPreviewWidths(file, rows.font()));
  for (qsizetype i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line.toStdString());
    // The pair names file 0 and its hit i. Asking for the row keeps the test independent of what
    // other rows the list puts before the hits.
    const QModelIndex hit = rows.index(rows.rowOf({0, i}));
    // Makes sure each line really fills the row. A text that fitted in fewer lines would pass the
    // checks below without testing the cut.
    ASSERT_EQ(list.rowDelegate().lineCount(hit), FolderSearchRowDelegate::hitMaxLines);
    const QString shown = list.rowDelegate().shownSnippet(hit);
    EXPECT_TRUE(shown.contains(word)) << shown.toStdString();
    // A leading ellipsis is the sign that the start was dropped, so it must be missing where the
    // match already stands at the front.
    EXPECT_EQ(shown.startsWith(QStringLiteral("…")), cases[i].startsCut) << shown.toStdString();
  }
}

TEST(FolderSearchTextTest, TheSearchSymbolsDrawInTheirColour) {
  for (const char16_t* name : {u"magnifyingglass", u"xmark.circle.fill", u"doc.text"}) {
    SCOPED_TRACE(QString::fromUtf16(name).toStdString());
    const QIcon icon = symbolIcon(QStringView(name), QColor(200, 0, 0), 14);
    ASSERT_FALSE(icon.isNull());
    // A ratio of 2 asks for up to 28 by 28 pixels for the 14 point icon, which gives thin strokes
    // some fully covered pixels.
    const QImage image = icon.pixmap(QSize(14, 14), 2.0).toImage();
    bool tinted = false;
    for (int y = 0; y < image.height() && !tinted; ++y)
      for (int x = 0; x < image.width() && !tinted; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // A solid pixel of the requested colour has red 200 and green 0 and passes. Faint edge
        // pixels fail on alpha, and a symbol left black fails on red. One such pixel is enough, so
        // both loops stop there.
        tinted = pixel.alpha() > 200 && pixel.red() > 150 && pixel.green() < 50;
      }
    EXPECT_TRUE(tinted);
  }
}

// Puts a real search field, tied to a model over a sandboxed session, into an active window. The
// settings live in memory, so a test can change the theme without touching stored preferences.
class FolderSearchFieldTest : public nv::testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    QDir().mkpath(path(QStringLiteral("ws")));
    session = std::make_unique<WorkspaceSession>(path(QStringLiteral("ws")), WorkspaceFileOperations(), false);
    // The model is given the session by reference, so the session is made first and must outlive
    // it.
    model = std::make_unique<FolderSearchModel>(*session, reveals);
    suite = platform::UserDefaults::inMemory();
    theme = std::make_unique<CurrentTheme>(suite.get());
    window = std::make_unique<QWidget>();
    window->resize(260, 120);
    // The window is the parent and deletes the field; this pointer is not valid after the window
    // has been reset.
    field = new FolderSearchField(*model, theme.get(), window.get());
    field->setGeometry(0, 0, 260, field->sizeHint().height());
    // A second text field gives the keyboard focus another place to be than the search field.
    auto* other = new QLineEdit(window.get());
    other->setGeometry(0, 60, 260, 24);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Focus checks need an active window. If this fails, the test body is skipped, but TearDown
    // still runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    // The window goes first because its field refers to the model, and the model goes before the
    // base class cleans up the session it was built on.
    window.reset();
    model.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  EditorReveals reveals;
  std::unique_ptr<FolderSearchModel> model;
  std::unique_ptr<platform::UserDefaults> suite;
  std::unique_ptr<CurrentTheme> theme;
  std::unique_ptr<QWidget> window;
  // Owned by the window, not by the fixture.
  FolderSearchField* field = nullptr;
};

TEST_F(FolderSearchFieldTest, TypingClearButtonAndEscape) {
  EXPECT_EQ(field->textField()->placeholderText(), QStringLiteral("Search in Folder"));
  EXPECT_EQ(field->textField()->accessibleName(), QStringLiteral("Search in Folder"));
  EXPECT_EQ(field->clearButton()->toolTip(), QStringLiteral("Clear"));
  // The button is there only while there is something to clear; isHidden reads its own flag and
  // not whether the window is on screen.
  EXPECT_TRUE(field->clearButton()->isHidden());

  // A click on the background, left of the text field, focuses it.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(14, field->height() / 2));
  EXPECT_TRUE(field->isFocused());
  QTest::keyClicks(field->textField(), QStringLiteral("pl"));
  // The query follows each keystroke, so Return below has nothing left to submit and must leave it
  // unchanged.
  EXPECT_EQ(model->query(), QStringLiteral("pl"));
  EXPECT_FALSE(field->clearButton()->isHidden());
  QTest::keyClick(field->textField(), Qt::Key_Return);
  EXPECT_EQ(model->query(), QStringLiteral("pl"));

  field->clearButton()->click();
  EXPECT_EQ(model->query(), QString());
  EXPECT_EQ(field->textField()->text(), QString());
  EXPECT_TRUE(field->clearButton()->isHidden());

  QTest::keyClicks(field->textField(), QStringLiteral(" a"));
  // Escape works in two steps: with text in the field it empties the query and keeps the focus,
  // and only in an empty field does it give the focus up.
  QTest::keyClick(field->textField(), Qt::Key_Escape);
  EXPECT_EQ(model->query(), QString());
  EXPECT_TRUE(field->isFocused());
  QTest::keyClick(field->textField(), Qt::Key_Escape);
  EXPECT_FALSE(field->isFocused());

  // The model's query shows in the field.
  model->setQuery(QStringLiteral("from the menu"));
  EXPECT_EQ(field->textField()->text(), QStringLiteral("from the menu"));
}

TEST_F(FolderSearchFieldTest, AChangedThemeRedrawsTheFieldOnceWithItsStyle) {
  // The connection has no receiver object and lasts as long as the theme, which outlives this test
  // body. The counter is therefore shared with the lambda instead of being captured by reference.
  const auto themeChanges = std::make_shared<int>(0);
  QObject::connect(theme.get(), &CurrentTheme::changed, [themeChanges] { ++*themeChanges; });
  EXPECT_EQ(theme->id(), QStringLiteral("kinari"));
  EXPECT_EQ(field->style(), WindowStyle(ThemeStore::shared().theme(QStringLiteral("kinari"))));

  struct PaintCounter : QObject {
    int paints = 0;
    // Returning false lets the field go on to handle the event, so counting does not stop it from
    // painting.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  // Lets paints still pending from showing the window happen before the filter is installed, so
  // they are not counted.
  testwait::turn();
  field->installEventFilter(&counter);
  // The same value set twice and a change to an unrelated key must together cause a single theme
  // change.
  suite->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  suite->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  suite->set(QStringLiteral("other"), QStringLiteral("fontSize"));
  ASSERT_TRUE(testwait::until([&] { return counter.paints > 0; }));
  // Waiting ends at the first paint, so one more turn gives a surplus second paint the chance to
  // arrive and be counted.
  testwait::turn();
  EXPECT_EQ(*themeChanges, 1);
  EXPECT_EQ(counter.paints, 1);
  const WindowStyle sumi(ThemeStore::shared().theme(QStringLiteral("sumi")));
  EXPECT_EQ(theme->style(), sumi);
  EXPECT_EQ(field->style(), sumi);
  // The style's colour can differ between light and dark, so it is resolved for the field's own
  // appearance before being compared with the palette.
  EXPECT_EQ(field->textField()->palette().color(QPalette::Text),
            sumi.text.resolved(platform::EffectiveAppearance::instance().of(field)));

  // Something that is not a text falls back to the default theme.
  suite->set(42, QStringLiteral("editorTheme"));
  // Read without a turn of the event loop: the id follows the setting at once.
  EXPECT_EQ(theme->id(), QStringLiteral("kinari"));
}

}  // namespace
}  // namespace nv
