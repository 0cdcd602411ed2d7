// SPDX-License-Identifier: GPL-3.0-or-later
// norvel-thumbnailer run as a file manager runs it: a child process with
// its own configuration, data and cache folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "App/look/ExportLook.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

// Runs the real thumbnailer as a child process and judges it by exit status, output streams and
// the files it leaves. SetUp points the home and XDG variables at folders inside one temporary
// root. The child inherits them through run(), and the settings store used in the test resolves to
// the same place, so what the test writes there is what the child reads. Tests put a note in the
// "notes" folder, run the program, then inspect the PNG or HTML. Where settings must stay
// untouched, they compare contents() of the config folder from before and after.
class ThumbnailerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // The runtime folder is narrowed to mode 0700 below because the XDG rules want it open to its
    // owner alone. "notes" belongs to no variable and only holds inputs and results.
    for (const char* name : {"home", "config", "data", "cache", "runtime", "notes"}) {
      ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(name)));
    }
    ::chmod(QFile::encodeName(folder("runtime")).constData(), 0700);
    for (const auto& [variable, name] :
         {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}}) {
      environment_.set(variable, QFile::encodeName(folder(name)));
    }
  }

  QString folder(const char* name) const { return root_.filePath(QString::fromLatin1(name)); }
  QString note(const QString& name) const { return QDir(folder("notes")).filePath(name); }

  // A status of -1 means there was no normal exit: a crash, a timeout or a program that did not
  // start.
  struct Run {
    int status = -1;
    QByteArray output;
    QByteArray errors;
  };
  // The thumbnailer with `arguments`, in this test's folders, with `extra`
  // set in its environment.
  static Run run(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // it picks the off-screen platform itself
    // Inserted last, so a caller's value wins over an inherited one.
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NORVEL_THUMBNAILER), arguments);
    // Also false when the program could not start. After a timeout the child is killed and waited
    // for, so that no running process is left when `process` is destroyed.
    if (!process.waitForFinished(120'000)) {
      process.kill();
      process.waitForFinished();
      return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
  }

  // Every file under `path` with a hash of its bytes.
  static QMap<QString, QByteArray> contents(const QString& path) {
    // Keyed by full path, so comparing two maps shows added, removed and renamed files as well as
    // changed bytes. A file that cannot be opened still gets an entry.
    QMap<QString, QByteArray> files;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      QFile in(file);
      files.insert(file, in.open(QIODevice::ReadOnly)
                             ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256)
                             : QByteArray("<unreadable>"));
    }
    return files;
  }

 private:
  QTemporaryDir root_;
  testing::ScopedEnvironment environment_;
};

TEST_F(ThumbnailerRun, DrawsTheNoteInTheUsersLookAndChangesNoSetting) {
  {
    // The application's own store writes the appearance settings.
    auto suite = platform::UserDefaults::suite(QStringLiteral(NORVEL_APP_IDENTIFIER ".look"));
    ASSERT_TRUE(suite);
    suite->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
    suite->set(20, QStringLiteral("editorFontSize"));
    suite->set(QStringLiteral("wide"), QStringLiteral("editorLineWidth"));
    // The settings have to be on disk before the child starts, and the store is gone before the
    // snapshot below, so it cannot alter the files later.
    suite->flush();
  }
  QFile notes(note(QStringLiteral("Notes.md")));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write(
      "# Notes\n\nA paragraph with **bold** text and a formula $x^2 + y^2$.\n\n$$\n\\int_0^1 x\\,dx\n$$\n\n"
      "```cpp\nint main() { return 0; }\n```\n\n![remote](https://example.com/a.png)\n");
  notes.close();
  const QMap<QString, QByteArray> settingsBefore = contents(folder("config"));
  // Two empty maps would compare equal at the end and prove nothing.
  ASSERT_FALSE(settingsBefore.isEmpty());

  const QString png = note(QStringLiteral("out.png"));
  // The note is given as a file URL here and as a plain path in the other tests; both forms have
  // to work.
  const Run drawn = run({QStringLiteral("-s"), QStringLiteral("256"),
                         QUrl::fromLocalFile(note(QStringLiteral("Notes.md"))).toString(), png});
  ASSERT_EQ(drawn.status, 0) << drawn.errors.constData();
  // Quiet: the web engine's start-up lines reach no one.
  EXPECT_EQ(drawn.errors, QByteArray());
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The longer side becomes 256 and the other follows: 900 * 256 / 1177 = 195.8, rounded to 196.
  EXPECT_EQ(image.size(), QSize(256, 196));  // 1177 × 900 scaled
  image = image.convertToFormat(QImage::Format_RGB32);
  // A blank picture would pass the size and background checks, so at least one pixel has to differ
  // from the corner.
  bool varied = false;
  for (int y = 0; y < image.height() && !varied; ++y) {
    for (int x = 0; x < image.width() && !varied; ++x) varied = image.pixel(x, y) != image.pixel(0, 0);
  }
  EXPECT_TRUE(varied);
  const QColor background =
      ExportLook::make(false, {{QStringLiteral("editorTheme"), QStringLiteral("sumi")}}).pageBackground().toQColor();
  const QColor corner = image.pixelColor(0, 0);
  // The channel differences are summed: 2 off in each of the three gives 6 and passes, 3 off in
  // each gives 9 and fails.
  EXPECT_LE(std::abs(corner.red() - background.red()) + std::abs(corner.green() - background.green()) +
                std::abs(corner.blue() - background.blue()),
            6)
      << qPrintable(corner.name()) << " against " << qPrintable(background.name());

  EXPECT_EQ(contents(folder("config")), settingsBefore);
  EXPECT_FALSE(QDir(folder("cache")).exists(QStringLiteral("MarkdownEngineLatex")));
  QDirIterator cached(folder("cache"), QStringList{QStringLiteral("*MarkdownEngineLatex*")},
                      QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  // The search covers all depths and any name containing the word. next() is called only on
  // failure, when there is an entry to name, because gtest evaluates the message only then.
  EXPECT_FALSE(cached.hasNext()) << qPrintable(cached.next());
}

// The rows of `image` that hold anything but the colour of its top-left
// corner, as bands of adjacent rows: [first, last].
std::vector<std::pair<int, int>> inkedRowBands(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const QColor background = image.pixelColor(0, 0);
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < image.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < image.width() && !inked; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // A summed difference of 60 or less counts as background, so faint edge pixels do not make a
      // row inked: 20 in each channel is ignored, 21 in one of them is enough.
      inked = std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                  std::abs(pixel.blue() - background.blue()) >
              60;
    }
    if (!inked) continue;
    // Only a directly adjacent row extends the last band. Inked rows 3, 4 and 7 give [3, 4] and
    // [7, 7]; one blank row is enough to split.
    if (!bands.empty() && bands.back().second == y - 1) {
      bands.back().second = y;
    } else {
      bands.emplace_back(y, y);
    }
  }
  return bands;
}

TEST_F(ThumbnailerRun, ASmallThumbnailNeedsNoWebEngineAndShowsTheHeadingOnTop) {
  QFile heading(note(QStringLiteral("Heading.md")));
  ASSERT_TRUE(heading.open(QIODevice::WriteOnly));
  heading.write("# Heading\n\nA line of body text.\n");
  heading.close();
  // A web engine that cannot start: the page route ends the process.
  QProcessEnvironment broken;
  broken.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), folder("notes") + QStringLiteral("/no-engine"));
  const QString large = note(QStringLiteral("large.png"));
  // This run shows that the broken path really stops the web engine. Without it, the success at
  // 512 below would not prove that the engine went unused. Any status but 0 will do, including -1
  // for a crash.
  EXPECT_NE(
      run({QStringLiteral("-s"), QStringLiteral("1024"), note(QStringLiteral("Heading.md")), large}, broken).status, 0);
  EXPECT_FALSE(QFile::exists(large));

  const QString png = note(QStringLiteral("small.png"));
  const Run drawn = run({QStringLiteral("-s"), QStringLiteral("512"), note(QStringLiteral("Heading.md")), png}, broken);
  ASSERT_EQ(drawn.status, 0) << drawn.errors.constData();
  EXPECT_EQ(drawn.errors, QByteArray());
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  // Height is the longer side here: 812 * 512 / 900 = 461.9, rounded to 462.
  EXPECT_EQ(image.size(), QSize(462, 512));  // 812 × 900 scaled
  // The heading, then the body line below it in smaller type; nothing
  // else on the page.
  const std::vector<std::pair<int, int>> bands = inkedRowBands(image);
  // Fatal on a mismatch, because the lines below index both bands.
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_GT(bands[0].first, 0);
  // For a height of 512 the heading has to end above row 102.
  EXPECT_LT(bands[0].second, image.height() / 5);
  EXPECT_GT(bands[0].second - bands[0].first, bands[1].second - bands[1].first);
}

TEST_F(ThumbnailerRun, ALargeThumbnailShowsThePage) {
  QFile page(note(QStringLiteral("Page.md")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("# Page\n\nText with a formula $x^2$.\n");
  page.close();
  const QString png = note(QStringLiteral("page.png"));
  const Run drawn = run({QStringLiteral("-s"), QStringLiteral("1024"), note(QStringLiteral("Page.md")), png});
  ASSERT_EQ(drawn.status, 0) << drawn.errors.constData();
  EXPECT_EQ(drawn.errors, QByteArray());
  const QImage image(png);
  // The same 812 × 900 page at the larger size: 812 * 1024 / 900 = 923.9, rounded to 924.
  EXPECT_EQ(image.size(), QSize(924, 1024));
  // Only a lower bound, since the formula's raised digit may form a band of its own.
  EXPECT_GE(inkedRowBands(image).size(), 2u);
}

TEST_F(ThumbnailerRun, AMissingOrStrangeNoteExitsOneAndWritesNothing) {
  const QString png = note(QStringLiteral("out.png"));
  const Run missing = run({QStringLiteral("-s"), QStringLiteral("128"), note(QStringLiteral("missing.md")), png});
  EXPECT_EQ(missing.status, 1);
  // A failure says why, in one line.
  EXPECT_TRUE(missing.errors.startsWith("norvel-thumbnailer: ")) << missing.errors.constData();
  EXPECT_EQ(missing.errors.count('\n'), 1) << missing.errors.constData();
  EXPECT_FALSE(QFile::exists(png));

  // A FIFO named like a note fails at once instead of waiting for a writer.
  const QString fifo = note(QStringLiteral("x.md"));
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // here ever does.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QElapsedTimer elapsed;
  elapsed.start();
  const Run strange = run({QStringLiteral("-s"), QStringLiteral("128"), fifo, png});
  EXPECT_EQ(strange.status, 1);
  // Tighter than the 120 seconds after which run() gives up.
  EXPECT_LT(elapsed.elapsed(), 60'000);
  EXPECT_FALSE(QFile::exists(png));
  // Without QDir::System the listing leaves the FIFO out, so an empty list means neither a picture
  // nor a leftover regular file, hidden ones included.
  EXPECT_TRUE(QDir(folder("notes")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ThumbnailerRun, WritesThePageOrRefusesBadArguments) {
  // A broken settings file is read as the store reads one, and left where it is.
  const QString settings = platform::UserDefaults::path(QStringLiteral(NORVEL_APP_IDENTIFIER ".look"));
  // No store has written here yet in this test, so the folder has to be made first.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
  QFile broken(settings);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // JSON cut off before its value, so it cannot be parsed.
  broken.write("{ \"editorTheme\": ");
  broken.close();
  const QMap<QString, QByteArray> settingsBefore = contents(folder("config"));

  QFile page(note(QStringLiteral("Page.md")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("# Page\n\nText.\n");
  page.close();
  const Run html = run({QStringLiteral("--html"), note(QStringLiteral("Page.md"))});
  ASSERT_EQ(html.status, 0) << html.errors.constData();
  EXPECT_TRUE(html.output.startsWith("<!DOCTYPE html>"));
  EXPECT_TRUE(html.output.contains("<title>Page</title>"));
  // Equal maps mean the broken file was neither rewritten nor moved aside, and no new file joined
  // it.
  EXPECT_EQ(contents(folder("config")), settingsBefore);

  // In order: no arguments, a zero size, a size that is no number, no output path, and --html
  // without a note. Status 2 marks wrong usage, unlike the 1 for an unusable note. The test
  // creates no a.md, so the arguments have to be judged before the note is opened.
  for (const QStringList& arguments :
       {QStringList{},
        QStringList{QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("a.md"), QStringLiteral("b.png")},
        QStringList{QStringLiteral("-s"), QStringLiteral("big"), QStringLiteral("a.md"), QStringLiteral("b.png")},
        QStringList{QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("a.md")},
        QStringList{QStringLiteral("--html")}}) {
    EXPECT_EQ(run(arguments).status, 2) << qPrintable(arguments.join(u' '));
  }
}

}  // namespace
}  // namespace nv
