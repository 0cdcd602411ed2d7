// SPDX-License-Identifier: GPL-3.0-or-later
// The LaTeX renderer's caches: memory lookups and cost-bounded eviction, the
// metrics records on disk (names, contents, bad files), pruning of other
// versions, the shared folder's removal, and renders without any disk cache.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <thread>

#include "MarkdownEngineLatex/FormulaMetricsRecord.h"
#include "MarkdownEngineLatex/FormulaTypesetter.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::Appearance;
using platform::AppearanceSetting;
using platform::Color;
using platform::EffectiveAppearance;

// Exercises a MathTypesetterBridge with its two caches: entries in memory, bounded by their cost,
// and small metrics records on disk. A render looks for its key in memory, then for a record, and
// typesets when both miss. A record supplies just the layout, so the formula is typeset when its
// picture is first drawn. Records are written on a queue, so tests wait for it before they look at
// files. The fixture points the cache folder at a temporary directory and fixes the appearance,
// both of which are process-wide and restored afterwards.
constexpr qint64 MiB = 1024 * 1024;

// Builds the expected file name independently of the bridge: the SHA-256 of the key text in
// hexadecimal, then the extension. A change to the key format therefore fails the tests, as
// records already on disk would no longer be found.
QString sha256Name(const QString& keyString) {
  return QString::fromLatin1(QCryptographicHash::hash(keyString.toUtf8(), QCryptographicHash::Sha256).toHex()) +
         QStringLiteral(".mathcache");
}

// The defaults match what a render with the fixture's theme uses in the light appearance: black as
// the light colour and white as the dark one.
CacheKey keyFor(const QString& latex, LatexRenderMode mode = LatexRenderMode::inline_, double size = 16,
                bool dark = false) {
  return CacheKey{latex, mode, size, dark, 0, 0xFFFFFF};
}

// Eviction goes by cost, so the picture can be null and the size arbitrary.
CacheEntry entryCosting(qint64 cost) { return CacheEntry{nullptr, QSizeF(10, 10), 2, cost, 0}; }

// The image painted at twice its size into white.
QImage painted(const LatexRenderResult& result) {
  QImage image(QSize(int(std::ceil(result.size.width() * 2)), int(std::ceil(result.size.height() * 2))),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  result.image->draw(painter, QRectF(QPointF(0, 0), result.size * 2));
  return image;
}

int inkPixels(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The comparison adds 1 or 0, which counts the dark pixels.
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
  }
  return ink;
}

QStringList entriesOf(const QString& folder) {
  // Hidden and system entries are listed too, so a leftover dot file or a dangling link cannot go
  // unnoticed. Sorting makes the result comparable with a fixed list.
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A failed assertion leaves this helper alone and not the test that called it. The file is
  // closed when it goes out of scope, so the bytes are on disk for the caller.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A temporary $XDG_CACHE_HOME and a light appearance for every test.
class MathBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(caches.isValid());
    // The old value has to be read before it is overwritten, so that TearDown can put it back.
    savedCacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", caches.path().toLocal8Bit());
    // Without a fixed appearance the keys would depend on the desktop the tests run on.
    EffectiveAppearance::instance().setSetting(AppearanceSetting::light);
  }
  void TearDown() override {
    EffectiveAppearance::instance().setSetting(AppearanceSetting::system);
    // A null value means the variable was not set at all, so it is removed again and not left
    // behind empty.
    if (savedCacheHome.isNull()) {
      qunsetenv("XDG_CACHE_HOME");
    } else {
      qputenv("XDG_CACHE_HOME", savedCacheHome);
    }
  }

  QTemporaryDir caches;
  QByteArray savedCacheHome;
  const MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
};

TEST_F(MathBridge, ASecondBridgeLaysOutFromTheDiskAndTypesetsOnlyOnFirstDraw) {
  // These outlive the first bridge, so that the second one can be compared with it.
  QString file;
  QImage fresh;
  LatexRenderResult first;
  {
    MathTypesetterBridge a(1.0);
    ASSERT_EQ(a.diskCacheRoot(),
              caches.path() + u'/' + QCoreApplication::applicationName() + QStringLiteral("/MarkdownEngineLatex"));
    const std::optional<LatexRenderResult> result = a.render(QStringLiteral("x^2"), 16, theme);
    ASSERT_TRUE(result);
    first = *result;
    EXPECT_EQ(a.typesetter()->typesetCount(), 1);
    // The record is written in the background and may not exist yet when render returns.
    a.waitForDiskQueue();
    // The name covers source, mode, size, dark flag, light colour, dark colour and padding, joined
    // by bars. 16777215 is 0xFFFFFF, the white of the dark colour.
    file = *a.diskCacheRoot() + QStringLiteral("/v6/") +
           sha256Name(QStringLiteral("x^2|inline|16.0|false|0|16777215|1.0"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    fresh = painted(first);
  }
  QFile record(file);
  ASSERT_TRUE(record.open(QIODevice::ReadOnly));
  // Width, height and baseline offset are all the record holds, so a picture from it has to be
  // typeset again.
  EXPECT_EQ(FormulaMetrics::decode(record.readAll()),
            (FormulaMetrics{first.size.width(), first.size.height(), first.baselineOffset}));

  MathTypesetterBridge b(1.0);
  const std::optional<LatexRenderResult> stored = b.render(QStringLiteral("x^2"), 16, theme);
  ASSERT_TRUE(stored);
  // No typesetting yet: size and baseline came from the record, which is enough to lay out the
  // text around the formula.
  EXPECT_EQ(b.typesetter()->typesetCount(), 0);
  EXPECT_EQ(stored->size, first.size);
  EXPECT_EQ(stored->baselineOffset, first.baselineOffset);

  const QImage drawn = painted(*stored);
  EXPECT_EQ(b.typesetter()->typesetCount(), 1);
  EXPECT_GT(inkPixels(drawn), 20);
  // The late drawing must match the fresh one pixel for pixel, or a formula would change its look
  // after a restart.
  EXPECT_EQ(drawn, fresh);
  painted(*stored);
  EXPECT_EQ(b.typesetter()->typesetCount(), 1);
  // Now a memory hit.
  b.render(QStringLiteral("x^2"), 16, theme);
  EXPECT_EQ(b.typesetter()->typesetCount(), 1);
}

TEST_F(MathBridge, EvictsTheLeastRecentlyUsedDownToThreeQuartersOfTheBudget) {
  // A lookup without a caches folder switches the disk off, so memory is tested by itself.
  MathTypesetterBridge bridge(1.0, [] { return std::nullopt; });
  // Sixteen entries of 4 MiB fill the budget exactly, which is within it.
  for (int i = 0; i < 16; ++i) bridge.storeInMemory(entryCosting(4 * MiB), keyFor(QString::number(i)));
  EXPECT_EQ(bridge.memoryBytes(), MathTypesetterBridge::defaultMemoryBudget);
  // A hit makes the oldest entry the newest.
  ASSERT_TRUE(bridge.memoryEntry(keyFor(QStringLiteral("0"))));
  // The total would be 68 MiB, above the budget of 64. Eviction goes on down to 48 MiB, so five
  // entries of 4 MiB leave: 1 to 5, as entry 0 was just used.
  bridge.storeInMemory(entryCosting(4 * MiB), keyFor(QStringLiteral("new")));
  EXPECT_EQ(bridge.memoryBytes(), 50'331'648);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(bridge.isInMemory(keyFor(QString::number(i))), i == 0 || i > 5) << i;
  }
  EXPECT_TRUE(bridge.isInMemory(keyFor(QStringLiteral("new"))));

  // Replacing an entry counts only the new cost.
  bridge.storeInMemory(entryCosting(1 * MiB), keyFor(QStringLiteral("new")));
  // The old 4 MiB are taken off before the new 1 MiB is added, leaving 45 MiB and no reason to
  // evict.
  EXPECT_EQ(bridge.memoryBytes(), 50'331'648 - 3 * MiB);

  // An entry above the whole budget stays, alone.
  bridge.storeInMemory(entryCosting(100 * MiB), keyFor(QStringLiteral("huge")));
  // Everything older is evicted and the total is still above the budget, but the entry just stored
  // is spared, since its caller is about to use it.
  EXPECT_EQ(bridge.memoryBytes(), 100 * MiB);
  EXPECT_TRUE(bridge.isInMemory(keyFor(QStringLiteral("huge"))));
  EXPECT_FALSE(bridge.isInMemory(keyFor(QStringLiteral("new"))));
  // Until the next insert, which evicts it as the oldest.
  bridge.storeInMemory(entryCosting(2048), keyFor(QStringLiteral("small")));
  // The huge entry is now the oldest, and evicting it brings the total down to the 2048 of the new
  // one.
  EXPECT_EQ(bridge.memoryBytes(), 2048);
}

TEST_F(MathBridge, KeysFollowTheTrimmedSourceModeAppearanceAndColours) {
  MathTypesetterBridge bridge(1.0, [] { return std::nullopt; });
  const std::shared_ptr<FormulaTypesetter>& typesetter = bridge.typesetter();

  ASSERT_TRUE(bridge.render(QStringLiteral("a+b"), 16, theme));
  EXPECT_TRUE(bridge.isInMemory(keyFor(QStringLiteral("a+b"))));
  // Surrounding spaces and newlines, and the explicit inline mode, share the entry.
  ASSERT_TRUE(bridge.render(QStringLiteral(" \n a+b\t\n"), 16, theme));
  ASSERT_TRUE(bridge.render(QStringLiteral("a+b"), LatexRenderMode::inline_, 16, theme));
  // Three renders but one typesetting: the source is trimmed before it becomes part of the key,
  // and the overload without a mode means inline.
  EXPECT_EQ(typesetter->typesetCount(), 1);
  // Display is another entry.
  ASSERT_TRUE(bridge.render(QStringLiteral("a+b"), LatexRenderMode::display, 16, theme));
  EXPECT_EQ(typesetter->typesetCount(), 2);

  // Blank sources, and sizes that are not finite, render nothing and cache nothing.
  const qint64 bytes = bridge.memoryBytes();
  // A blank source is refused at a valid size as well as at an invalid one, so neither check
  // depends on the other.
  for (const double size : {16.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(bridge.render(QStringLiteral(" \n\t "), size, theme));
  }
  EXPECT_FALSE(bridge.render(QStringLiteral("a+b"), std::nan(""), theme));
  EXPECT_FALSE(bridge.render(QStringLiteral("a+b"), -std::numeric_limits<double>::infinity(), theme));
  EXPECT_EQ(bridge.memoryBytes(), bytes);
  EXPECT_EQ(typesetter->typesetCount(), 2);

  // Only the dark colour changes, in the light appearance: a new key all the same.
  MarkdownEditorTheme otherDark = theme;
  // The components pack to 0.9 × 255 = 229.5, cut to 229 or E5, and 0.1 × 255 = 25.5, cut to 25 or
  // 19. That gives the E5E519 in the key below.
  otherDark.latexDarkModeText = Color::srgb(0.9, 0.9, 0.1);
  ASSERT_TRUE(bridge.render(QStringLiteral("a+b"), 16, otherDark));
  EXPECT_EQ(typesetter->typesetCount(), 3);
  EXPECT_TRUE(bridge.isInMemory(CacheKey{QStringLiteral("a+b"), LatexRenderMode::inline_, 16, false, 0, 0xE5E519}));

  // The dark appearance: its own entry, in the dark colour.
  EffectiveAppearance::instance().setSetting(AppearanceSetting::dark);
  const std::optional<LatexRenderResult> dark = bridge.render(QStringLiteral("a+b"), 16, theme);
  ASSERT_TRUE(dark);
  EXPECT_EQ(typesetter->typesetCount(), 4);
  // The colours in this key are the same as in the light one. The dark flag alone keeps the two
  // entries apart.
  EXPECT_TRUE(bridge.isInMemory(keyFor(QStringLiteral("a+b"), LatexRenderMode::inline_, 16, true)));
  // White ink on white: nothing dark shows.
  EXPECT_EQ(inkPixels(painted(*dark)), 0);
}

TEST_F(MathBridge, ARenderOffTheMainThreadUsesTheAppearancePublishedOnIt) {
  MathTypesetterBridge bridge(1.0, [] { return std::nullopt; });
  EffectiveAppearance::instance().setSetting(AppearanceSetting::dark);
  std::optional<LatexRenderResult> result;
  // The worker lays the formula out but does not draw it. The setting was changed before the
  // thread started, so the worker must see the dark value.
  std::thread worker([&] { result = bridge.render(QStringLiteral("y"), 14, theme); });
  worker.join();
  ASSERT_TRUE(result);
  EXPECT_TRUE(bridge.isInMemory(keyFor(QStringLiteral("y"), LatexRenderMode::inline_, 14, true)));
}

TEST_F(MathBridge, ClearingMissesBothCaches) {
  MathTypesetterBridge bridge(1.0);
  ASSERT_TRUE(bridge.render(QStringLiteral("e^{i\\pi}"), 16, theme));
  // Without the wait the folder could still be empty, and a record written late could appear after
  // the clearing.
  bridge.waitForDiskQueue();
  const QString folder = *bridge.diskCacheDir();
  ASSERT_EQ(entriesOf(folder).size(), 1);

  bridge.clearCache();
  EXPECT_EQ(bridge.memoryBytes(), 0);
  EXPECT_FALSE(bridge.isInMemory(keyFor(QStringLiteral("e^{i\\pi}"))));
  // The folder itself stays, so later records have a place to go.
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(entriesOf(folder).isEmpty());
  ASSERT_TRUE(bridge.render(QStringLiteral("e^{i\\pi}"), 16, theme));
  // A hit in either cache would have left the count at 1.
  EXPECT_EQ(bridge.typesetter()->typesetCount(), 2);
}

TEST_F(MathBridge, BadRecordsAreMissesAndTheFreshRenderReplacesThem) {
  // A well-formed property list whose root is an array, so that the type of the root is what gets
  // it rejected.
  QByteArray arrayRoot =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><real>4</real><real>4</real>"
      "<real>1</real></array></plist>\n";
  // The first three encode without trouble but hold values no layout can use: a width of zero, a
  // negative height and a baseline that is not finite.
  const std::pair<const char*, QByteArray> records[] = {
      {"zero width", FormulaMetrics{0, 10, 2}.encoded()},
      {"negative height", FormulaMetrics{10, -1, 2}.encoded()},
      {"infinite baseline", FormulaMetrics{10, 10, std::numeric_limits<double>::infinity()}.encoded()},
      {"not a property list", "w=10 h=10 b=2 and some more text"},
      {"array root", arrayRoot},
  };
  int expectedTypesets = 0;
  MathTypesetterBridge bridge(1.0);
  const QString folder = *bridge.diskCacheDir();
  for (const auto& [what, bytes] : records) {
    SCOPED_TRACE(what);
    // Drops the entry and the record of the previous round. A memory hit would otherwise answer
    // the render and the bad file would never be read.
    bridge.clearCache();
    const CacheKey key = keyFor(QStringLiteral("\\sqrt{2}"));
    // The bad bytes go under the very name the bridge will look up for this formula.
    const QString file = folder + u'/' + MathTypesetterBridge::diskCacheKey(key, 1.0);
    writeFile(file, bytes);
    // Makes sure the bytes really are unreadable, so that the fresh typesetting below has the
    // intended cause.
    ASSERT_EQ(FormulaMetrics::decode(bytes), std::nullopt);

    const std::optional<LatexRenderResult> result = bridge.render(QStringLiteral("\\sqrt{2}"), 16, theme);
    ASSERT_TRUE(result);
    EXPECT_EQ(bridge.typesetter()->typesetCount(), ++expectedTypesets);
    bridge.waitForDiskQueue();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The good record has taken the place of the bad one, so the next start will hit.
    EXPECT_EQ(FormulaMetrics::decode(written.readAll()),
              (FormulaMetrics{result->size.width(), result->size.height(), result->baselineOffset}));
  }
}

TEST_F(MathBridge, RecordsReadAnyListFormatAndIgnoreOtherEntries) {
  // An integer is accepted where a real is usual, a negative baseline offset is valid, and the
  // unknown key x is passed over.
  const QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>w</key><integer>12</integer>"
      "<key>h</key><real>8.5</real><key>b</key><real>-1.25</real><key>x</key><string>y</string></dict></plist>\n";
  EXPECT_EQ(FormulaMetrics::decode(xml), (FormulaMetrics{12, 8.5, -1.25}));
  const QByteArray binary = FormulaMetrics{3.5, 7, 0}.encoded();
  // Records are written in the binary format, whose files start with this marker, though the XML
  // form is read as well.
  EXPECT_TRUE(binary.startsWith("bplist00"));
  EXPECT_EQ(FormulaMetrics::decode(binary), (FormulaMetrics{3.5, 7, 0}));
  EXPECT_EQ(FormulaMetrics::decode(QByteArray()), std::nullopt);
  // A record cut off halfway, as after an interrupted write, must be a miss and not give partial
  // numbers.
  EXPECT_EQ(FormulaMetrics::decode(binary.left(binary.size() / 2)), std::nullopt);
}

TEST(MathBridgeDiskKey, EveryFieldOfTheKeyAndThePaddingNamesItsOwnFile) {
  const CacheKey base{QStringLiteral("x^2"), LatexRenderMode::inline_, 16, false, 0, 0xFFFFFF};
  EXPECT_EQ(MathTypesetterBridge::diskCacheKey(base, 1.0),
            sha256Name(QStringLiteral("x^2|inline|16.0|false|0|16777215|1.0")));
  CacheKey piped = base;
  // Bars inside the source are not escaped, so they run into the separators and the hashed text
  // starts with |a||display.
  piped.latex = QStringLiteral("|a|");
  piped.mode = LatexRenderMode::display;
  piped.fontSize = 13.5;
  EXPECT_EQ(MathTypesetterBridge::diskCacheKey(piped, 0.25),
            sha256Name(QStringLiteral("|a||display|13.5|false|0|16777215|0.25")));

  // Two names that differ in the padding, plus one for each of the five changed fields below, make
  // seven if none coincide.
  QSet<QString> names{MathTypesetterBridge::diskCacheKey(base, 1.0), MathTypesetterBridge::diskCacheKey(base, 2.0)};
  for (const auto& change : std::initializer_list<void (*)(CacheKey&)>{
           [](CacheKey& k) { k.isDarkMode = true; }, [](CacheKey& k) { k.lightColorRGB = 1; },
           [](CacheKey& k) { k.darkColorRGB = 0xFFFFFE; }, [](CacheKey& k) { k.fontSize = 16.5; },
           [](CacheKey& k) { k.mode = LatexRenderMode::display; }}) {
    CacheKey key = base;
    change(key);
    EXPECT_FALSE(key == base);
    names.insert(MathTypesetterBridge::diskCacheKey(key, 1.0));
  }
  EXPECT_EQ(names.size(), 7);

  // +0 and −0 are one key, hashed alike.
  CacheKey plusZero = base, minusZero = base;
  plusZero.fontSize = 0.0;
  minusZero.fontSize = -0.0;
  EXPECT_TRUE(plusZero == minusZero);
  // Equal keys must have equal hashes or a hash table would miss the entry. The two zeros compare
  // equal but differ in their bits, so hashing the raw bits would break this.
  EXPECT_EQ(CacheKeyHash()(plusZero), CacheKeyHash()(minusZero));
}

TEST(MathBridgeDiskKey, PackedColoursTruncateAndClampTheirComponents) {
  // Components are limited to the range 0 to 1, multiplied by 255 and cut to whole numbers. In the
  // last case 1.5 becomes FF, -0.5 becomes 00, and 0.25 gives 63.75 and so 3F.
  const struct {
    Color color;
    Appearance appearance;
    quint32 packed;
  } cases[] = {
      {Color::black(), Appearance::dark, 0},
      {Color::whiteColor(), Appearance::light, 0xFFFFFF},
      {Color::srgb(0.9, 0.5, 0.0, 0.3), Appearance::light, 0xE57F00},  // 229.5, 127.5: truncated; alpha ignored
      {Color::srgb(1.5, -0.5, 0.25), Appearance::light, 0xFF003F},     // clamped
  };
  for (const auto& c : cases) EXPECT_EQ(packedRGB(c.color, c.appearance), c.packed) << std::hex << c.packed;
  // A system colour has no fixed components. It resolves by appearance, which is why packing takes
  // the appearance as an argument.
  const Color label = Color::system(platform::SystemColor::labelColor);
  EXPECT_NE(packedRGB(label, Appearance::light), packedRGB(label, Appearance::dark));
}

TEST(MathBridgeDiskKey, VersionFolderNames) {
  for (const char* name : {"v6", "v12", "v0"})
    EXPECT_TRUE(MathTypesetterBridge::isVersionDirectoryName(QString::fromUtf8(name))) << name;
  // The name must be a small v followed by ASCII digits and nothing else. The last case ends in an
  // Arabic digit, which a general Unicode digit test would let through.
  for (const char* name : {"", "v", "v6a", "V6", "6", "vv6", "v 6", "v\u0663"}) {
    EXPECT_FALSE(MathTypesetterBridge::isVersionDirectoryName(QString::fromUtf8(name))) << name;
  }
}

TEST_F(MathBridge, ResolvingTheCacheFolderPrunesOtherVersionsAndStrayRecordsOnly) {
  MathTypesetterBridge bridge(1.0);
  // Asking for the root does not prune. The folders have to be filled before diskCacheDir is
  // called, as that starts the pruning.
  const QString root = *bridge.diskCacheRoot();
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  writeFile(outside.filePath(QStringLiteral("keep.mathcache")), "x");
  for (const char* folder : {"v5", "v6", "v7", "cache"})
    ASSERT_TRUE(QDir().mkpath(root + u'/' + QLatin1String(folder)));
  writeFile(root + QStringLiteral("/v5/old.mathcache"), "x");
  writeFile(root + QStringLiteral("/v6/current.mathcache"), "x");
  writeFile(root + QStringLiteral("/a.mathcache"), "x");
  writeFile(root + QStringLiteral("/notes.txt"), "x");
  // The link has the name of a version folder but leads outside the cache. Following it would
  // delete files that do not belong to the cache.
  ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/v4")));

  ASSERT_EQ(bridge.diskCacheDir(), root + QStringLiteral("/v6"));
  // The pruning runs on the pool.
  const QStringList expected{QStringLiteral("cache"), QStringLiteral("notes.txt"), QStringLiteral("v4"),
                             QStringLiteral("v6")};
  // Waits up to ten seconds for the background work. The comparison after it repeats the condition
  // so that a failure shows the actual entries.
  testwait::until([&] { return entriesOf(root) == expected; }, 10000);
  EXPECT_EQ(entriesOf(root), expected);
  EXPECT_EQ(entriesOf(root + QStringLiteral("/v6")), QStringList{QStringLiteral("current.mathcache")});
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/v4")).isSymLink());
  EXPECT_EQ(entriesOf(outside.path()), QStringList{QStringLiteral("keep.mathcache")});

  // Pruning with no name spared takes v6 as well, and still not the link.
  MathTypesetterBridge::pruneCacheDirectory(root, std::nullopt);
  // Called directly, the pruning is done when it returns, so no wait is needed here.
  EXPECT_EQ(entriesOf(root), (QStringList{QStringLiteral("cache"), QStringLiteral("notes.txt"), QStringLiteral("v4")}));
  EXPECT_EQ(entriesOf(outside.path()), QStringList{QStringLiteral("keep.mathcache")});
}

TEST_F(MathBridge, RemovingTheSharedFolderKeepsItOnlyWhenSomethingElseIsInIt) {
  const CachesFolderLookup lookup = [this] { return std::optional<QString>(caches.path()); };
  const QString shared = caches.filePath(QStringLiteral("MarkdownEngineLatex"));
  // Covers what removal has to get through: a nested folder with a record, an empty version
  // folder, and a record whose leading dot makes it hidden.
  const auto fill = [&] {
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/v3/sub")));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/v6")));
    writeFile(shared + QStringLiteral("/a.mathcache"), "x");
    writeFile(shared + QStringLiteral("/.mathcache.mathcache"), "x");
    writeFile(shared + QStringLiteral("/v3/sub/b.mathcache"), "x");
  };
  fill();
  MathTypesetterBridge::removeSharedDiskCache(lookup);
  EXPECT_FALSE(QFileInfo::exists(shared));

  fill();
  writeFile(shared + QStringLiteral("/notes.txt"), "keep");
  MathTypesetterBridge::removeSharedDiskCache(lookup);
  // The foreign file keeps the folder alive, but the records and version folders around it are
  // still removed.
  EXPECT_EQ(entriesOf(shared), QStringList{QStringLiteral("notes.txt")});

  // No caches folder: nothing to do.
  MathTypesetterBridge::removeSharedDiskCache([] { return std::nullopt; });
  EXPECT_EQ(entriesOf(shared), QStringList{QStringLiteral("notes.txt")});
}

TEST_F(MathBridge, WithoutACachesFolderRendersWorkAndTouchNoFiles) {
  MathTypesetterBridge bridge(1.0, [] { return std::nullopt; });
  EXPECT_EQ(bridge.diskCacheRoot(), std::nullopt);
  ASSERT_TRUE(bridge.render(QStringLiteral("\\alpha"), 16, theme));
  ASSERT_TRUE(bridge.render(QStringLiteral("\\alpha"), 16, theme));
  // The second render comes from memory, which works without any folder.
  EXPECT_EQ(bridge.typesetter()->typesetCount(), 1);
  // Clearing and waiting must also return normally when there is no folder to clear and nothing
  // was queued for it.
  bridge.clearCache();
  bridge.waitForDiskQueue();
  EXPECT_EQ(bridge.diskCacheDir(), std::nullopt);
  // The fixture's folder is still empty, so the bridge did not fall back to the default location
  // when its lookup gave none.
  EXPECT_TRUE(entriesOf(caches.path()).isEmpty());
}

}  // namespace
}  // namespace nv
