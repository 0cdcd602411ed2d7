// SPDX-License-Identifier: GPL-3.0-or-later
// Paste and drops in a shown editor built through the wrapper, with the
// host's image and file callbacks set: Control+V of each clipboard form,
// one undo step "Paste", the Paste command offered for images and copied
// files, and drop events of images and documents on the text and margin.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/TextViewFrame.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Feeds clipboard contents and drop events to a live editor and compares the text, selection, undo
// state and host calls that result. Each test builds a PasteEditor, checks `shown`, then sends
// input through `paste` or `drop`, which go by way of Qt's clipboard and event delivery. The image
// callback returns Markdown to insert, while the file callback adds to `opened`, which keeps
// growing until a test clears it.
struct PasteEditor {
  explicit PasteEditor(const QString& text, std::optional<double> readingWidth = std::nullopt) : host(text) {
    host.wrapper.configuration.readingWidth = readingWidth;
    // Returning nothing lets the paste go on to the clipboard's other forms. Image data is looked
    // at before URLs, and only names ending in lower-case .png count. The callback keeps `this`,
    // so a PasteEditor must not be copied or moved.
    host.wrapper.onPasteImage = [this](platform::Pasteboard& pasteboard) -> std::optional<QString> {
      const QMimeData* data = pasteboard.contents();
      if (!data) return std::nullopt;
      if (data->hasImage()) return QStringLiteral("![pasted](pasted.png)");
      for (const QUrl& url : data->urls()) {
        if (url.fileName().endsWith(QLatin1String(".png"))) return QStringLiteral("![%1](%1)").arg(url.fileName());
      }
      return std::nullopt;
    };
    host.wrapper.onOpenFiles = [this](const QList<QUrl>& files) { opened += files; };
    host.make();
    shown = host.showActive(QSize(600, 400));
    view().setFocus();
    testwait::turn();
  }
  NativeTextView& view() const { return host.view(); }
  // Control+V with `data` on the clipboard, the caret or selection at `selection`.
  void paste(QMimeData* data, Range selection) {
    // The clipboard takes ownership of `data`, so it must come from `new` and the caller must not
    // delete it or paste it twice.
    QGuiApplication::clipboard()->setMimeData(data);
    view().setSelectedRange(selection);
    QTest::keyClick(&view(), Qt::Key_V, Qt::ControlModifier);
    testwait::turn();
  }
  static QMimeData* text(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
  }
  // A drop event at `point` (text view widget coordinates) carrying `data`.
  bool drop(const QMimeData& data, QPointF point) {
    // Both events hold only a pointer to `data`, which has to outlive the call. The enter precedes
    // the drop as in a real drag, but only the drop's acceptance is returned.
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view(), &enter);
    QDropEvent dropEvent(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view(), &dropEvent);
    return dropEvent.isAccepted();
  }
  // The middle of the caret's rectangle gives a point at mid-height of the line. Downstream
  // affinity places an index at a soft wrap on the following line.
  QPointF widgetPointBefore(qsizetype index) const {
    return view().widgetFromView(view().caretRectForLocation(index, platform::Affinity::downstream).center());
  }

  test::WrapperHost host;
  QList<QUrl> opened;
  bool shown = false;
};

// Plain text goes in as copied (line breaks, spaces, bullets), its CR LF
// pairs as the note's line feeds.
TEST(PasteAndDropTest, PlainTextIsPastedAsCopiedAndUndoneAsOneStepNamedPaste) {
  PasteEditor editor(QStringLiteral("Start\n"));
  ASSERT_TRUE(editor.shown);
  // Drops whatever building the editor registered, so that the empty undo stack at the end proves
  // the paste was one step.
  editor.view().undoManager()->removeAllActions();
  // Offset 6 is the end of "Start\n". The five CR LF pairs after "two" become five line feeds, so
  // the empty lines are not collapsed, and the spaces after "end" stay.
  editor.paste(PasteEditor::text(QStringLiteral("\u2022 one\r\n\u2022 two\r\n\r\n\r\n\r\n\r\nend  \r\n")), Range(6, 0));
  EXPECT_EQ(editor.view().string(), QStringLiteral("Start\n\u2022 one\n\u2022 two\n\n\n\n\nend  \n"));
  EXPECT_EQ(editor.view().selectedRange(), Range(editor.view().string().size(), 0));
  EXPECT_TRUE(testwait::until([&] { return editor.host.hostText == editor.view().string(); }));
  ASSERT_EQ(editor.view().undoManager()->undoActionName(), QStringLiteral("Paste"));
  editor.view().undoManager()->undo();
  EXPECT_EQ(editor.view().string(), QStringLiteral("Start\n"));
  EXPECT_FALSE(editor.view().undoManager()->canUndo());
}

TEST(PasteAndDropTest, EachClipboardFormTakesItsTurn) {
  auto html = [](const char* markup, const char* plain) {
    auto* data = new QMimeData;
    data->setHtml(QString::fromLatin1(markup));
    data->setText(QString::fromLatin1(plain));
    return data;
  };
  // Three forms with three different texts, so the pasted result shows which one was read.
  auto own = [] {
    auto* data = new QMimeData;
    data->setData(pasteboardformats::rawMarkdown(), QStringLiteral("**own** \u00e9\n").toUtf8());
    data->setHtml(QStringLiteral("<ul><li>converted</li></ul>"));
    data->setText(QStringLiteral("plain"));
    return data;
  };
  auto imageAndText = [] {
    auto* data = new QMimeData;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    data->setText(QStringLiteral("words"));
    return data;
  };
  // `data` is a function because the clipboard takes over each object, so every case makes its
  // own. In the quote case offset 8 is the end of "> quoted": the first pasted line continues it
  // and the second gets its own "> ". In the image case "words" must not appear.
  const struct {
    const char* name;
    QString before;
    Range selection;
    std::function<QMimeData*()> data;
    QString after;
  } cases[] = {
      {"the editor's own Markdown first", QString(), Range(0, 0), own, QStringLiteral("**own** \u00e9\n")},
      {"HTML with a list item is converted", QString(), Range(0, 0),
       [&] { return html("<ul><li>one</li><li>two</li></ul>", "one\ntwo"); }, QStringLiteral("- one\n- two")},
      {"HTML with one paragraph and bold pastes its text", QString(), Range(0, 0),
       [&] { return html("<p>Some <b>bold</b></p>", "Some bold"); }, QStringLiteral("Some bold")},
      {"two lines on a quote line", QStringLiteral("> quoted"), Range(8, 0),
       [] { return PasteEditor::text(QStringLiteral(" a\nb")); }, QStringLiteral("> quoted a\n> b")},
      {"a table row gets its line feed", QStringLiteral("x\n"), Range(2, 0),
       [] { return PasteEditor::text(QStringLiteral("| a | b |")); }, QStringLiteral("x\n| a | b |\n")},
      {"an image beside text: only the host's Markdown, on its own line", QStringLiteral("ab"), Range(1, 0),
       imageAndText, QStringLiteral("a\n![pasted](pasted.png)\nb")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PasteEditor editor(c.before);
    ASSERT_TRUE(editor.shown);
    editor.paste(c.data(), c.selection);
    EXPECT_EQ(editor.view().string(), c.after);
  }
}

TEST(PasteAndDropTest, CopiedFilesPasteTheirTextAndPasteIsOfferedForThem) {
  QTemporaryDir dir;
  QFile notes(dir.filePath(QStringLiteral("Notes.MARKDOWN")));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("# From a file\r\n\r\n\r\ntext\n");
  notes.close();
  QFile pdf(dir.filePath(QStringLiteral("paper.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.close();
  const QString fifo = dir.filePath(QStringLiteral("pipe.md"));
  // A plain open of a FIFO for reading blocks until a writer comes, and none does here. The .md
  // name looks pastable, so the paste must not rely on the name alone or the test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  auto files = [](const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
  };

  PasteEditor editor(QStringLiteral("x"));
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  // Neither file can be pasted: the platform's plain paste takes the URLs as text.
  editor.paste(files({fifo, pdf.fileName()}), Range(1, 0));
  EXPECT_TRUE(view.string().startsWith(QStringLiteral("xfile://"))) << view.string().toStdString();
  EXPECT_TRUE(view.string().contains(QStringLiteral("/paper.pdf"))) << view.string().toStdString();

  // The selection spans the whole text, so the URLs pasted before are replaced. The PDF comes
  // first and is passed over for the Markdown file behind it.
  editor.paste(files({pdf.fileName(), notes.fileName()}), Range(0, view.string().size()));
  EXPECT_EQ(view.string(), QStringLiteral("# From a file\n\n\ntext\n"));

  // An image alone on the clipboard offers Paste too, but not in a read-only view.
  auto* image = new QMimeData;
  // These four bytes are no decodable image, so the offer has to rest on the type alone.
  image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
  QGuiApplication::clipboard()->setMimeData(image);
  EXPECT_TRUE(view.validateAction(QStringLiteral("paste")));
  view.setEditable(false);
  EXPECT_FALSE(view.validateAction(QStringLiteral("paste")));
  auto* nothing = new QMimeData;
  nothing->setData(QStringLiteral("application/octet-stream"), QByteArray("\x89PNG"));
  QGuiApplication::clipboard()->setMimeData(nothing);
  // Made editable again so that the refusal below comes from the clipboard's type, not the
  // read-only state.
  view.setEditable(true);
  EXPECT_FALSE(view.validateAction(QStringLiteral("paste")));
}

TEST(PasteAndDropTest, DropEventsInsertImagesAtTheDropPointAndOpenDocuments) {
  PasteEditor editor(QStringLiteral("one two\nthree"), 300);
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  // The caret is kept away from the drop point, so an insertion at 3 shows that the drop's
  // position was used.
  view.setSelectedRange(Range(0, 0));

  QMimeData image;
  image.setUrls({QUrl::fromLocalFile(QStringLiteral("/n/shot.png"))});
  ASSERT_TRUE(editor.drop(image, editor.widgetPointBefore(3)));
  EXPECT_EQ(view.string(), QStringLiteral("one\n![shot.png](shot.png)\n two\nthree"));
  EXPECT_TRUE(editor.opened.isEmpty());

  QMimeData notes;
  notes.setUrls({QUrl::fromLocalFile(QStringLiteral("/n/Notes.MD")), QUrl::fromLocalFile(QStringLiteral("/n/a.pdf"))});
  ASSERT_TRUE(editor.drop(notes, editor.widgetPointBefore(2)));
  EXPECT_EQ(editor.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/n/Notes.MD"))});

  // The margin beside the reading column is the container's.
  const QRectF column = view.frameView()->frame();
  // A column 300 wide in a window 600 wide leaves margins. More than 20 on the left puts the point
  // (10, 10) beside the column, as the bounds check confirms.
  ASSERT_GT(column.left(), 20);
  editor.opened.clear();
  const QPointF margin(10, 10);
  ASSERT_FALSE(view.bounds().contains(view.viewFromWidget(margin)));
  ASSERT_TRUE(editor.drop(notes, margin));
  EXPECT_EQ(editor.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/n/Notes.MD"))});
  EXPECT_FALSE(editor.drop(image, margin));
  // Same text as after the first drop: neither the document drops nor the refused image changed
  // it.
  EXPECT_EQ(view.string(), QStringLiteral("one\n![shot.png](shot.png)\n two\nthree"));
}

}  // namespace
}  // namespace nv
