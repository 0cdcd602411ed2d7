// SPDX-License-Identifier: GPL-3.0-or-later
// The local image provider over a temporary folder: how names become files,
// what is never loaded, its fingerprint and file URLs, and the files it
// refuses without blocking or reading them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "App/editorwindow/LocalImageProvider.h"

namespace nv {
namespace {

class LocalImageProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("doc/HTTP:/x")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("doc/https:/x")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("other")));
    folder = QDir(root.path()).canonicalPath() + QStringLiteral("/doc");
  }

  QString at(const QString& relative) const { return QDir(root.path()).canonicalPath() + u'/' + relative; }

  void writePng(const QString& relative, QColor color) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(at(relative), "PNG")) << relative.toStdString();
  }
  void writeBytes(const QString& relative, const QByteArray& bytes, qint64 size = -1) {
    QFile file(at(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    if (size >= 0) {
      ASSERT_TRUE(file.resize(size));  // sparse: no blocks written
    }
  }

  // The colour of the picture's first pixel, or nothing without a picture.
  static std::optional<QColor> loaded(LocalImageProvider& provider, const QString& name) {
    const platform::PictureRef picture = provider.image(EmbeddedImageRequest{name, std::nullopt, std::nullopt});
    if (!picture) return std::nullopt;
    return picture->toImage().pixelColor(0, 0);
  }

  QTemporaryDir root;
  QString folder;
};

TEST_F(LocalImageProviderTest, NamesAreLookedUpBesideTheDocument) {
  writePng(QStringLiteral("doc/pic.png"), Qt::red);
  writePng(QStringLiteral("doc/a b.png"), Qt::green);
  writePng(QStringLiteral("doc/a%zzb.png"), Qt::blue);
  writePng(QStringLiteral("doc/%C3%28.png"), Qt::yellow);
  writePng(QStringLiteral("doc/HTTP:/x/a.png"), Qt::cyan);
  writePng(QStringLiteral("doc/https:/x/a.png"), Qt::magenta);
  writePng(QStringLiteral("doc/a"), Qt::darkRed);
  writePng(QStringLiteral("out.png"), Qt::gray);
  writePng(QStringLiteral("other/abs.png"), Qt::darkGreen);
  writeBytes(QStringLiteral("doc/a.png"), "not an image\n");
  ASSERT_TRUE(QFile::link(at(QStringLiteral("doc/pic.png")), at(QStringLiteral("doc/link.png"))));

  LocalImageProvider provider(folder);
  const std::vector<std::pair<QString, std::optional<QColor>>> cases = {
      {QStringLiteral("pic.png"), QColor(Qt::red)},
      {QStringLiteral("a%20b.png"), QColor(Qt::green)},      // escapes decoded
      {QStringLiteral("a%zzb.png"), QColor(Qt::blue)},       // malformed escape: as written
      {QStringLiteral("%C3%28.png"), QColor(Qt::yellow)},    // not UTF-8: as written
      {QStringLiteral("HTTP://x/a.png"), QColor(Qt::cyan)},  // not a remote prefix: a relative path
      {QStringLiteral("https://x/a.png"), std::nullopt},     // remote: never read
      {QStringLiteral("http%3A//x/a.png"), std::nullopt},    // remote once decoded
      {QStringLiteral("../out.png"), QColor(Qt::gray)},      // outside the folder, still drawn
      {at(QStringLiteral("other/abs.png")), QColor(Qt::darkGreen)},
      {QStringLiteral("link.png"), QColor(Qt::red)},  // links followed
      {QStringLiteral("a.png"), std::nullopt},        // text named like an image
      {QStringLiteral("missing.png"), std::nullopt},
      {QStringLiteral("a%00.png"), std::nullopt},  // a NUL names no file; "a" is not read
      {QStringLiteral("HTTP:"), std::nullopt},     // a folder
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(loaded(provider, name), expected) << name.toStdString();
}

TEST_F(LocalImageProviderTest, AnUntitledDocumentLoadsOnlyAbsolutePaths) {
  writePng(QStringLiteral("doc/pic.png"), Qt::red);
  LocalImageProvider untitled;
  EXPECT_EQ(loaded(untitled, QStringLiteral("pic.png")), std::nullopt);
  EXPECT_EQ(loaded(untitled, QStringLiteral("doc/pic.png")), std::nullopt);
  EXPECT_EQ(loaded(untitled, at(QStringLiteral("doc/pic.png"))), QColor(Qt::red));
  EXPECT_EQ(untitled.fingerprint(), LocalImageProvider(QString()).fingerprint()) << "the empty text's";
  EXPECT_EQ(untitled.fileURL({QStringLiteral("pic.png"), std::nullopt, std::nullopt}), std::nullopt);
}

TEST_F(LocalImageProviderTest, FingerprintsFollowTheFolderAndFileURLsStayInside) {
  LocalImageProvider provider(folder);
  EXPECT_EQ(provider.fingerprint(), LocalImageProvider(folder).fingerprint());
  EXPECT_NE(provider.fingerprint(), LocalImageProvider(at(QStringLiteral("other"))).fingerprint());
  EXPECT_NE(provider.fingerprint(), LocalImageProvider().fingerprint());

  writePng(QStringLiteral("doc/pic.png"), Qt::red);
  writePng(QStringLiteral("out.png"), Qt::gray);
  const auto url = [&](const QString& name) { return provider.fileURL({name, std::nullopt, std::nullopt}); };
  EXPECT_EQ(url(QStringLiteral("pic.png")), folder + QStringLiteral("/pic.png"));
  EXPECT_EQ(url(QStringLiteral("../out.png")), std::nullopt);
  EXPECT_EQ(url(at(QStringLiteral("out.png"))), std::nullopt);
  EXPECT_EQ(url(QStringLiteral("https://x/a.png")), std::nullopt);
}

TEST_F(LocalImageProviderTest, DevicesFifosAndOversizedFilesAreRefusedUnread) {
  // None of these may block: a plain open of a FIFO without a writer would.
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("doc/pipe.png"))).constData(), 0600), 0);
  LocalImageProvider provider(folder);
  EXPECT_EQ(loaded(provider, QStringLiteral("pipe.png")), std::nullopt);
  EXPECT_EQ(loaded(provider, QStringLiteral("/dev/zero")), std::nullopt);

  // Real pictures padded with zeros (which PNG readers ignore) to the byte
  // limit and one byte over it.
  QImage small(6, 4, QImage::Format_RGB32);
  small.fill(Qt::red);
  ASSERT_TRUE(small.save(at(QStringLiteral("doc/seed.png")), "PNG"));
  QFile seed(at(QStringLiteral("doc/seed.png")));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  const QByteArray png = seed.readAll();
  writeBytes(QStringLiteral("doc/limit.png"), png, 134'217'728);
  writeBytes(QStringLiteral("doc/over.png"), png, 134'217'729);
  EXPECT_EQ(loaded(provider, QStringLiteral("limit.png")), QColor(Qt::red));
  EXPECT_EQ(loaded(provider, QStringLiteral("over.png")), std::nullopt);

  // One-bit bitmaps of exactly 100 million pixels and just over, refused by
  // their header's size before anything is decoded.
  const auto bitmap = [&](const QString& name, int width, int height) {
    const QByteArray header = QStringLiteral("P4\n%1 %2\n").arg(width).arg(height).toLatin1();
    writeBytes(name, header, header.size() + qint64((width + 7) / 8) * height);
  };
  bitmap(QStringLiteral("doc/limit.pbm"), 10000, 10000);
  bitmap(QStringLiteral("doc/over.pbm"), 20000, 5001);
  const auto pixels = [&](const QString& name) -> std::optional<QSize> {
    const platform::PictureRef picture = provider.image({name, std::nullopt, std::nullopt});
    return picture ? picture->pixelSize() : std::nullopt;
  };
  EXPECT_EQ(pixels(QStringLiteral("limit.pbm")), QSize(10000, 10000));
  EXPECT_EQ(pixels(QStringLiteral("over.pbm")), std::nullopt);
}

}  // namespace
}  // namespace nv
