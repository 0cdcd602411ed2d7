// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "Editor/documents/ImageAssets.h"
#include "Platform/files/Paths.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using platform::FileErrorCode;

// A local time, so the stamp reads the same in every time zone.
QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); }
// The digits of fixedNow() as year, month, day, then hour, minute, second. Its one-digit parts
// show that each is padded with a zero.
constexpr char16_t kStamp[] = u"20260304-050607";

// Encoded anew on each call. Tests compare a stored file with a second call, so the same image
// must encode to the same bytes.
QByteArray pngBytes() {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class ImageAssetsTest : public testing::FileSandbox {
 protected:
  // The base class goes first because path() is used right after. `notes` is held in canonical
  // form, since the expected paths below are built from it.
  void SetUp() override {
    FileSandbox::SetUp();
    notes = platform::paths::canonical(path(QStringLiteral("notes")));
    QDir().mkpath(notes);
    document = notes + QStringLiteral("/a.md");
    write(document, "# A\n");
  }
  QString notes;
  QString document;
};

TEST_F(ImageAssetsTest, PastedImagesGetNumberedNamesAndExactLinks) {
  const QString stamp = QString::fromUtf16(kStamp);
  QMimeData mime;
  mime.setData(QStringLiteral("image/png"), pngBytes());
  const auto location = ImageAssetLocation::namedSubfolder(ImageAssets::folderName());

  QStringList answers;
  for (int i = 0; i < 3; ++i) {
    // The same fixed time on each round makes the names collide on purpose.
    const auto answer = ImageAssets::embed(mime, document, location, fixedNow());
    ASSERT_TRUE(answer.ok());
    ASSERT_TRUE(answer.value().has_value());
    answers.append(*answer.value());
  }
  EXPECT_EQ(answers[0], QStringLiteral("![image-%1](assets/image-%1.png)").arg(stamp));
  // Numbering starts at 2, and the space is written as %20 in the link only. arg() fills just the
  // lowest-numbered marker, %1, in both places. It would also read %20 as a marker, so a second
  // arg() chained here would overwrite it.
  EXPECT_EQ(answers[1], QStringLiteral("![image-%1 2](assets/image-%1%202.png)").arg(stamp));
  EXPECT_EQ(answers[2], QStringLiteral("![image-%1 3](assets/image-%1%203.png)").arg(stamp));
  // PNG data is stored byte for byte, not decoded and encoded again.
  EXPECT_EQ(read(notes + QStringLiteral("/assets/image-%1.png").arg(stamp)), pngBytes());
  EXPECT_EQ(read(notes + QStringLiteral("/assets/image-%1 2.png").arg(stamp)), pngBytes());
}

TEST_F(ImageAssetsTest, TiffIsStoredAsPng) {
  QImage image(3, 1, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray tiff;
  QBuffer buffer(&tiff);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "TIFF")) << "the TIFF image plugin is missing";
  QMimeData mime;
  mime.setData(QStringLiteral("image/tiff"), tiff);
  const auto answer = ImageAssets::embed(mime, document, ImageAssetLocation::besideDocument(), fixedNow());
  ASSERT_TRUE(answer.ok());
  ASSERT_TRUE(answer.value().has_value());
  const QImage written(notes + QStringLiteral("/image-%1.png").arg(QString::fromUtf16(kStamp)), "PNG");
  // A file that cannot be read gives an image of size 0×0, so the size shows that the picture
  // itself came through.
  EXPECT_EQ(written.size(), QSize(3, 1));

  QMimeData broken;
  broken.setData(QStringLiteral("image/tiff"), "not a tiff");
  const auto nothing = ImageAssets::embed(broken, document, ImageAssetLocation::besideDocument(), fixedNow());
  // Data that cannot be decoded is not an error: the call succeeds with no link. Callers have to
  // tell apart a failure, a success with nothing, and a success with a link.
  ASSERT_TRUE(nothing.ok());
  EXPECT_FALSE(nothing.value().has_value());
}

TEST_F(ImageAssetsTest, DroppedFilesAreCopiedUnderFreeNamesOrLinkedInPlace) {
  const auto location = ImageAssetLocation::namedSubfolder(QStringLiteral("assets"));
  QDir().mkpath(path(QStringLiteral("elsewhere/one")));
  QDir().mkpath(path(QStringLiteral("elsewhere/two")));
  write(path(QStringLiteral("elsewhere/one/photo.jpg")), "first");
  write(path(QStringLiteral("elsewhere/two/photo.jpg")), "second");
  QDir().mkpath(notes + QStringLiteral("/pics"));
  write(notes + QStringLiteral("/pics/a.png"), "in place");

  auto first = ImageAssets::embedFile(path(QStringLiteral("elsewhere/one/photo.jpg")), document, location);
  // Same file name, other folder and other content: the copy gets " 2", and the alt text follows
  // the new name.
  auto second = ImageAssets::embedFile(path(QStringLiteral("elsewhere/two/photo.jpg")), document, location);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value(), QStringLiteral("![photo](assets/photo.jpg)"));
  EXPECT_EQ(second.value(), QStringLiteral("![photo 2](assets/photo%202.jpg)"));
  EXPECT_EQ(read(notes + QStringLiteral("/assets/photo 2.jpg")), QByteArray("second"));

  // The file already lies below the document's folder, so the location "other" plays no part and
  // the link points to where the file is.
  auto inPlace = ImageAssets::embedFile(notes + QStringLiteral("/pics/a.png"), document,
                                        ImageAssetLocation::namedSubfolder(QStringLiteral("other")));
  ASSERT_TRUE(inPlace.ok());
  EXPECT_EQ(inPlace.value(), QStringLiteral("![a](pics/a.png)"));
  EXPECT_FALSE(QFileInfo::exists(notes + QStringLiteral("/other"))) << "nothing is created for a file in place";

  // A shared folder outside the document's folder gives the absolute path.
  QDir().mkpath(path(QStringLiteral("shared images")));
  const QString shared = platform::paths::canonical(path(QStringLiteral("shared images")));
  auto absolute = ImageAssets::embedFile(path(QStringLiteral("elsewhere/one/photo.jpg")), document,
                                         ImageAssetLocation::sharedFolder(QUrl::fromLocalFile(shared)));
  ASSERT_TRUE(absolute.ok());
  // The link is absolute here, and the expected text encodes spaces alone, so the sandbox path may
  // hold no other character that needs encoding.
  EXPECT_EQ(absolute.value(), QStringLiteral("![photo](%1/photo.jpg)")
                                  .arg(QString(shared).replace(QStringLiteral(" "), QStringLiteral("%20"))));
}

TEST_F(ImageAssetsTest, DroppedFilesKeepOnlyImages) {
  write(path(QStringLiteral("doc.pdf")), "%PDF");
  // These three bytes are no image, so the file cannot be accepted for its content.
  write(path(QStringLiteral("shot.png")), "png");
  QMimeData both;
  both.setUrls(
      {QUrl::fromLocalFile(path(QStringLiteral("doc.pdf"))), QUrl::fromLocalFile(path(QStringLiteral("shot.png")))});
  const auto answer = ImageAssets::embed(both, document, ImageAssetLocation::besideDocument(), fixedNow());
  ASSERT_TRUE(answer.ok());
  // The picture is copied from outside the document's folder, and the link is its bare name. A
  // dropped file keeps that name; the time passed in is not used for it.
  EXPECT_EQ(answer.value(), std::optional(QStringLiteral("![shot](shot.png)")));

  QMimeData pdf;
  pdf.setUrls({QUrl::fromLocalFile(path(QStringLiteral("doc.pdf")))});
  const auto nothing = ImageAssets::embed(pdf, document, ImageAssetLocation::besideDocument(), fixedNow());
  ASSERT_TRUE(nothing.ok());
  EXPECT_FALSE(nothing.value().has_value());
}

TEST_F(ImageAssetsTest, LocationFolders) {
  // Asks for this very error code, so a folder refused for some other reason does not pass as an
  // invalid name.
  const auto invalid = [&](const ImageAssetLocation& location) {
    const auto folder = location.directory(document);
    return !folder.ok() && folder.error().is(FileErrorCode::fileWriteInvalidFileName);
  };
  // Neither the document nor the folder exists here; the path is worked out from the text alone.
  EXPECT_EQ(
      ImageAssetLocation::namedSubfolder(QStringLiteral("assets")).directory(QStringLiteral("/notes/a.md")).value(),
      QStringLiteral("/notes/assets"));
  // A leading space is kept as part of the name, although a name of nothing but spaces is refused
  // below.
  EXPECT_EQ(
      ImageAssetLocation::namedSubfolder(QStringLiteral(" pics")).directory(QStringLiteral("/notes/a.md")).value(),
      QStringLiteral("/notes/ pics"));
  // Only the last suffix is dropped, so "trip.plan.md" gives "trip.plan".
  EXPECT_EQ(ImageAssetLocation::documentSubfolder().directory(QStringLiteral("/notes/trip.plan.md")).value(),
            QStringLiteral("/notes/trip.plan"));
  EXPECT_EQ(ImageAssetLocation::besideDocument().directory(QStringLiteral("/notes/a.md")).value(),
            QStringLiteral("/notes"));
  // Besides blank names and the two dot names, a slash, a colon, a control character and the
  // invisible zero-width space are each enough to refuse a name.
  for (const QString& name :
       {QString(), QStringLiteral("   "), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
        QStringLiteral("a:b"), QStringLiteral("a\tb"), QStringLiteral("a\u200Bb")}) {
    EXPECT_TRUE(invalid(ImageAssetLocation::namedSubfolder(name))) << name.toStdString();
  }

  write(path(QStringLiteral("plain.txt")), "x");
  EXPECT_TRUE(invalid(ImageAssetLocation::sharedFolder(QUrl(QStringLiteral("relative/folder")))));
  EXPECT_TRUE(invalid(ImageAssetLocation::sharedFolder(QUrl(QStringLiteral("https://example.org/images")))));
  EXPECT_TRUE(invalid(ImageAssetLocation::sharedFolder(QUrl::fromLocalFile(path(QStringLiteral("plain.txt"))))));
  // A shared folder that does not exist reports "no such file" and not an invalid name, so the two
  // cases can be told apart. It is not created either.
  const auto missing =
      ImageAssetLocation::sharedFolder(QUrl::fromLocalFile(path(QStringLiteral("missing")))).directory(document);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().isNoSuchFile());

  // Beside a document without extension the subfolder is the document itself.
  write(notes + QStringLiteral("/README"), "x");
  // The folder wanted is ".../README", where a file already stands, so it cannot be made and the
  // error says that something exists.
  const auto clash = ImageAssets::embedImageData("x", QStringLiteral("png"), notes + QStringLiteral("/README"),
                                                 ImageAssetLocation::documentSubfolder(), fixedNow());
  ASSERT_FALSE(clash.ok());
  EXPECT_TRUE(clash.error().is(FileErrorCode::fileWriteFileExists));
}

TEST(ImageAssets, PasteTest) {
  // Not a real PNG: the choice depends on which formats the clipboard offers, not on whether the
  // data decodes.
  const QByteArray png = "png bytes";
  struct Case {
    const char* what;
    bool png;
    std::optional<QString> text;
    bool html;
    bool image;
  };
  // Image data wins only if there is no HTML and the text is missing, blank or a single address,
  // which is trimmed first. "note: two words" starts like an address, but the space inside makes
  // it ordinary text, so the paste stays text.
  const Case cases[] = {
      {"nothing", false, std::nullopt, false, false},
      {"text only", false, QStringLiteral("https://example.org/a.png"), false, false},
      {"png alone", true, std::nullopt, false, true},
      {"png with blank text", true, QStringLiteral("  \n "), false, true},
      {"png with its address", true, QStringLiteral(" https://example.org/a.png\n"), false, true},
      {"png with words", true, QStringLiteral("a cat"), false, false},
      {"png with two lines", true, QStringLiteral("https://example.org/a\nb"), false, false},
      {"png with a spaced scheme", true, QStringLiteral("note: two words"), false, false},
      {"png with html", true, QStringLiteral("https://example.org/a.png"), true, false},
  };
  for (const Case& c : cases) {
    QMimeData mime;
    if (c.png) mime.setData(QStringLiteral("image/png"), png);
    if (c.text) mime.setText(*c.text);
    if (c.html) mime.setHtml(QStringLiteral("<img>"));
    EXPECT_EQ(ImageAssets::pasteIsImage(mime), c.image) << c.what;
  }
  QMimeData files;
  // One image among the files is enough, and the extension is matched in any letter case. The
  // files do not exist, so the name decides.
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/x/doc.pdf")), QUrl::fromLocalFile(QStringLiteral("/x/A.JPG"))});
  EXPECT_TRUE(ImageAssets::pasteIsImage(files));
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
  // A remote address does not count as an image file even though its path ends in .png.
  EXPECT_FALSE(ImageAssets::pasteIsImage(remote));
}

TEST(ImageAssets, MarkdownAndReferences) {
  // The two halves escape differently: the alt text puts a backslash before brackets and
  // backslashes, while the link percent-encodes the same characters.
  EXPECT_EQ(ImageAssets::markdown(QStringLiteral("/notes/a[1].png"), QStringLiteral("/notes")),
            QStringLiteral("![a\\[1\\]](a%5B1%5D.png)"));
  EXPECT_EQ(ImageAssets::markdown(QStringLiteral("/notes/back\\slash.png"), QStringLiteral("/notes")),
            QStringLiteral("![back\\\\slash](back%5Cslash.png)"));
  // Letters outside ASCII are encoded as their UTF-8 bytes, so é becomes %C3%A9, and a literal
  // percent sign becomes %25. Dot segments are resolved before the path is made relative.
  // "/notes-2" begins with the same letters as "/notes" but is another folder, so a plain prefix
  // comparison would be wrong.
  const std::pair<const char16_t*, const char16_t*> references[] = {
      {u"/notes/my pic.png", u"my%20pic.png"},
      {u"/notes/caf\u00e9.png", u"caf%C3%A9.png"},
      {u"/notes/(x).png", u"%28x%29.png"},
      {u"/notes/a#b?c%.png", u"a%23b%3Fc%25.png"},
      {u"/notes/keep!$&'*+,-.:=@_~.png", u"keep!$&'*+,-.:=@_~.png"},
      {u"/notes/./sub/../deep/x.png", u"deep/x.png"},
      {u"/other/x.png", u"/other/x.png"},
      {u"/notes-2/x.png", u"/notes-2/x.png"},
  };
  for (const auto& [file, expected] : references) {
    EXPECT_EQ(ImageAssets::reference(QString::fromUtf16(file), QStringLiteral("/notes")), QString::fromUtf16(expected));
  }
  // Without a folder to be relative to, the reference keeps the absolute path and is still
  // encoded.
  EXPECT_EQ(ImageAssets::reference(QStringLiteral("/notes/x y.png"), std::nullopt), QStringLiteral("/notes/x%20y.png"));
  EXPECT_TRUE(ImageAssets::isInsideDocumentFolder(QStringLiteral("/notes/deep/x.png"), QStringLiteral("/notes/a.md")));
  // The second argument is the document, not its folder, and the folder name must match as a
  // whole: "/notes2" is outside "/notes".
  EXPECT_FALSE(ImageAssets::isInsideDocumentFolder(QStringLiteral("/notes2/x.png"), QStringLiteral("/notes/a.md")));
}

TEST_F(ImageAssetsTest, EmbedNamesStayInsideTheFolder) {
  QDir().mkpath(path(QStringLiteral("outside")));
  write(path(QStringLiteral("outside/secret.png")), "x");
  // The link sits in the folder but its target does not, so the lookup has to follow links before
  // deciding what is inside.
  ASSERT_TRUE(QFile::link(path(QStringLiteral("outside/secret.png")), notes + QStringLiteral("/link.png")));
  // "sub/../../outside/secret.png" leads to a file that exists, so it is refused for where it lies
  // and not for being absent. The accepted names have no file behind them. "my%20pic.png" is
  // decoded, but "100%.png" holds no valid escape and %FF is not valid UTF-8, so those two are
  // taken literally.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"../secret.png", std::nullopt},
      {"/etc/x.png", std::nullopt},
      {"~/x.png", std::nullopt},
      {"notes.md", std::nullopt},
      {"https://example.org/x.png", std::nullopt},
      {"c:x.png", std::nullopt},
      {"sub/../../outside/secret.png", std::nullopt},
      {"link.png", std::nullopt},
      {"", std::nullopt},
      {"my%20pic.png", notes + QStringLiteral("/my pic.png")},
      {"Pics/A.PNG", notes + QStringLiteral("/Pics/A.PNG")},
      {"100%.png", notes + QStringLiteral("/100%.png")},
      {"%FF.png", notes + QStringLiteral("/%FF.png")},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ImageAssets::file(QString::fromUtf8(name), notes), expected) << name;
  }
  // Without a folder even a plain name resolves to nothing.
  EXPECT_EQ(ImageAssets::file(QStringLiteral("a.png"), std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace nv
