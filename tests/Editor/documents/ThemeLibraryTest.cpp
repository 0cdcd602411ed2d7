// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "Editor/documents/ThemeLibrary.h"
#include "Platform/script/Resources.h"
#include "tests/support/FileSandbox.h"

namespace nv {

namespace {

// The tests load themes from two places: the folder shipped with the program and a sandbox folder
// they fill themselves. In both, a load gives one entry per built-in id, in the order of
// builtInOrder, holding either a parsed theme or a problem text. The fixture makes the themes
// folder during SetUp, so files can be put there before the folder is passed to load. After
// changing the files, a test loads again and looks at the new list.
class ThemeLibraryFiles : public nv::testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    QDir().mkpath(path("themes"));
  }
  QUrl folder() const { return QUrl::fromLocalFile(path("themes")); }
  void put(const char* file, const QByteArray& bytes) { write(path("themes/") + QString::fromLatin1(file), bytes); }
};

}  // namespace

TEST(ThemeLibrary, NamesTheBuiltInThemesAndTheDefault) {
  EXPECT_EQ(ThemeLibrary::builtInOrder(), (QStringList{"kinari", "sumi"}));
  EXPECT_EQ(ThemeLibrary::defaultID(), "kinari");
  // Without a folder the list is empty, whereas a folder that can't be read still gives an entry
  // with a problem for each id.
  EXPECT_TRUE(ThemeLibrary::load(std::nullopt).isEmpty());
}

TEST(ThemeLibrary, BuiltInThemesLoadFromTheResourcesAndNameShippedCodeThemes) {
  const std::optional<QUrl> folder = ThemeLibrary::builtInFolder();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isLocalFile());
  const std::optional<QString> styles = platform::Resources::folder("MarkdownEngineCodeBlocks/highlight");
  ASSERT_TRUE(styles);

  const QList<ThemeEntry> entries = ThemeLibrary::load(folder);
  // The loop below indexes builtInOrder, appearances and entries together, so a wrong count has to
  // stop the test here.
  ASSERT_EQ(entries.size(), 2);
  const ThemeFile::Appearance appearances[] = {ThemeFile::Appearance::light, ThemeFile::Appearance::dark};
  for (int i = 0; i < 2; ++i) {
    const ThemeEntry& entry = entries[i];
    SCOPED_TRACE(entry.id().toStdString());
    EXPECT_EQ(entry.id(), ThemeLibrary::builtInOrder()[i]);
    EXPECT_EQ(entry.url(), QUrl::fromLocalFile(QDir(folder->toLocalFile()).filePath(entry.id() + ".json")));
    // The theme is dereferenced below, so a failed load ends the test and prints the entry's own
    // problem.
    ASSERT_TRUE(entry.theme()) << qPrintable(entry.problem().value_or(QString()));
    EXPECT_FALSE(entry.problem());
    const ThemeFile& theme = *entry.theme();
    EXPECT_EQ(entry.name(), theme.name);
    EXPECT_EQ(theme.appearance, appearances[i]);

    // Every editor colour, the five callouts and every window colour.
    const ThemeFile::Colors& c = theme.colors;
    // Colours may be left out of a theme file: the sandbox themes below load with no colours at
    // all. A built-in theme has to set each one of these.
    for (const auto& color : {c.background, c.text, c.mutedText, c.disabledText, c.headingMarker, c.link, c.highlight,
                              c.findMatch, c.strikethrough, c.codeBackground}) {
      EXPECT_TRUE(color);
    }
    // The lists are compared in order, so the callout names have to come out alphabetically.
    EXPECT_EQ(c.callouts.keys(), (QStringList{"caution", "important", "note", "tip", "warning"}));
    const ThemeFile::Chrome& w = theme.chrome;
    for (const auto& color : {w.background, w.sidebar, w.selection, w.selectionMarker, w.text, w.secondaryText,
                              w.hairline, w.surface, w.control, w.accent, w.field}) {
      EXPECT_TRUE(color);
    }
    EXPECT_TRUE(w.radius);

    ASSERT_TRUE(theme.syntaxTheme);
    // The theme stores the bare style name, so ".css" is added before looking for the file among
    // the shipped styles.
    EXPECT_TRUE(QFileInfo(QDir(*styles).filePath(*theme.syntaxTheme + ".css")).isFile())
        << qPrintable(*theme.syntaxTheme);
  }
  // Light text on dark and the other way round, as the appearance says.
  EXPECT_GT(entries[0].theme()->colors.background->toQColor().lightness(),
            entries[0].theme()->colors.text->toQColor().lightness());
  EXPECT_LT(entries[1].theme()->colors.background->toQColor().lightness(),
            entries[1].theme()->colors.text->toQColor().lightness());
}

TEST_F(ThemeLibraryFiles, EachIdGetsItsEntryWithTheThemeOrTheProblem) {
  put("kinari.json", R"({"name": "Paper", "appearance": "light"})");
  // This id is not a built-in one, so the file is ignored and the list still has two entries.
  put("extra.json", R"({"name": "Extra"})");
  QList<ThemeEntry> entries = ThemeLibrary::load(folder());
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].id(), "kinari");
  ASSERT_TRUE(entries[0].theme());
  EXPECT_EQ(entries[0].name(), "Paper");
  EXPECT_FALSE(entries[0].problem());
  EXPECT_EQ(entries[1].id(), "sumi");
  EXPECT_FALSE(entries[1].theme());
  // Without a theme there is no name to show, so the entry falls back to its id.
  EXPECT_EQ(entries[1].name(), "sumi");
  EXPECT_EQ(entries[1].url(), QUrl::fromLocalFile(path("themes/sumi.json")));
  EXPECT_EQ(entries[1].problem(), "The file “sumi.json” couldn’t be opened because there is no such file.");

  // Kinari loaded a moment ago and now has to report a problem, so its earlier theme must not
  // survive the second load.
  put("kinari.json", "not json");
  put("sumi.json", R"({"appearance": "dark"})");
  entries = ThemeLibrary::load(folder());
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].problem(), "The file isn’t a JSON object.");
  EXPECT_EQ(entries[0].name(), "kinari");
  // The JSON here is valid, yet a theme without a name is refused.
  EXPECT_EQ(entries[1].problem(), "The theme has no “name”.");
}

TEST_F(ThemeLibraryFiles, UnreadableFilesAndFoldersBecomeProblems) {
  put("sumi.json", R"({"name": "Ink"})");
  QDir().mkpath(path("themes/kinari.json"));  // a folder where the file should be
  QList<ThemeEntry> entries = ThemeLibrary::load(folder());
  ASSERT_EQ(entries.size(), 2);
  // A folder of that name does exist, so the message is the one about permission and not the one
  // about a missing file.
  EXPECT_EQ(entries[0].problem(),
            "The file “kinari.json” couldn’t be opened because you don’t have permission to view it.");
  EXPECT_EQ(entries[1].name(), "Ink");

  // A link to the theme file is followed.
  ASSERT_TRUE(QDir().rmdir(path("themes/kinari.json")));
  // The first argument is the target and the second the link. The folder had to go first, because
  // a link can't be made where something already exists.
  ASSERT_TRUE(QFile::link(path("themes/sumi.json"), path("themes/kinari.json")));
  entries = ThemeLibrary::load(folder());
  EXPECT_EQ(entries[0].name(), "Ink");

  // Root can read a file whatever its mode bits say, so this part only makes sense for other
  // users.
  if (::geteuid() != 0) {
    ::chmod(QFile::encodeName(path("themes/sumi.json")).constData(), 0);
    entries = ThemeLibrary::load(folder());
    EXPECT_EQ(entries[1].problem(),
              "The file “sumi.json” couldn’t be opened because you don’t have permission to view it.");
  }

  // Nothing is read from the working folder when the folder is no file URL.
  entries = ThemeLibrary::load(QUrl("https://example.com/themes"));
  // A web address still gives both entries with their URLs built, but each file counts as unopened
  // and no reason is given.
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].url(), QUrl("https://example.com/themes/kinari.json"));
  EXPECT_EQ(entries[0].problem(), "The file “kinari.json” couldn’t be opened.");
}

}  // namespace nv
