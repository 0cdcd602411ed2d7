// SPDX-License-Identifier: GPL-3.0-or-later
// The preview provider: the reply's size and title from the appearance
// settings, and the page produced only when its data are asked for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <thread>

#include "App/look/ExportLook.h"
#include "Editor/documents/ExportText.h"
#include "Platform/files/UserDefaults.h"
#include "Preview/NoteHead.h"
#include "Preview/NoteText.h"
#include "Preview/PreviewLog.h"
#include "Preview/PreviewProvider.h"
#include "tests/support/RunUntil.h"

namespace nv {
namespace {

// Drives the provider in two stages: a request answers with a reply holding size, type and title,
// and the reply's data() later reads the note and yields the HTML page or an error. The fixture
// gives each test a temporary folder, an in-memory settings store and a log sink, so page, sizes
// and log lines can be checked together. Tests call reply() for a path and then data() where the
// page matters. The captured log is guarded by a lock because pages are also produced on a worker
// thread, and TearDown drains the thread pool before it hands the sink back.
class PreviewProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    previousSink_ = PreviewLog::setSink([this](const QString& line) {
      const std::lock_guard guard(logLock_);
      log_.append(line);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so pool work has to end before the fixture goes away;
    // restoring the sink first would also send late lines to the previous one.
    QThreadPool::globalInstance()->waitForDone();
    PreviewLog::setSink(previousSink_);
  }

  // The file is closed when `out` leaves scope, so a reader of the returned path sees all the
  // bytes. A name with a subfolder needs that folder to exist already, since open() makes none.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString file = folder_.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
  }
  QStringList log() {
    const std::lock_guard guard(logLock_);
    return log_;
  }

  // The reply for `file`, waited for with the event loop running.
  PreviewReply reply(const QString& file) {
    std::optional<platform::FileResult<PreviewReply>> answer;
    std::atomic<int> calls = 0;
    // The provider is a temporary that is gone after this statement, so an answer that comes later
    // has to arrive without it.
    PreviewProvider(suite_).providePreviewForFileRequest(QUrl::fromLocalFile(file),
                                                         [&](platform::FileResult<PreviewReply> r) {
                                                           ++calls;
                                                           answer.emplace(std::move(r));
                                                         });
    EXPECT_TRUE(testwait::runUntil([&] { return calls.load() > 0; }));
    // Draining the pool lets a second, unwanted callback from a pool thread be counted below, and
    // keeps such a callback from touching these locals after they are gone.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(calls.load(), 1);
    // No answer and a failed answer both come back as a default reply, so callers notice them
    // through their own expectations.
    if (!answer || !*answer) return {};
    return std::move(*answer).value();
  }

  // Declared before suite_, which binds to the object held here: members are initialised in
  // declaration order.
  std::unique_ptr<platform::UserDefaults> suiteHolder_ = platform::UserDefaults::inMemory();
  platform::UserDefaults& suite_ = *suiteHolder_;
  QTemporaryDir folder_;

 private:
  std::mutex logLock_;
  QStringList log_;
  PreviewLog::Sink previousSink_;
};

TEST_F(PreviewProviderTest, AnswersAtOnceWithTheSizeAndTitleAndBuildsNoPageYet) {
  const QString file = folder_.filePath(QStringLiteral("Report.final.md"));
  const PreviewReply answer = reply(file);
  // With no settings stored the width is that of size 16 and the medium column: 16 * 660 / 16 +
  // 152 = 812.
  EXPECT_EQ(answer.contentSize, QSizeF(812, 900));
  EXPECT_EQ(answer.contentType, u"text/html");
  EXPECT_EQ(answer.textEncoding, u"UTF-8");
  EXPECT_EQ(answer.title, u"Report.final");
  // Nothing was read yet: the note written now is the one the page shows.
  EXPECT_TRUE(log().isEmpty());
  write(QStringLiteral("Report.final.md"), "# Quarterly\n\nAll well.\n");
  const PreviewData page = answer.data();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page.value().contains("Quarterly"));
  EXPECT_TRUE(page.value().contains("<title>Report.final</title>"));
  ASSERT_EQ(log().size(), 1);
  // The count is of the note's bytes: 11 for the heading, 2 line breaks, 9 for the sentence and 1
  // final break make 23.
  EXPECT_TRUE(log()[0].startsWith(u"Preview of 23 bytes in ")) << qPrintable(log()[0]);
  EXPECT_TRUE(log()[0].endsWith(u" seconds"));
}

TEST_F(PreviewProviderTest, TitlesKeepEverythingButTheLastExtension) {
  struct Case {
    const char* name;
    const char* title;
  };
  // A leading dot starts a name, not an extension, so ".md" stays whole. The space and percent
  // sign check that the title is taken from the decoded URL.
  for (const Case& c : {Case{"Report.final.md", "Report.final"}, Case{".md", ".md"}, Case{"notes", "notes"},
                        Case{"a b%.markdown", "a b%"}}) {
    EXPECT_EQ(previewTitle(QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString::fromUtf8(c.name))),
              QString::fromUtf8(c.title));
  }
}

TEST_F(PreviewProviderTest, SizesTheReplyFromTheTypography) {
  struct Case {
    QVariant fontSize;
    const char* width;
    double expected;
  };
  // Expected widths are font size * column / 16 + 152. For "wide" the column is 820, so 20 * 820 /
  // 16 + 152 = 1177. A size that is no number falls back to 16 and an unknown width to medium,
  // which again gives 812.
  const Case cases[] = {
      {20, "wide", 1177},
      {QVariant(18.0), nullptr, 18 * 660.0 / 16 + 152},  // a number reaches the typography as text
      {QVariant(QStringLiteral("18")), "narrow", 18 * 560.0 / 16 + 152},
      {16, "window", 812},
      {QVariant(40), "medium", 32 * 660.0 / 16 + 152},  // the typography keeps 11 to 32
      {QVariant(QStringLiteral("big")), "unknown", 812},
  };
  const QString file = write(QStringLiteral("n.md"), "x\n");
  for (const Case& c : cases) {
    suite_.set(c.fontSize, QStringLiteral("editorFontSize"));
    if (c.width) {
      suite_.set(QString::fromUtf8(c.width), QStringLiteral("editorLineWidth"));
    } else {
      // The store outlives each case, so without this the width of the case before would still
      // apply.
      suite_.remove(QStringLiteral("editorLineWidth"));
    }
    EXPECT_DOUBLE_EQ(reply(file).contentSize.width(), c.expected) << c.fontSize.toString().toStdString() << c.width;
    // The window width has no reading width.
    EXPECT_EQ(ExportLook::make(false, lookValues(suite_)).readingWidth.has_value(),
              !c.width || std::string(c.width) != "window")
        << c.width;
  }
}

TEST_F(PreviewProviderTest, ANoteOfTheLimitIsWholeAndOneByteMoreIsCutAndRepaired) {
  // A fence that never closes, filled to the byte count.
  const auto note = [](qsizetype size) {
    QByteArray bytes = "# Log\n\n```\n";
    while (bytes.size() < size) bytes.append("line of code\n");
    bytes.truncate(size);
    return bytes;
  };
  const QString notice = ExportText::previewCut();

  const PreviewData whole = reply(write(QStringLiteral("whole.md"), note(previewReadLimit))).data();
  ASSERT_TRUE(whole);
  EXPECT_FALSE(QString::fromUtf8(whole.value()).contains(notice.toHtmlEscaped()));
  ASSERT_EQ(log().size(), 1);
  EXPECT_TRUE(log()[0].startsWith(QStringLiteral("Preview of %1 bytes in ").arg(previewReadLimit)));

  const QByteArray longer = note(previewReadLimit + 1);
  const PreviewData cut = reply(write(QStringLiteral("cut.md"), longer)).data();
  ASSERT_TRUE(cut);
  const QString page = QString::fromUtf8(cut.value());
  EXPECT_TRUE(page.contains(notice.toHtmlEscaped()) || page.contains(notice));
  // The expected text is built with the same decode and repair steps from the first
  // previewReadLimit bytes, so the extra last byte must not matter.
  const QString repaired = repairCutNote(decodeNoteText(longer.first(previewReadLimit), true));
  EXPECT_TRUE(repaired.endsWith(u"\n```\n"));
  ASSERT_EQ(log().size(), 2);
  // The log counts the UTF-8 bytes of the repaired text, closing fence included, not the limit or
  // the file's length.
  EXPECT_TRUE(log()[1].startsWith(QStringLiteral("Preview of %1 bytes (head) in ").arg(repaired.toUtf8().size())))
      << qPrintable(log()[1]);
}

TEST_F(PreviewProviderTest, AnEmptyNoteGivesAnEmptyBody) {
  const PreviewData page = reply(write(QStringLiteral("empty.md"), {})).data();
  ASSERT_TRUE(page);
  // An empty file is a success, not an error: the page is still a whole document and one log line
  // is written.
  EXPECT_TRUE(page.value().contains("<body>\n\n</body>")) << page.value().right(200).constData();
  ASSERT_EQ(log().size(), 1);
  EXPECT_TRUE(log()[0].startsWith(u"Preview of 0 bytes in "));
}

TEST_F(PreviewProviderTest, TheProducerGivesTheSameBytesOnTheMainThreadAndOnAWorker) {
  const PreviewReply answer =
      reply(write(QStringLiteral("same.md"), "# Same\n\n```cpp\nint x = 1;\n```\n\n$x^2$ and **bold**\n"));
  const PreviewData onMain = answer.data();
  ASSERT_TRUE(onMain);
  std::optional<PreviewData> onWorker;
  std::atomic<bool> done = false;
  std::thread worker([&] {
    onWorker.emplace(answer.data());
    done = true;
  });
  // The event loop keeps running while the worker produces, which a bare join() would stop. This
  // is an EXPECT because leaving the test before join() would destroy a joinable thread and
  // terminate the program.
  EXPECT_TRUE(testwait::runUntil([&] { return done.load(); }, std::chrono::seconds(30)));
  worker.join();
  ASSERT_TRUE(onWorker && *onWorker);
  EXPECT_EQ(onWorker->value(), onMain.value());
}

TEST_F(PreviewProviderTest, EmbedsOnlyImagesInTheNotesFolder) {
  // A one-pixel PNG beside the note, and the same outside its folder.
  const QByteArray png = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("notes")));
  write(QStringLiteral("notes/inside.png"), png);
  write(QStringLiteral("outside.png"), png);
  const PreviewData page = reply(write(QStringLiteral("notes/images.md"),
                                       "![inside](inside.png)\n\n![outside](../outside.png)\n\n"
                                       "![remote](https://example.com/remote.png)\n"))
                               .data();
  ASSERT_TRUE(page);
  const QString html = QString::fromUtf8(page.value());
  EXPECT_EQ(html.count(u"data:image/png;base64,"), 1);
  EXPECT_FALSE(html.contains(u"example.com"));
  const QString unavailable = ExportText::previewImageUnavailable().toHtmlEscaped();
  // The image in the parent folder and the remote one each leave this text in place of the
  // picture; the one beside the note does not.
  EXPECT_EQ(html.count(unavailable), 2) << qPrintable(html.mid(html.indexOf(u"<body>")));
}

TEST_F(PreviewProviderTest, ANoteGoneBeforeTheDataAreAskedForFailsWithoutALogLine) {
  const QString file = write(QStringLiteral("gone.md"), "text\n");
  const PreviewReply answer = reply(file);
  ASSERT_TRUE(QFile::remove(file));
  const PreviewData page = answer.data();
  ASSERT_FALSE(page);
  EXPECT_TRUE(page.error().isNoSuchFile());
  EXPECT_TRUE(log().isEmpty());
}

}  // namespace
}  // namespace nv
