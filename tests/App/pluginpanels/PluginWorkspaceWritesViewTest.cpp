// SPDX-License-Identifier: GPL-3.0-or-later
// The review of proposed workspace writes: each row's parts in order (path,
// "New file", the diff box, the two image columns), thumbnails fitted to
// 256 × 144 and the column, plain paths, and buttons that each send one
// event through the model while Return sends none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <vector>

#include "App/pluginpanels/PluginPlainText.h"
#include "App/pluginpanels/PluginPlainTextView.h"
#include "App/pluginpanels/PluginWorkspaceWritesView.h"
#include "Editor/documents/ThemeFile.h"

namespace nv {
namespace {

using WriteReview = PluginWorkspaceAccess::Review;
using PanelEvent = PluginNativePanel::Event;

// Feeds made-up write reviews to the view and checks what it lays out and what it sends. The
// describe functions walk the nested layouts and turn them into a flat list of strings, so the
// content and order of the rows are compared in one step. ReviewView bundles the view with the
// style and model it needs and records the kind of each event that reaches the model's action.
// Thumbnails are plain red, which lets their drawn size be measured from a grabbed picture.
QImage solidThumbnail(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::red);
  return image;
}

// One review for each shape a row can take. The fields that are left out matter as much as those
// set: no beforeBytes means that the file is new, and a thumbnail makes the row show image columns
// instead of a diff.
QList<WriteReview> reviewsOfEachKind() {
  WriteReview created{
      .path = QStringLiteral("<b>x</b>.md"), .afterBytes = 6, .documentDiff = QStringLiteral("+ hello")};
  WriteReview changed{.path = QStringLiteral("notes/changed.md"),
                      .beforeBytes = 4,
                      .afterBytes = 5,
                      .documentDiff = QStringLiteral("- old\n+ new")};
  // The file exists and there is no diff text, so the row is expected to be its path alone.
  WriteReview same{.path = QStringLiteral("same.md"), .beforeBytes = 3, .afterBytes = 3, .documentDiff = QString()};
  // The stated image sizes differ from the 64 × 32 thumbnails on purpose: the caption must read
  // 640 × 320 pixels, the size of the image and not of its thumbnail.
  WriteReview replaced{.path = QStringLiteral("assets/chart.png"),
                       .beforeBytes = 1200,
                       .afterBytes = 900,
                       .beforeThumbnail = solidThumbnail(64, 32),
                       .afterThumbnail = solidThumbnail(64, 32),
                       .beforeImageSize = WriteReview::ImageSize{640, 320},
                       .afterImageSize = WriteReview::ImageSize{64, 32}};
  // Without image sizes the caption has no line of pixels, and without a previous file the left
  // column only says "New file".
  WriteReview newImage{
      .path = QStringLiteral("assets/new.png"), .afterBytes = 77, .afterThumbnail = solidThumbnail(10, 10)};
  // The path spells é as e plus the combining accent U+0301, while the existing name uses the
  // single character U+00E9. The two look the same but are different strings.
  WriteReview lookalike{.path = QStringLiteral("Cafe\u0301.md"),
                        .afterBytes = 2,
                        .documentDiff = QStringLiteral("+ x"),
                        .lookalikeOf = QStringLiteral("Caf\u00E9.md")};
  // The fourth letter is the Cyrillic U+0435, which looks like the Latin e of "Notes.md".
  WriteReview confusable{.path = QStringLiteral("Not\u0435s.md"),
                         .afterBytes = 2,
                         .documentDiff = QStringLiteral("+ y"),
                         .confusableWith = QStringLiteral("Notes.md")};
  return {created, changed, same, replaced, newImage, lookalike, confusable};
}

// Declared ahead because this function and describeReviewLayout call each other.
QString describeReviewPart(QWidget* widget);

// The parts of a layout's widgets, in order.
QStringList describeReviewLayout(QLayout* layout) {
  QStringList parts;
  // A null layout gives an empty list, so a widget without a layout can be described too. Items
  // that are neither widget nor layout, such as spacers, add nothing.
  for (int i = 0; layout && i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget()) parts << describeReviewPart(item->widget());
    if (item->layout()) parts << describeReviewLayout(item->layout());
  }
  return parts;
}

// Labels, diff boxes and thumbnails become one string each; another widget is taken as a
// container, with its parts in braces. An image row thus reads {{left parts} | {right parts}}, the
// outer braces being the row and the inner ones its columns. Each label met on the way is also
// checked for plain text.
QString describeReviewPart(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    return label->text();
  }
  if (auto* box = dynamic_cast<PluginPlainText*>(widget)) return QStringLiteral("[diff %1]").arg(box->text());
  if (widget->objectName() == u"thumbnail") return QStringLiteral("[thumbnail]");
  return u'{' + describeReviewLayout(widget->layout()).join(QStringLiteral(" | ")) + u'}';
}

// The order of the members matters: the view is built from the style and the model, so both come
// before it and outlive it. The recording action captures this object's address, so the object
// must stay where it was made.
struct ReviewView {
  explicit ReviewView(const QList<WriteReview>& reviews, int width = 700) : view(reviews, style, model) {
    model.setAction([this](const PanelEvent& event) { sent.push_back(event.kind); });
    view.resize(width, 500);
    view.show();
    // Lets the pending layout and show events run, so that tests can read final sizes at once.
    QApplication::processEvents();
  }
  QStringList rows() const { return describeReviewLayout(view.list().widget()->layout()); }
  // The result is dereferenced unchecked, so the name must be that of an existing button.
  QPushButton& button(const char* name) const { return *view.findChild<QPushButton*>(QString::fromLatin1(name)); }

  WindowStyle style{ThemeFile(QStringLiteral("test"))};
  PluginNativePanel::Model model{QStringLiteral("Plugin"),      PluginScope::document,   false,
                                 PluginNativePanel::Mode::text, QStringLiteral("Notes"), std::nullopt};
  PluginWorkspaceWritesView view;
  std::vector<PanelEvent::Kind> sent;
};

TEST(PluginWorkspaceWritesViewTest, EachRowShowsItsPartsInTheGivenOrder) {
  ReviewView shown(reviewsOfEachKind());
  EXPECT_EQ(shown.view.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Review Workspace Changes"));
  EXPECT_EQ(shown.view.list().height(), 330);
  EXPECT_EQ(shown.rows(), (QStringList{
                              QStringLiteral("<b>x</b>.md"),
                              QStringLiteral("New file"),
                              QStringLiteral("[diff + hello]"),
                              QStringLiteral("notes/changed.md"),
                              QStringLiteral("[diff - old\n+ new]"),
                              QStringLiteral("same.md"),
                              QStringLiteral("assets/chart.png"),
                              QStringLiteral("{{Existing file: 1200 bytes | 640 × 320 pixels | [thumbnail]} | "
                                             "{Proposed file: 900 bytes | 64 × 32 pixels | [thumbnail]}}"),
                              QStringLiteral("assets/new.png"),
                              QStringLiteral("{{New file} | {Proposed file: 77 bytes | [thumbnail]}}"),
                              QStringLiteral("Cafe\u0301.md"),
                              QStringLiteral("Looks like the existing \u201C"
                                             "Caf\u00E9.md\u201D: the names differ "
                                             "only in letter case or in how their accents are encoded, and the "
                                             "folder will hold both."),
                              QStringLiteral("New file"),
                              QStringLiteral("[diff + x]"),
                              QStringLiteral("Not\u0435s.md"),
                              QStringLiteral("Looks like the existing \u201CNotes.md\u201D: the names differ only in "
                                             "characters that look alike, and the folder will hold both."),
                              QStringLiteral("New file"),
                              QStringLiteral("[diff + y]"),
                          }));
  // The diff box is as tall as asked and never lets its text be copied.
  auto* diff = dynamic_cast<PluginPlainText*>(shown.view.findChild<QWidget*>(QStringLiteral("diff")));
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->height(), 144);
  diff->textView().selectAll();
  // Set after selecting and before the copy attempt, so a copy that did go through would overwrite
  // "kept".
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  EXPECT_FALSE(diff->textView().copySelection());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(PluginWorkspaceWritesViewTest, NoReviewsShowTheTitleAnEmptyListAndBothButtons) {
  ReviewView shown({});
  EXPECT_TRUE(shown.rows().isEmpty());
  EXPECT_EQ(shown.view.list().height(), 330);
  EXPECT_TRUE(shown.button("cancel").isVisible());
  EXPECT_EQ(shown.button("cancel").text(), QStringLiteral("Cancel"));
  EXPECT_EQ(shown.button("apply").text(), QStringLiteral("Apply Changes"));
}

// The drawn extent of the red thumbnail.
QSize drawnThumbnailSize(QWidget& thumbnail) {
  // Counts red pixels from the top left corner, along the top row and down the left column, up to
  // the first pixel of another colour. The picture must start in that corner; otherwise the size
  // comes out as 0.
  const QImage image = thumbnail.grab().toImage();
  int width = 0;
  int height = 0;
  while (width < image.width() && image.pixelColor(width, 0) == QColor(Qt::red)) ++width;
  while (height < image.height() && image.pixelColor(0, height) == QColor(Qt::red)) ++height;
  return {width, height};
}

TEST(PluginWorkspaceWritesViewTest, AThumbnailFillsTheLargestSizeThatFitsItsColumn) {
  WriteReview image{.path = QStringLiteral("a.png"),
                    .beforeBytes = 1,
                    .afterBytes = 1,
                    .beforeThumbnail = solidThumbnail(64, 32),
                    .afterThumbnail = solidThumbnail(64, 32)};
  {
    // A 64 × 32 picture could grow 4 times before reaching 256 in width and 4.5 times before
    // reaching 144 in height. The smaller factor wins, which gives 256 × 128.
    ReviewView wide({image}, 800);
    const auto thumbnails = wide.view.findChildren<QWidget*>(QStringLiteral("thumbnail"));
    ASSERT_EQ(thumbnails.size(), 2);
    EXPECT_EQ(drawnThumbnailSize(*thumbnails[0]), QSize(256, 128));
    EXPECT_EQ(drawnThumbnailSize(*thumbnails[1]), QSize(256, 128));
    // The two columns share the row equally.
    EXPECT_EQ(thumbnails[0]->parentWidget()->width(), thumbnails[1]->parentWidget()->width());
  }
  ReviewView narrow({image}, 200);
  QWidget* thumbnail = narrow.view.findChild<QWidget*>(QStringLiteral("thumbnail"));
  const int column = thumbnail->parentWidget()->width();
  // Makes sure that the column and not the 256 limit decides the size. The picture is twice as
  // wide as high, so it should fill the column's width and half of that in height, give or take a
  // pixel of rounding.
  ASSERT_LT(column, 256);
  const QSize drawn = drawnThumbnailSize(*thumbnail);
  EXPECT_NEAR(drawn.width(), column, 1);
  EXPECT_NEAR(drawn.height(), column / 2, 1);
}

TEST(PluginWorkspaceWritesViewTest, EachButtonSendsItsEventOnceAndReturnSendsNothing) {
  ReviewView shown(reviewsOfEachKind());
  shown.button("apply").click();
  shown.button("cancel").click();
  EXPECT_EQ(shown.sent, (std::vector{PanelEvent::Kind::apply, PanelEvent::Kind::cancel}));
  // In a QDialog, Return presses a default or auto-default button even when it does not have the
  // focus.
  EXPECT_FALSE(shown.button("apply").autoDefault());
  EXPECT_FALSE(shown.button("cancel").isDefault());

  shown.view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.view));
  // Drops the two events of the clicks above, so what follows counts from zero.
  shown.sent.clear();
  for (const char* name : {"apply", "cancel"}) {
    shown.button(name).setFocus();
    QTest::keyClick(&shown.button(name), Qt::Key_Return);
  }
  EXPECT_TRUE(shown.sent.empty());
  // The key is sent to the apply button and still comes out as cancel, so Escape is not taken as a
  // press of the button that receives it.
  QTest::keyClick(&shown.button("apply"), Qt::Key_Escape);
  EXPECT_EQ(shown.sent, std::vector{PanelEvent::Kind::cancel});

  // Without an action (the panel has closed), a press sends nothing.
  shown.model.setAction({});
  shown.button("apply").click();
  // The one event left is the cancel from Escape; the click added none.
  EXPECT_EQ(shown.sent.size(), 1u);
}

}  // namespace
}  // namespace nv
