// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "App/editorwindow/ImageInsertion.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv {
namespace {

// Calls the ImageInsertion functions directly, with no editor or window. Mime data, an optional
// document path and the settings go into insertFromPasteboard, and the Markdown to insert comes
// back, or nothing; the other tests cover how settings become a storage location and how the
// choices map to their stored strings. Every paste case gets its own folder tree and its own
// in-memory settings, so the scripted dialogs are the one thing shared between cases.
class ImageInsertionTest : public nv::testing::FileSandbox {
 protected:
  nv::testing::ScriptedDialogsScope dialogs;
};

TEST_F(ImageInsertionTest, PastedImagesGoWhereTheSettingsSay) {
  const struct {
    const char* name;
    QStringList files;  // under the work folder
    // Null leaves the setting unset, which stores in "assets" just as the unknown value "bogus"
    // does.
    const char* location;
    bool untitled;
    // Empty when there is nothing to insert, either after an alert or because the paste holds no
    // image. Several images are joined by a blank line, in the order of the files.
    std::optional<QString> expected;
    QStringList created;  // under the document's folder
    // Null means that no alert may appear, which is how "text only" differs from the refused
    // cases.
    const char* alert = nullptr;
  } cases[] = {
      {"inside", {"doc/pic.png"}, nullptr, false, QStringLiteral("![pic](pic.png)"), {}},
      {"two inside",
       {"doc/pic.png", "doc/sub/b.jpg"},
       nullptr,
       false,
       QStringLiteral("![pic](pic.png)\n\n![b](sub/b.jpg)"),
       {}},
      {"inside and outside",
       {"doc/pic.png", "elsewhere/out.png"},
       nullptr,
       false,
       QStringLiteral("![pic](pic.png)\n\n![out](assets/out.png)"),
       {"assets/out.png"}},
      {"bogus is assets",
       {"elsewhere/out.png"},
       "bogus",
       false,
       QStringLiteral("![out](assets/out.png)"),
       {"assets/out.png"}},
      {"beside", {"elsewhere/out.png"}, "besideDocument", false, QStringLiteral("![out](out.png)"), {"out.png"}},
      {"subfolder",
       {"elsewhere/out.png"},
       "documentSubfolder",
       false,
       QStringLiteral("![out](note/out.png)"),
       {"note/out.png"}},
      {"relative shared folder",
       {"elsewhere/out.png"},
       "sharedFolder",
       false,
       std::nullopt,
       {},
       "The file doesn’t exist."},
      {"bad custom subfolder",
       {"elsewhere/out.png"},
       "customSubfolder",
       false,
       std::nullopt,
       {},
       "The file name is invalid."},
      {"untitled", {"elsewhere/out.png"}, nullptr, true, std::nullopt, {}, "Save the document before adding images"},
      {"text only", {}, nullptr, false, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder named after the case keeps copies apart: "beside" works in "beside/doc" and can't
    // see the "out.png" that another case stored.
    const QString root = path(QString::fromLatin1(c.name));
    const QString document = root + QStringLiteral("/doc/note.md");
    QDir().mkpath(root + QStringLiteral("/doc/sub"));
    QDir().mkpath(root + QStringLiteral("/elsewhere"));
    write(document, "# Note\n");
    QList<QUrl> urls;
    for (const QString& file : c.files) {
      // The bytes are plain text, yet the cases expect links, so a file is not accepted or refused
      // by decoding its contents.
      write(root + QLatin1Char('/') + file, "not really an image");
      urls.append(QUrl::fromLocalFile(root + QLatin1Char('/') + file));
    }
    QMimeData mime;
    if (urls.isEmpty()) {
      mime.setText(QStringLiteral("plain words"));
    } else {
      mime.setUrls(urls);
    }
    std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();
    if (c.location) defaults->set(QString::fromLatin1(c.location), QStringLiteral("attachmentLocation"));
    // This and the next value are unusable on purpose and set in every case. Only "sharedFolder"
    // and "customSubfolder" may trip over them; the other locations must ignore them.
    defaults->set(QStringLiteral("relative/folder"), QStringLiteral("attachmentSharedFolder"));
    defaults->set(QStringLiteral(".."), QStringLiteral("attachmentSubfolder"));
    // The scripted dialogs outlive a case, so an old alert would spoil the count below.
    dialogs->alerts.clear();

    const std::optional<QString> markdown =
        ImageInsertion::insertFromPasteboard(mime, c.untitled ? std::nullopt : std::optional(document), *defaults);
    EXPECT_EQ(markdown, c.expected);
    if (c.alert) {
      ASSERT_EQ(dialogs->alerts.size(), 1u);
      // Read as UTF-8 because the expected text holds a curly apostrophe.
      EXPECT_EQ(dialogs->alerts[0].messageText, QString::fromUtf8(c.alert));
    } else {
      EXPECT_TRUE(dialogs->alerts.empty());
    }
    for (const QString& created : c.created) EXPECT_TRUE(QFile::exists(root + QStringLiteral("/doc/") + created));
    if (c.created.isEmpty()) {
      // Linking in place or refusing must not leave an empty "assets" folder behind.
      EXPECT_FALSE(QFile::exists(root + QStringLiteral("/doc/assets")));
    }
  }
}

TEST_F(ImageInsertionTest, StorageLocationFromTheSettings) {
  std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();
  EXPECT_EQ(ImageInsertion::storageLocation(*defaults).value(),
            ImageAssetLocation::namedSubfolder(QStringLiteral("assets")));
  // A custom subfolder with no name set falls back to "assets" instead of failing.
  defaults->set(QStringLiteral("customSubfolder"), QStringLiteral("attachmentLocation"));
  EXPECT_EQ(ImageInsertion::storageLocation(*defaults).value(),
            ImageAssetLocation::namedSubfolder(QStringLiteral("assets")));
  defaults->set(QStringLiteral("images"), QStringLiteral("attachmentSubfolder"));
  EXPECT_EQ(ImageInsertion::storageLocation(*defaults).value(),
            ImageAssetLocation::namedSubfolder(QStringLiteral("images")));
  defaults->set(QStringLiteral("sharedFolder"), QStringLiteral("attachmentLocation"));
  // The shared folder has no such fallback. "images" is still set as the subfolder name and must
  // not be used in its place.
  ASSERT_FALSE(ImageInsertion::storageLocation(*defaults));
  EXPECT_EQ(ImageInsertion::storageLocation(*defaults).error(),
            platform::FileError::file(platform::FileErrorCode::fileNoSuchFile, QString()));
  // An absolute path is enough here; the test creates no folder at it.
  defaults->set(QStringLiteral("/srv/images"), QStringLiteral("attachmentSharedFolder"));
  EXPECT_EQ(ImageInsertion::storageLocation(*defaults).value(),
            ImageAssetLocation::sharedFolder(QUrl::fromLocalFile(QStringLiteral("/srv/images"))));
}

TEST(ImageStorageChoice, RawValuesInDeclarationOrder) {
  QStringList raw;
  for (ImageInsertion::StorageChoice choice : ImageInsertion::allStorageChoices()) {
    raw.append(ImageInsertion::rawValue(choice));
    // Each string has to lead back to the choice it came from.
    EXPECT_EQ(ImageInsertion::storageChoice(raw.last()), choice);
  }
  // These strings are what the attachmentLocation setting holds. Renaming one would make a saved
  // choice unknown, and an unknown value is stored under "assets".
  EXPECT_EQ(raw, (QStringList{"assets", "besideDocument", "documentSubfolder", "customSubfolder", "sharedFolder"}));
  // Matching is case-sensitive, and an unknown string gives no choice rather than a default.
  EXPECT_EQ(ImageInsertion::storageChoice(QStringLiteral("Assets")), std::nullopt);
}

}  // namespace
}  // namespace nv
