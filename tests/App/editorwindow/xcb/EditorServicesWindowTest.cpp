// SPDX-License-Identifier: GPL-3.0-or-later
// The application's diagram and image services in an editor built and
// updated through the wrapper, as a host does: a "mermaid" fence drawn by the
// diagram library, light then dark, and an image beside the document that
// follows the document into another folder, each drawn again only when its
// service's answers may have changed.
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "App/editorwindow/LocalImageProvider.h"
#include "App/editorwindow/MermaidBridge.h"
#include "Editor/documents/DiagramRenderer.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString servicesWindowDocument() { return QStringLiteral("```mermaid\ngraph TD\n  A --> B\n```\n\n![[pic.png]]\n"); }

// The folder's provider, counting the pictures it is asked for.
class CountingLocalImages final : public EmbeddedImageProvider {
 public:
  explicit CountingLocalImages(QString folder) : local_(std::move(folder)) {}
  platform::PictureRef image(const EmbeddedImageRequest& request) override {
    ++loads;
    return local_.image(request);
  }
  ServiceFingerprint fingerprint() override { return local_.fingerprint(); }
  std::optional<QString> fileURL(const EmbeddedImageRequest& request) override { return local_.fileURL(request); }
  int loads = 0;

 private:
  LocalImageProvider local_;
};

int servicesWindowCount(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color;
  return count;
}

// The most frequent opaque colour of a drawing other than white.
QColor servicesWindowMainInk(const QImage& drawing) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < drawing.height(); ++y)
    for (int x = 0; x < drawing.width(); ++x) {
      const QRgb pixel = drawing.pixel(x, y);
      if (qAlpha(pixel) == 255 && pixel != qRgb(255, 255, 255)) ++counts[pixel];
    }
  QRgb best = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > counts.value(best)) best = it.key();
  return QColor::fromRgb(best);
}

class EditorServicesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    ASSERT_TRUE(firstFolder.isValid() && secondFolder.isValid());
    writePicture(firstFolder.path(), Qt::red);
    writePicture(secondFolder.path(), Qt::blue);
  }

  static void writePicture(const QString& folder, QColor color) {
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/pic.png"), "PNG"));
  }

  // Builds the editor through the wrapper with the application's services and
  // puts the caret after the image, so that both pictures show instead of their source.
  void open(const std::shared_ptr<EmbeddedImageProvider>& images) {
    host.wrapper.configuration.services.diagrams = bridge;
    host.wrapper.configuration.services.images = images;
    host.make();
    ASSERT_TRUE(host.showActive(QSize(700, 600)));
    host.update();
    view().setFocus();
    view().setSelectedRange(Range(servicesWindowDocument().size(), 0));
    testwait::run(50);
  }
  // The host renders again with `images` as the image service.
  void hostUpdate(const std::shared_ptr<EmbeddedImageProvider>& images) {
    host.wrapper.configuration.services.images = images;
    host.update();
    view().setNeedsDisplay();
    testwait::run(50);
  }

  NativeTextView& view() { return host.view(); }
  NativeTextViewCoordinator& coordinator() { return *host.coordinator; }

  // What the window shows of the text view (its scroller left out).
  QImage shown() {
    const QRect area(view().mapTo(&host.window, QPoint(0, 0)), view().size());
    return host.window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  }

  QTemporaryDir firstFolder;
  QTemporaryDir secondFolder;
  std::shared_ptr<MermaidBridge> bridge = std::make_shared<MermaidBridge>();
  test::WrapperHost host{servicesWindowDocument()};
};

TEST_F(EditorServicesWindowTest, DiagramsFollowTheAppearanceAndImagesTheDocumentsFolder) {
  Dravo& library = Dravo::shared();
  const int callsBefore = library.libraryCalls();
  auto firstImages = std::make_shared<CountingLocalImages>(firstFolder.path());
  open(firstImages);
  ASSERT_FALSE(HasFatalFailure());

  // Both pictures drawn: the library's light diagram and the red picture.
  const platform::PictureRef light =
      DiagramRenderer::image(QStringLiteral("graph TD\n  A --> B"), DiagramAppearance::light());
  ASSERT_TRUE(light) << "the diagram library could not draw";
  const int lightCalls = library.libraryCalls();
  EXPECT_LE(lightCalls - callsBefore, 1);
  const QColor lightInk = servicesWindowMainInk(light->toImage());
  const QColor darkSurface(QStringLiteral("#2a2a2a"));
  QImage image = shown();
  EXPECT_GT(servicesWindowCount(image, lightInk), 100) << "light diagram";
  EXPECT_EQ(servicesWindowCount(image, darkSurface), 0);
  EXPECT_GT(servicesWindowCount(image, Qt::red), 160 * 90 / 2) << "the picture beside the document";
  EXPECT_EQ(firstImages->loads, 1);
  // The edge ends in an arrowhead, drawn in the arrow colour and nowhere else.
  const auto lightSVG = DiagramRenderer::svg(QStringLiteral("graph TD\n  A --> B"), DiagramAppearance::light());
  ASSERT_TRUE(lightSVG.has_value());
  const QRegularExpressionMatch arrow =
      QRegularExpression(QStringLiteral(R"re(<polygon points="[^"]*" fill="(#[0-9a-fA-F]{6})")re"))
          .match(lightSVG->svg);
  ASSERT_TRUE(arrow.hasMatch()) << lightSVG->svg.toStdString();
  EXPECT_GT(servicesWindowCount(image, QColor(arrow.captured(1))), 8) << "the arrowhead";
  testshot::save(host.window, QStringLiteral("EditorServicesLight.png"));

  // Dark: one update draws the diagram again, with one more library call.
  bridge->setIsDark(true);
  hostUpdate(firstImages);
  EXPECT_EQ(library.libraryCalls(), lightCalls + 1);
  image = shown();
  EXPECT_GT(servicesWindowCount(image, darkSurface), 100) << "the library's dark node colour";
  EXPECT_EQ(servicesWindowCount(image, lightInk), 0) << lightInk.name().toStdString();
  EXPECT_EQ(firstImages->loads, 1) << "the image was not asked for again";
  testshot::save(host.window, QStringLiteral("EditorServicesDark.png"));

  // The document moved: a provider for the second folder loads its blue picture.
  auto secondImages = std::make_shared<CountingLocalImages>(secondFolder.path());
  hostUpdate(secondImages);
  EXPECT_EQ(secondImages->loads, 1);
  image = shown();
  EXPECT_GT(servicesWindowCount(image, Qt::blue), 160 * 90 / 2);
  EXPECT_EQ(servicesWindowCount(image, Qt::red), 0);
  EXPECT_GT(servicesWindowCount(image, darkSurface), 100) << "the diagram stays";
  testshot::save(host.window, QStringLiteral("EditorServicesMoved.png"));

  // An equal provider and the same token: nothing is loaded or styled.
  const std::size_t restyles = coordinator().restyleRequests.size();
  auto sameImages = std::make_shared<CountingLocalImages>(secondFolder.path());
  const int calls = library.libraryCalls();
  hostUpdate(sameImages);
  EXPECT_EQ(sameImages->loads, 0);
  EXPECT_EQ(secondImages->loads, 1);
  EXPECT_EQ(coordinator().restyleRequests.size(), restyles);
  EXPECT_EQ(library.libraryCalls(), calls);

  // A click below the text and typed keys: the pictures stay, nothing is drawn or loaded again.
  QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(view().width() / 2, view().height() - 10));
  testwait::turn();
  EXPECT_EQ(view().selectedRange(), Range(servicesWindowDocument().size(), 0));
  QTest::keyClicks(&view(), QStringLiteral("Done"));
  testwait::run(50);
  EXPECT_TRUE(view().string().endsWith(QStringLiteral("![[pic.png]]\nDone")));
  image = shown();
  EXPECT_GT(servicesWindowCount(image, Qt::blue), 160 * 90 / 2);
  EXPECT_GT(servicesWindowCount(image, darkSurface), 100);
  EXPECT_EQ(secondImages->loads, 1);
  EXPECT_EQ(library.libraryCalls(), calls);
  testshot::save(host.window, QStringLiteral("EditorServicesTyped.png"));
}

}  // namespace
}  // namespace nv
