// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "Platform/text/ControlPictures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PropertyListReader.h"
#include "tests/support/RTFText.h"

namespace writer = nv::MarkdownPasteboardWriter;
namespace formats = nv::pasteboardformats;
using nv::MarkdownHTMLHooks;
using nv::platform::PropertyList;
using nv::testing::ImageFiles;

namespace {

QString page(const QString& fragment) {
  return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + fragment +
         QStringLiteral("</body></html>");
}

// A span "%%…%%" written as "<kbd>…</kbd>" that counts how often it is
// rendered and notes whether the clipboard still held its old text then.
class WatchExtension final : public nv::MarkdownExtension {
 public:
  QString id() const override { return QStringLiteral("watch"); }
  std::optional<nv::InlineSyntax> inlineSyntax() const override {
    return nv::InlineSyntax(QStringLiteral("%%"), QStringLiteral("%%"), true, true, false, false);
  }
  nv::platform::AttributeDict contentAttributes(const nv::MarkdownEditorTheme&) const override { return {}; }
  QString html(const QString& childrenHTML) const override {
    ++renders;
    if (QGuiApplication::clipboard()->text() != QLatin1String("before")) clipboardKeptUntilDone = false;
    return QStringLiteral("<kbd>") + childrenHTML + QStringLiteral("</kbd>");
  }

  mutable int renders = 0;
  mutable bool clipboardKeptUntilDone = true;
};

struct Copy {
  const QMimeData* contents = nullptr;
  std::shared_ptr<WatchExtension> watch;
};

// Copies `source`; the clipboard holds "before" until the copy is complete.
Copy copy(const QString& source, ImageFiles& files) {
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Copy result;
  result.watch = std::make_shared<WatchExtension>();
  nv::platform::Pasteboard pasteboard = nv::platform::Pasteboard::general();
  writer::write(source, pasteboard, {result.watch}, {}, nv::DirectiveRegistrySettings::defaults(), files.provider);
  result.contents = pasteboard.contents();
  return result;
}

PropertyList archive(const QMimeData& contents) {
  const auto read = nv::testing::PropertyListReader(contents.data(formats::webArchive())).read();
  EXPECT_TRUE(read);
  return read.value_or(PropertyList());
}

QString mainHTML(const PropertyList& archive) {
  const PropertyList* main = archive.value(QStringLiteral("WebMainResource"));
  if (!main || !main->value(QStringLiteral("WebResourceData"))) return {};
  return QString::fromUtf8(main->value(QStringLiteral("WebResourceData"))->data);
}

}  // namespace

TEST(MarkdownPasteboardWriter, CopiesEveryFormOntoOneItem) {
  ImageFiles files;
  const QByteArray bytes = files.png(QStringLiteral("a b.png"));
  const QString source = QStringLiteral(
      "# Caf\u00e9\n- [ ] open\n- [x] done\n---\n![one](a b.png) ![two](a b.png) ![gone](missing.png) %%k%%");
  const Copy copied = copy(source, files);
  ASSERT_TRUE(copied.contents);
  const QMimeData& contents = *copied.contents;

  EXPECT_EQ(contents.formats(), (QStringList{"text/rtf", "application/rtf", "application/x-norvel-webarchive",
                                             "text/html", "application/x-norvel-markdown", "text/plain"}));
  EXPECT_EQ(copied.watch->renders, 3);
  EXPECT_TRUE(copied.watch->clipboardKeptUntilDone);
  EXPECT_EQ(contents.text(), source);
  EXPECT_EQ(QString::fromUtf8(contents.data(formats::rawMarkdown())), source);

  // HTML: the renderer's own output, checkboxes and sources as written.
  EXPECT_EQ(contents.html(),
            page(QStringLiteral("<h1>Caf\u00e9</h1>\n<ul>\n<li><input type=\"checkbox\" disabled> open</li>\n"
                                "<li><input type=\"checkbox\" checked disabled> done</li>\n</ul>\n<hr>\n"
                                "<p><img src=\"a b.png\" alt=\"one\"> <img src=\"a b.png\" alt=\"two\"> "
                                "<img src=\"missing.png\" alt=\"gone\"> <kbd>k</kbd></p>")));

  // Web archive: no checkboxes, the rule kept, one subresource for the image
  // used twice, the unloadable image with its reference.
  const PropertyList web = archive(contents);
  const QString url = QStringLiteral("file://") + files.path(QStringLiteral("a%20b.png"));
  const QString fragment = QStringLiteral(
                               "<h1>Caf\u00e9</h1>\n<ul>\n<li>open</li>\n<li>done</li>\n</ul>\n<hr>\n"
                               "<p><img src=\"%1\" alt=\"one\"> <img src=\"%1\" alt=\"two\"> "
                               "<img src=\"missing.png\" alt=\"gone\"> <kbd>k</kbd></p>")
                               .arg(url);
  EXPECT_EQ(web,
            PropertyList::fromDictionary({
                {QStringLiteral("WebMainResource"),
                 PropertyList::fromDictionary({
                     {QStringLiteral("WebResourceData"), PropertyList::fromData(page(fragment).toUtf8())},
                     {QStringLiteral("WebResourceMIMEType"), PropertyList::fromString(QStringLiteral("text/html"))},
                     {QStringLiteral("WebResourceTextEncodingName"), PropertyList::fromString(QStringLiteral("UTF-8"))},
                     {QStringLiteral("WebResourceURL"), PropertyList::fromString(QStringLiteral("about:blank"))},
                 })},
                {QStringLiteral("WebSubresources"),
                 PropertyList::fromArray({PropertyList::fromDictionary({
                     {QStringLiteral("WebResourceData"), PropertyList::fromData(bytes)},
                     {QStringLiteral("WebResourceMIMEType"), PropertyList::fromString(QStringLiteral("image/png"))},
                     {QStringLiteral("WebResourceURL"), PropertyList::fromString(url)},
                 })})},
            }));

  // Rich text: two pictures, the rule as a paragraph, no checkboxes.
  const QByteArray rtf = contents.data(QStringLiteral("text/rtf"));
  EXPECT_EQ(rtf.count("\\pngblip"), 2);
  EXPECT_TRUE(rtf.contains(QByteArray("\\u9472\\'3f").repeated(40)));
  EXPECT_TRUE(rtf.contains("Caf\\u233\\'3f"));
  EXPECT_TRUE(rtf.contains("open}\\par"));
  EXPECT_FALSE(rtf.contains("checkbox"));
  EXPECT_EQ(contents.data(QStringLiteral("application/rtf")), rtf);

  // Each reference was resolved once; the failing one by both renderings
  // that ask for image sources.
  EXPECT_EQ(files.provider->asked.count(QStringLiteral("a b.png")), 1);
  EXPECT_EQ(files.provider->asked.count(QStringLiteral("missing.png")), 2);
}

TEST(MarkdownPasteboardWriter, ACopyWithoutImagesHasNoSubresources) {
  ImageFiles files;
  const Copy copied = copy(QStringLiteral("plain *text*\n---"), files);
  ASSERT_TRUE(copied.contents);
  const PropertyList web = archive(*copied.contents);
  EXPECT_EQ(web.value(QStringLiteral("WebSubresources")), nullptr);
  EXPECT_EQ(mainHTML(web), page(QStringLiteral("<p>plain <em>text</em></p>\n<hr>")));
  EXPECT_FALSE(copied.contents->data(QStringLiteral("text/rtf")).contains("\\pict"));
}

namespace {

// A span "%%…%%" written between two checkbox-like inputs that are not the
// renderer's task boxes.
class NearMissExtension final : public nv::MarkdownExtension {
 public:
  QString id() const override { return QStringLiteral("near"); }
  std::optional<nv::InlineSyntax> inlineSyntax() const override {
    return nv::InlineSyntax(QStringLiteral("%%"), QStringLiteral("%%"), true, true, false, false);
  }
  nv::platform::AttributeDict contentAttributes(const nv::MarkdownEditorTheme&) const override { return {}; }
  QString html(const QString& childrenHTML) const override {
    return QStringLiteral("<input type=\"checkbox\" disabled>") + childrenHTML +
           QStringLiteral("<input type=\"checkbox\"> d");
  }
};

}  // namespace

TEST(MarkdownPasteboardWriter, CopyHTMLRemovesOnlyTheTaskCheckboxes) {
  MarkdownHTMLHooks hooks;
  hooks.imageSource = [](const QString& source) { return QStringLiteral("/") + source; };
  EXPECT_EQ(
      writer::copyHTML(QStringLiteral("- [x] a\n- [ ] b ![i](p.png)\n\n%%c%%"), {std::make_shared<NearMissExtension>()},
                       {}, nv::DirectiveRegistrySettings::defaults(), hooks),
      QStringLiteral("<ul>\n<li>a</li>\n<li>b <img src=\"/p.png\" alt=\"i\"></li>\n</ul>\n"
                     "<p><input type=\"checkbox\" disabled>c<input type=\"checkbox\"> d</p>"));
}

namespace {

// The text that unrtf, an RTF reader of its own, reads from `rtf`, or
// nothing when unrtf is not installed. Its HTML output keeps every
// character; a text document decodes the entities.
std::optional<QString> readByUnrtf(const QByteArray& rtf) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
  if (program.isEmpty()) return std::nullopt;
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("copy.rtf")));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(rtf);
  file.close();
  QProcess unrtf;
  unrtf.start(program, {QStringLiteral("--html"), file.fileName()});
  EXPECT_TRUE(unrtf.waitForFinished(30000));
  EXPECT_EQ(unrtf.exitCode(), 0) << unrtf.readAllStandardError().constData();
  QTextDocument document;
  document.setHtml(QString::fromUtf8(unrtf.readAllStandardOutput()));
  return document.toPlainText();
}

// The words of `text`: split at white space, without format characters
// (direction marks) and without list markers, which differ by design.
QStringList words(const QString& text) {
  static const QStringList markers = {QStringLiteral("-"), QStringLiteral("\u2022"), QStringLiteral("\u25E6"),
                                      QStringLiteral("\u25AA")};
  QStringList found;
  QString word;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i].isSpace()) {
      if (!word.isEmpty() && !markers.contains(word)) found += word;
      word.clear();
    } else if (text[i].category() != QChar::Other_Format) {
      word += text[i];
    }
  }
  return found;
}

}  // namespace

TEST(MarkdownPasteboardWriter, AnotherRTFReaderReadsTheWordsOfThePlainText) {
  QString deepList;
  for (int level = 0; level < 45; ++level)
    deepList += QString(2 * level, u' ') + QStringLiteral("- level%1\n").arg(level);
  const struct {
    const char* what;
    QString source;
  } cases[] = {
      {"accented words", QStringLiteral("t\u00e9st na\u00efve Fran\u00e7ois \u00c5ngstr\u00f6m")},
      {"an ellipsis between words", QStringLiteral("try\u2026catch and\u2026 more")},
      {"Hebrew after a direction mark",
       QStringLiteral("name: \u200F\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD")},
      {"an emoji", QStringLiteral("smile \U0001F600 done \U0001F44D\U0001F3FD")},
      {"NUL between two words", QString::fromUtf16(u"one\u0000two three", 13)},
      {"a list of 45 levels", deepList},
  };
  ImageFiles files;
  for (const auto& entry : cases) {
    const Copy copied = copy(entry.source, files);
    ASSERT_TRUE(copied.contents);
    const QByteArray rtf = copied.contents->data(QStringLiteral("text/rtf"));
    EXPECT_LE(nv::testing::largestParameter(rtf), 32767) << entry.what;
    const std::optional<QString> read = readByUnrtf(rtf);
    if (!read) GTEST_SKIP() << "unrtf is not installed (scripts/setup-deps installs it)";
    // Controls arrive as their visible stand-ins, in the plain text's place.
    EXPECT_EQ(words(*read).join(u' ').toStdString(),
              words(nv::platform::controlpictures::replaced(copied.contents->text())).join(u' ').toStdString())
        << entry.what << "\n"
        << rtf.constData();
  }
}

// Every code point that an HTML parser reports as a control character.
TEST(MarkdownPasteboardWriter, HTMLCarriesNoRawControlCharacters) {
  ImageFiles files;
  static constexpr char16_t kSource[] = u"a\u0000b c\u0007d e\u007Ff g\u0085h\n\n`x\u001by`";
  const QString source = QString::fromUtf16(kSource, std::size(kSource) - 1);
  const Copy copied = copy(source, files);
  ASSERT_TRUE(copied.contents);
  const QString pages[] = {QString::fromUtf8(copied.contents->data(formats::html())),
                           mainHTML(archive(*copied.contents))};
  for (const QString& html : pages) {
    ASSERT_FALSE(html.isEmpty());
    for (char32_t c : html.toUcs4()) {
      const bool control = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F);
      EXPECT_FALSE(control) << "U+" << std::hex << unsigned(c) << " in " << html.toStdString();
    }
    EXPECT_TRUE(html.contains(QStringLiteral("d e\u2421f g\u2424h"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("x\u241By"))) << html.toStdString();
  }
  EXPECT_EQ(copied.contents->text(), source);
}

namespace {

// What an independent reader made of a copied flavour: its text and link
// addresses; nothing when the reader is not installed.
struct ReadBack {
  QString text;
  QStringList links;
  QStringList errors;
};

QByteArray runReader(const QString& program, const QStringList& arguments, const QByteArray& input) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForStarted(10000)) << program.toStdString();
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().constData();
  return process.readAllStandardOutput();
}

// The RTF as pandoc reads it, through its HTML.
std::optional<ReadBack> readRTFByPandoc(const QByteArray& rtf) {
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (pandoc.isEmpty()) return std::nullopt;
  const QString html = QString::fromUtf8(runReader(pandoc, {"-f", "rtf", "-t", "html"}, rtf));
  ReadBack read;
  static const QRegularExpression href(QStringLiteral(R"re(<a href="([^"]*)")re"));
  for (const QRegularExpressionMatch& m : href.globalMatch(html)) {
    QTextDocument attribute;
    attribute.setHtml(m.captured(1));
    read.links << attribute.toPlainText();
  }
  QTextDocument document;
  document.setHtml(html);
  read.text = document.toPlainText();
  return read;
}

// The HTML as html5lib, a reader that follows the HTML standard, parses it,
// with the parse errors it reports.
std::optional<ReadBack> readHTMLByHtml5lib(const QByteArray& html) {
  // The Debian package is the system interpreter's module, whatever else PATH finds first.
  QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
  if (python.isEmpty()) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) return std::nullopt;
  static const char* script = R"py(
import json, sys
try:
    import html5lib
except ImportError:
    sys.exit(3)
parser = html5lib.HTMLParser(strict=False)
tree = parser.parse(sys.stdin.buffer.read(), transport_encoding="utf-8")
ns = "{http://www.w3.org/1999/xhtml}"
body = tree.find(ns + "body")
json.dump({"text": "".join(body.itertext()) if body is not None else "",
           "links": [a.get("href") for a in tree.iter(ns + "a")],
           "errors": [str(e[1]) for e in parser.errors]}, sys.stdout)
)py";
  QProcess process;
  process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
  EXPECT_TRUE(process.waitForStarted(10000));
  process.write(html);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000));
  if (process.exitCode() == 3) return std::nullopt;
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
  const QJsonObject object = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  ReadBack read;
  read.text = object.value(QStringLiteral("text")).toString();
  for (const QJsonValue& link : object.value(QStringLiteral("links")).toArray()) read.links << link.toString();
  for (const QJsonValue& error : object.value(QStringLiteral("errors")).toArray()) read.errors << error.toString();
  return read;
}

}  // namespace

// Each flavour of a copy carries the selection's text, read back by readers
// of their own: the RTF by a plain reader, unrtf and pandoc, the HTML by
// html5lib. Controls show as their stand-ins, half a surrogate pair as U+FFFD.
TEST(MarkdownPasteboardWriter, IndependentReadersReadTheSelectionsText) {
  static constexpr char16_t kText[] =
      u"Plain <tag> \"quoted\" a > b & c\n\nNUL\u0000 BEL\u0007 ESC\u001b end, half \xD800 pair";
  const QString text = QString::fromUtf16(kText, std::size(kText) - 1);
  const QString shown =
      QStringLiteral("Plain <tag> \"quoted\" a > b & c NUL\u2400 BEL\u2407 ESC\u241B end, half \uFFFD pair");
  const QString link = QStringLiteral("[a \"link\" <here>](http://e.com/a%22b?x=1&y=2)");
  const QString address = QStringLiteral("http://e.com/a%22b?x=1&y=2");
  const auto shownWords = [](const QString& read) { return words(read).join(u' ').toStdString(); };
  ImageFiles files;
  QStringList missing;

  const Copy copiedText = copy(text, files);
  ASSERT_TRUE(copiedText.contents);
  const QByteArray rtf = copiedText.contents->data(QStringLiteral("text/rtf"));
  EXPECT_EQ(shownWords(nv::testing::rtfText(rtf)), shownWords(shown)) << rtf.constData();
  if (const std::optional<QString> read = readByUnrtf(rtf)) {
    EXPECT_EQ(shownWords(*read), shownWords(shown)) << "unrtf\n" << rtf.constData();
  } else {
    missing << QStringLiteral("unrtf");
  }
  if (const std::optional<ReadBack> read = readRTFByPandoc(rtf)) {
    EXPECT_EQ(shownWords(read->text), shownWords(shown)) << "pandoc\n" << rtf.constData();
  } else {
    missing << QStringLiteral("pandoc");
  }
  if (const std::optional<ReadBack> read = readHTMLByHtml5lib(copiedText.contents->data(formats::html()))) {
    EXPECT_EQ(shownWords(read->text), shownWords(shown)) << "html5lib";
    // The fragment's page has no doctype, a fault html5lib reports and every reader forgives.
    EXPECT_FALSE(read->errors.contains(QStringLiteral("invalid-codepoint"))) << read->errors.join(u' ').toStdString();
  } else {
    missing << QStringLiteral("python3-html5lib");
  }

  // A link's address arrives as written, its text as shown.
  const Copy copiedLink = copy(link, files);
  ASSERT_TRUE(copiedLink.contents);
  const QByteArray linkRTF = copiedLink.contents->data(QStringLiteral("text/rtf"));
  EXPECT_EQ(nv::testing::rtfText(linkRTF).trimmed().toStdString(), "a \"link\" <here>") << linkRTF.constData();
  if (const std::optional<ReadBack> read = readRTFByPandoc(linkRTF)) {
    EXPECT_EQ(read->links.join(u' ').toStdString(), address.toStdString()) << linkRTF.constData();
    EXPECT_EQ(read->text.trimmed().toStdString(), "a \"link\" <here>");
  }
  if (const std::optional<ReadBack> read = readHTMLByHtml5lib(copiedLink.contents->data(formats::html()))) {
    EXPECT_EQ(read->links.join(u' ').toStdString(), address.toStdString());
    EXPECT_EQ(read->text.trimmed().toStdString(), "a \"link\" <here>");
  }
  if (!missing.isEmpty())
    GTEST_SKIP() << "not installed (scripts/setup-deps installs them): " << missing.join(u", ").toStdString();
}

// A combining mark after "&", "<", ">" or a double quote makes one character
// with it, yet the copied RTF carries the character itself, never its escape:
// in the text and in a link's address, for every reader.
TEST(MarkdownPasteboardWriter, RTFCarriesNoEscapesBeforeCombiningMarks) {
  const struct {
    const char* what;
    QString mark;
  } cases[] = {{"ampersand", QStringLiteral("&")},
               {"less-than", QStringLiteral("<")},
               {"greater-than", QStringLiteral(">")},
               {"double quote", QStringLiteral("\"")}};
  const QString acute = QStringLiteral("\u0301");
  ImageFiles files;
  bool readersMissing = false;
  for (const auto& entry : cases) {
    const QString shown = QStringLiteral("a ") + entry.mark + acute + QStringLiteral(" b");
    const QString address = QStringLiteral("http://e.com/x") + entry.mark + acute + QStringLiteral("y");
    const Copy copied = copy(shown + QStringLiteral(" [l](") + address + QStringLiteral(")"), files);
    ASSERT_TRUE(copied.contents);
    const QByteArray rtf = copied.contents->data(QStringLiteral("text/rtf"));
    EXPECT_FALSE(rtf.contains("&amp;") || rtf.contains("&lt;") || rtf.contains("&gt;") || rtf.contains("&quot;"))
        << entry.what << "\n"
        << rtf.constData();
    EXPECT_EQ(nv::testing::rtfText(rtf).trimmed(), shown + QStringLiteral(" l")) << entry.what;
    // unrtf shows a link field its own way; the text before it is the point.
    if (const std::optional<QString> read = readByUnrtf(rtf)) {
      EXPECT_TRUE(read->simplified().startsWith(shown)) << "unrtf: " << entry.what << ": " << read->toStdString();
    } else {
      readersMissing = true;
    }
    // pandoc reads a field's address only up to its first character beyond
    // ASCII, which the mark is; a double quote is written encoded there.
    if (const std::optional<ReadBack> read = readRTFByPandoc(rtf)) {
      EXPECT_EQ(read->text.simplified(), shown + QStringLiteral(" l")) << "pandoc: " << entry.what;
      ASSERT_EQ(read->links.size(), 1) << "pandoc: " << entry.what;
      EXPECT_EQ(read->links.front(), address.left(address.indexOf(acute)).replace(u'"', QStringLiteral("%22")))
          << "pandoc: " << entry.what;
    } else {
      readersMissing = true;
    }
  }
  if (readersMissing) GTEST_SKIP() << "unrtf or pandoc is not installed (scripts/setup-deps installs them)";
}
