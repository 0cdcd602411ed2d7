// SPDX-License-Identifier: GPL-3.0-or-later
// The view's paste and drop rules: normalisation, the HTML tests, table
// rows, where image Markdown goes, copied text files (bounded, never a
// FIFO), and which drops are images, documents or the platform's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include "MarkdownEngine/view/EditorDrops.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::DragInfo;
using platform::DragOperation;
using platform::Range;

TEST(NativeTextViewPasteRulesTest, NormalisationOfPastedText) {
  const struct {
    const char* name;
    QString text, expected;
  } cases[] = {
      {"bullet", QStringLiteral("\u2022 one\n\u2022\ttwo"), QStringLiteral("- one\n- two")},
      {"indented bullets keep their indentation", QStringLiteral("a\n  \u25E6 sub\n\t\u2023 x\n\u00B7 y"),
       QStringLiteral("a\n  - sub\n\t- x\n- y")},
      {"a bullet needs white space after it", QStringLiteral("\u2022one"), QStringLiteral("\u2022one")},
      {"a bullet inside a line stays", QStringLiteral("a \u2022 b"), QStringLiteral("a \u2022 b")},
      {"four CR LF become two LF; a lone CR stays", QStringLiteral("one\r\n\r\n\r\n\r\ntwo\rthree"),
       QStringLiteral("one\n\ntwo\rthree")},
      {"outer white space is trimmed", QStringLiteral(" \n\n  text  \n\n"), QStringLiteral("text")},
      {"white space only", QStringLiteral(" \r\n\t"), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeTextView::normalizePastedMarkdown(c.text), c.expected) << c.name;
  }
}

// A list item, a heading or a rule is enough by itself. Paragraphs count only when there are at
// least two of them together with emphasis: one paragraph with bold is not structured, nor are two
// plain ones. Tag names match in either letter case, and a tag cut off at the end of the text is
// ignored.
TEST(NativeTextViewPasteRulesTest, StructureInHTMLAndTagCounting) {
  const struct {
    const char* html;
    bool structured;
  } cases[] = {
      {"<ul><li>one</li></ul>", true},
      {"<LI>one", true},
      {"<h2 class=x>T</h2>", true},
      {"<hr/>", true},
      {"<p>one</p><p>two <em>three</em></p>", true},
      {"<p>only <b>bold</b></p>", false},
      {"<p>one</p><p>two</p>", false},
      // Names that merely begin with a structure tag's name do not count.
      {"<header>x</header><link rel=a><preview>", false},
      {"<HEADER>x</HEADER><Ulist><PREVIEW/>", false},
      {"<P>one</P><P>two <Strong>x</Strong>", true},
      {"text <li", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeTextView::isStructuredHTML(QString::fromLatin1(c.html)), c.structured) << c.html;
  }
  // The last argument is a limit. A name counts when white space, a slash or ">" follows it, so
  // the first text has four: `<p>`, `<P\n>`, `<p/>` and `<p>`.
  EXPECT_EQ(NativeTextView::countHTMLTags(u"<p>a<P\n>b<p/><p>", u"p", 10), 4);
  // There are three tags, but counting stops at the limit of two.
  EXPECT_EQ(NativeTextView::countHTMLTags(u"<p>a<p>b<p>", u"p", 2), 2);
  // `<pre>` and `<param>` only share the first letter, and the final `<p` has nothing after it to
  // end the name.
  EXPECT_EQ(NativeTextView::countHTMLTags(u"<pre><param><p", u"p", 10), 0);
}

// Only the last line matters, with its outer white space ignored. It must start and end with a
// pipe and have something between, so "|x|" is a row and "||" is not. After "| a |\n" the last
// line is empty, so that is no row either.
TEST(NativeTextViewPasteRulesTest, TableRowAtTheEnd) {
  const struct {
    const char* text;
    bool row;
  } cases[] = {
      {"| a | b |", true}, {"x\n \t| a |\t ", true}, {"| a |\n", false},    {"||", false},
      {"|x|", true},       {"| a | b", false},       {"| a |\nnot", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeTextView::endsWithTableRow(QString::fromLatin1(c.text)), c.row) << c.text;
  }
}

class NativeTextViewPasteTest : public ::testing::Test {
 protected:
  // Undo has to be switched on here, since several tests read the action name or undo a paste.
  void SetUp() override {
    stack.view->setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, platform::testing::testFont()}});
    stack.view->baseFont = platform::testing::testFont();
    stack.view->setAllowsUndo(true);
    platform::testing::showFocused(*stack.scroll, *stack.view, QSize(400, 300));
    stack.fitWidth();
  }
  // The layout is refreshed before the selection is set, so caret rectangles are ready when a test
  // asks `dragAt` for a point.
  void setText(const QString& text, Range selection) {
    view().setString(text);
    view().refreshViewportLayout();
    view().setSelectedRange(selection);
  }
  NativeTextView& view() { return *stack.view; }
  // A drag over the caret spot before `index`.
  DragInfo dragAt(const QMimeData& data, qsizetype index) {
    DragInfo drag;
    drag.mimeData = &data;
    drag.location = view().caretRectForLocation(index, platform::Affinity::downstream).center();
    return drag;
  }
  // The file is closed, and its bytes written out, when `f` goes out of scope, so the returned
  // path can be read at once. The check is an EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  QString file(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  // The caller owns the result. The paths need not exist: making a URL from a path does not touch
  // the disk, and the drop tests use made-up ones.
  static QMimeData* urls(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& path : paths) list.append(QUrl::fromLocalFile(path));
    data->setUrls(list);
    return data;
  }

  test::EditorViewStack stack;
  // Removed with everything in it when the fixture is destroyed, including the FIFO and the large
  // file.
  QTemporaryDir dir;
};

// A line break is added only on a side that lacks one: "abcd" split at 2 needs both, and an empty
// line needs none. CR LF after the caret counts as a break, but a lone CR does not and gets an LF
// in front of it. A selection is removed first, so its neighbours decide; with empty text there is
// nothing to separate from.
TEST_F(NativeTextViewPasteTest, ImageMarkdownGoesOnALineOfItsOwn) {
  const struct {
    const char* name;
    QString text;
    Range selection;
    QString expected;
  } cases[] = {
      {"middle of a line", QStringLiteral("abcd"), Range(2, 0), QStringLiteral("ab\n![i](i.png)\ncd")},
      {"start of an empty line", QStringLiteral("a\n\nb"), Range(2, 0), QStringLiteral("a\n![i](i.png)\nb")},
      {"before CR LF", QStringLiteral("ab\r\nc"), Range(2, 0), QStringLiteral("ab\n![i](i.png)\r\nc")},
      {"before a lone CR", QStringLiteral("ab\rc"), Range(2, 0), QStringLiteral("ab\n![i](i.png)\n\rc")},
      {"replacing a selection", QStringLiteral("a\nxyz\nb"), Range(2, 3), QStringLiteral("a\n![i](i.png)\nb")},
      {"empty text", QString(), Range(0, 0), QStringLiteral("![i](i.png)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setText(c.text, c.selection);
    // With the history emptied, the action name checked below can only come from this insertion.
    view().undoManager()->removeAllActions();
    view().insertPastedImageMarkdown(QStringLiteral("![i](i.png)"));
    EXPECT_EQ(view().string(), c.expected);
    EXPECT_EQ(view().undoManager()->undoActionName(), QStringLiteral("Paste"));
  }
}

// Copied text goes in as it was copied: line breaks, outer spaces, indents,
// blank-line runs and bullet characters stay; only one line pasted into a
// table row loses its outer white space, which would break the row.
TEST_F(NativeTextViewPasteTest, PlainTextIsPastedAsCopied) {
  // In the cell case offset 6 lies between the two spaces of the empty cell, so " x \n" has to
  // shrink to "x" to give "| x |"; its line break would have split the row. The last case has two
  // lines, so nothing is trimmed even though the caret is at the end of a row. CR LF is the one
  // other change made to copied text.
  const struct {
    const char* name;
    QString text;
    Range selection;
    QString copied;
    QString expected;
  } cases[] = {
      {"a copied line with its line break", QStringLiteral("second"), Range(0, 0), QStringLiteral("pasted line\n"),
       QStringLiteral("pasted line\nsecond")},
      {"a trailing space mid-line", QStringLiteral("onethree"), Range(3, 0), QStringLiteral("two "),
       QStringLiteral("onetwo three")},
      {"indented code into a fence", QStringLiteral("```\n\n```"), Range(4, 0),
       QStringLiteral("    indented()\n  more"), QStringLiteral("```\n    indented()\n  more\n```")},
      {"blank lines and bullets stay", QString(), Range(0, 0), QStringLiteral("\u2022 a\n\n\n\nb \n"),
       QStringLiteral("\u2022 a\n\n\n\nb \n")},
      {"CR LF becomes the note's LF", QString(), Range(0, 0), QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\nb\n")},
      {"white space only", QStringLiteral("ab"), Range(1, 0), QStringLiteral("  "), QStringLiteral("a  b")},
      {"one line into a table cell", QStringLiteral("| a |  |\n"), Range(6, 0), QStringLiteral(" x \n"),
       QStringLiteral("| a | x |\n")},
      {"two lines into a table row stay as copied", QStringLiteral("| a |\n"), Range(5, 0), QStringLiteral("x\ny"),
       QStringLiteral("| a |x\ny\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setText(c.text, c.selection);
    QMimeData data;
    data.setText(c.copied);
    platform::Pasteboard pasteboard(&data);
    view().pasteMarkdown(pasteboard);
    EXPECT_EQ(view().string(), c.expected);
  }
  // Markdown made from copied HTML is still tidied.
  setText(QString(), Range(0, 0));
  // This pasteboard offers no plain text, so the result has to come from the HTML. No line break
  // is left after the list item.
  QMimeData html;
  html.setHtml(QStringLiteral("<ul><li>one</li></ul>"));
  platform::Pasteboard pasteboard(&html);
  view().pasteMarkdown(pasteboard);
  EXPECT_EQ(view().string(), QStringLiteral("- one"));
}

// Long copied HTML is converted on a pool thread: the view goes on taking
// events meanwhile, and the Markdown lands at the selection of the paste as
// one undo step, with the keys typed meanwhile after it.
TEST_F(NativeTextViewPasteTest, LongHTMLIsConvertedInTheBackground) {
  // "line<br>" has 8 characters, so this comes to about the size at which conversion moves to the
  // background. The division may round down by a few characters, and the 20 opening tags added
  // below, 12 characters each, carry it past that size.
  const QString lines = QStringLiteral("line<br>").repeated(int(NativeTextView::backgroundPasteSize / 8));
  QMimeData data;
  // The quotes are never closed, so each line is nested 20 deep and must come out with 20 "> "
  // marks.
  data.setHtml(QStringLiteral("<blockquote>").repeated(20) + lines);
  // Plain text is offered as well. The quote marks expected later show that the HTML was chosen
  // over it.
  data.setText(QStringLiteral("plain"));
  platform::Pasteboard pasteboard(&data);

  // The caret sits between "a" and "b", so the checks on the start and the end of the text also
  // show where the paste landed.
  setText(QStringLiteral("ab"), Range(1, 0));
  view().undoManager()->removeAllActions();
  view().pasteMarkdown(pasteboard);
  EXPECT_EQ(view().string(), QStringLiteral("ab"));  // nothing yet: the conversion runs
  ASSERT_TRUE(testwait::runUntil([&] { return view().string() != QStringLiteral("ab"); }));
  const QString quoted = QStringLiteral("> ").repeated(20) + QStringLiteral("line");
  // Each `<br>` becomes a Markdown hard break, two spaces before the line end. The very last one
  // leaves nothing behind, so the text ends in "lineb".
  EXPECT_TRUE(view().string().startsWith(QStringLiteral("a") + quoted + QStringLiteral("  \n") + quoted));
  EXPECT_TRUE(view().string().endsWith(QStringLiteral("lineb"))) << view().string().right(40).toStdString();
  EXPECT_EQ(view().undoManager()->undoActionName(), QStringLiteral("Paste"));
  // A single undo must take the whole paste away.
  view().undoManager()->undo();
  EXPECT_EQ(view().string(), QStringLiteral("ab"));

  // Keys typed before the conversion is done wait for it and go after the
  // paste, in order; the paste stays an undo step of its own.
  setText(QStringLiteral("ab"), Range(1, 0));
  view().undoManager()->removeAllActions();
  view().pasteMarkdown(pasteboard);
  // The key events are delivered before this call returns, yet the text must still be "ab": the
  // keys are held back, not lost.
  QTest::keyClicks(&view(), QStringLiteral("xy"));
  EXPECT_EQ(view().string(), QStringLiteral("ab"));
  // Waits for the keys rather than for any change, because they come after the pasted Markdown.
  ASSERT_TRUE(testwait::runUntil([&] { return view().string().contains(QStringLiteral("xy")); }));
  EXPECT_TRUE(view().string().startsWith(QStringLiteral("a") + quoted));
  EXPECT_TRUE(view().string().endsWith(QStringLiteral("linexyb"))) << view().string().right(40).toStdString();
  // Undoing twice shows two separate steps: the first takes back only "xy", the second the paste.
  view().undoManager()->undo();
  EXPECT_TRUE(view().string().endsWith(QStringLiteral("lineb"))) << view().string().right(30).toStdString();
  view().undoManager()->undo();
  EXPECT_EQ(view().string(), QStringLiteral("ab"));

  // A change made some other way meanwhile: the paste goes to the selection
  // of then, never lost.
  setText(QStringLiteral("ab"), Range(1, 0));
  view().pasteMarkdown(pasteboard);
  // This goes straight to `insertText` instead of through a key event, so it changes the text
  // while the conversion is still running.
  view().insertText(platform::AttributedString(QStringLiteral("x")), Range(2, 0));
  // "abx" has three characters, so only the paste can take the length past 10.
  ASSERT_TRUE(testwait::runUntil([&] { return view().string().size() > 10; }));
  EXPECT_TRUE(view().string().contains(quoted));
  // The copied HTML contains no "x", so a count of one means that the inserted letter was neither
  // lost nor doubled.
  EXPECT_EQ(view().string().count(u'x'), 1);
}

TEST_F(NativeTextViewPasteTest, CopiedTextFilesAreReadWhenRegularAndSmallEnough) {
  const QString markdown = file(QStringLiteral("Notes.MarkDown"), "# Notes\n");
  const QString latin1 = file(QStringLiteral("old.txt"), "caf\xe9");
  const QString pdf = file(QStringLiteral("paper.pdf"), "%PDF-1.4");
  QFile big(dir.filePath(QStringLiteral("big.md")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // One byte over the limit, the smallest size that must be refused.
  ASSERT_TRUE(big.resize(NativeTextView::maxPastedTextFileSize + 1));  // sparse: nothing is written
  big.close();
  const QString fifo = dir.filePath(QStringLiteral("pipe.md"));
  // Opening a FIFO for reading normally waits until some process opens it for writing. None does
  // here, so code that opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  // In the fourth case the good file comes last, which shows that an entry that cannot be read is
  // passed over and does not end the search. `std::nullopt` means that no file could be used,
  // which differs from a file with empty contents.
  const struct {
    const char* name;
    QStringList paths;
    std::optional<QString> contents;
  } cases[] = {
      {"markdown in any letter case", {markdown}, QStringLiteral("# Notes\n")},
      {"not UTF-8", {latin1}, QStringLiteral("caf\u00e9")},
      {"another extension", {pdf}, std::nullopt},
      {"a FIFO, a missing file and a large file are skipped",
       {fifo, dir.filePath("gone.md"), big.fileName(), markdown},
       QStringLiteral("# Notes\n")},
      {"only files that cannot be pasted", {fifo, big.fileName()}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QMimeData> data(urls(c.paths));
    EXPECT_EQ(NativeTextView::pastedTextFile(data.get()), c.contents);
    // The quick test must give the same answer as the actual read, or a paste could be offered
    // that then yields nothing.
    EXPECT_EQ(NativeTextView::hasPastedTextFile(data.get()), c.contents.has_value());
  }
}

TEST_F(NativeTextViewPasteTest, ImageDropsMoveTheCaretAndInsertTheHostsMarkdown) {
  setText(QStringLiteral("first line\nsecond"), Range(0, 0));
  int asked = 0;
  // The host answers with Markdown only when the pasteboard has URLs. For the TIFF data further
  // down it returns an empty string, which counts as no Markdown.
  view().onPasteImage = [&](platform::Pasteboard& pasteboard) -> std::optional<QString> {
    ++asked;
    return pasteboard.contents()->hasUrls() ? QStringLiteral("![a](a.png)") : QString();
  };
  QStringList opened;
  view().onOpenFiles = [&](const QList<QUrl>& files) {
    for (const QUrl& url : files) opened << url.fileName();
  };
  // An image beside a document: the image test comes first.
  std::unique_ptr<QMimeData> mixed(urls({QStringLiteral("/n/a.PNG"), QStringLiteral("/n/Notes.MD")}));
  // Offset 5 is just after "first", so the image splits that line and " line" keeps its leading
  // space.
  const DragInfo drag = dragAt(*mixed, 5);
  EXPECT_EQ(view().draggingEntered(drag), DragOperation::copy);
  // Merely dragging an image over the view moves the caret, so the user sees where it will land.
  EXPECT_EQ(view().selectedRange(), Range(5, 0));
  EXPECT_TRUE(view().prepareForDragOperation(drag));
  EXPECT_TRUE(view().performDragOperation(drag));
  EXPECT_EQ(view().string(), QStringLiteral("first\n![a](a.png)\n line\nsecond"));
  // The host is asked once over the whole drag: entering and preparing must not call it, since
  // producing the Markdown may have effects of its own.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(opened.isEmpty());

  // The host gives no Markdown: the drop fails, leaving only the moved caret.
  setText(QStringLiteral("abc"), Range(0, 0));
  QMimeData tiff;
  tiff.setData(QStringLiteral("image/tiff"), QByteArray("data"));
  // Moving within the view sets the caret just as entering does. The copy operation is offered
  // here although the host will refuse, because it is asked only when the drop is performed.
  EXPECT_EQ(view().draggingUpdated(dragAt(tiff, 2)), DragOperation::copy);
  EXPECT_FALSE(view().performDragOperation(dragAt(tiff, 2)));
  EXPECT_EQ(view().string(), QStringLiteral("abc"));
  EXPECT_EQ(view().selectedRange(), Range(2, 0));
}

TEST_F(NativeTextViewPasteTest, WhichDropsAreImagesDocumentsOrThePlatforms) {
  setText(QStringLiteral("text here"), Range(0, 0));
  QStringList opened;
  // This host always has Markdown to give, so whether an image is inserted depends only on how the
  // view sorts the drop.
  view().onPasteImage = [](platform::Pasteboard&) { return std::optional<QString>(QStringLiteral("![x](x)")); };
  view().onOpenFiles = [&](const QList<QUrl>& files) {
    for (const QUrl& url : files) opened << url.fileName();
  };
  std::unique_ptr<QMimeData> documentsAndTiff(urls({QStringLiteral("/n/a.pdf"), QStringLiteral("/n/Notes.MD")}));
  // Raw image data beside the file URLs would make this an image drop if the data were looked at
  // first.
  documentsAndTiff->setData(QStringLiteral("image/tiff"), QByteArray("data"));
  QMimeData text;
  text.setText(QStringLiteral("moved"));
  text.setData(QStringLiteral("image/png"), QByteArray("png"));

  // File URLs decide when present: no image here, so the documents open.
  EXPECT_EQ(view().draggingEntered(dragAt(*documentsAndTiff, 4)), DragOperation::copy);
  // A document opens elsewhere and is not inserted, so unlike an image drag it leaves the caret
  // alone.
  EXPECT_EQ(view().selectedRange(), Range(0, 0));
  EXPECT_TRUE(view().performDragOperation(dragAt(*documentsAndTiff, 4)));
  // The drop is accepted because one file is a text document; the PDF beside it is not handed on.
  EXPECT_EQ(opened, QStringList{QStringLiteral("Notes.MD")});
  EXPECT_EQ(view().string(), QStringLiteral("text here"));

  // Text dragged within the same view is the platform's move, never an image.
  view().setSelectedRange(Range(0, 4));
  // The dragged text also carries PNG data, which would make it an image if it came from another
  // source.
  DragInfo self = dragAt(text, 9);
  self.fromSelf = true;
  self.possibleActions = Qt::CopyAction | Qt::MoveAction;
  EXPECT_EQ(view().draggingUpdated(self), DragOperation::move);
  // The selection is the text being moved. Placing a caret during the drag, as for an image, would
  // lose it.
  EXPECT_EQ(view().selectedRange(), Range(0, 4));

  // A read-only view takes no image: the documents test, then the platform.
  view().setEditable(false);
  std::unique_ptr<QMimeData> imageAndDocument(urls({QStringLiteral("/n/a.png"), QStringLiteral("/n/b.txt")}));
  opened.clear();
  EXPECT_TRUE(view().performDragOperation(dragAt(*imageAndDocument, 2)));
  EXPECT_EQ(opened, QStringList{QStringLiteral("b.txt")});
  std::unique_ptr<QMimeData> image(urls({QStringLiteral("/n/a.png")}));
  // Without a document beside it, an image has nowhere to go in a read-only view.
  EXPECT_EQ(view().draggingEntered(dragAt(*image, 2)), DragOperation::none);

  // The container opens only documents, also from a mixture.
  EXPECT_EQ(stack.container->draggingEntered(dragAt(*imageAndDocument, 0)), DragOperation::copy);
  EXPECT_EQ(stack.container->draggingEntered(dragAt(*image, 0)), DragOperation::none);
  // The container accepts a drop only while there is a callback to open the files. Both the answer
  // on entering and the drop itself have to respect that.
  view().onOpenFiles = nullptr;
  EXPECT_EQ(stack.container->draggingEntered(dragAt(*imageAndDocument, 0)), DragOperation::none);
  EXPECT_FALSE(stack.container->performDragOperation(dragAt(*imageAndDocument, 0)));
}

TEST(EditorDropsTest, RegistrationAddsToWhatTheViewTakes) {
  test::EditorViewStack stack;
  const QStringList types = stack.view->registeredDraggedTypes();
  for (const char* type : {"text/uri-list", "image/png", "image/tiff"}) {
    // Exactly one, not at least one: a type the view already took must not be listed twice.
    EXPECT_EQ(types.count(QString::fromLatin1(type)), 1) << type;
  }
  // The view already has every type by now, so the call must leave the list as it is, including
  // its order. That makes it harmless to repeat.
  editordrops::ensureImageDragTypes(*stack.view);
  EXPECT_EQ(stack.view->registeredDraggedTypes(), types);
  // The container takes URLs only, as it opens files but never inserts images.
  EXPECT_EQ(stack.container->registeredDraggedTypes(), QStringList{QStringLiteral("text/uri-list")});
}

}  // namespace
}  // namespace nv
