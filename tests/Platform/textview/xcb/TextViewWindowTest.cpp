// SPDX-License-Identifier: GPL-3.0-or-later
// A text view in a scroll view in a main window on a real X server, driven
// through the window's platform event path: keys and clicks go where the
// window sends them, not straight to the view.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>

#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv::platform {
namespace {

class TextViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    scroll = new ScrollView;
    scroll->setHasVerticalScroller(true);
    view = new TextView;
    view->setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
    QString text;
    for (int i = 0; i < 200; ++i) text += QStringLiteral("Line %1 of the window text, some words to fill it.\n").arg(i);
    view->setString(text);
    view->setSelectedRange(Range(0, 0));
    scroll->setViewportWidget(view);
    document = new DocumentView(QRectF(0, 0, 10, 10));
    document->addSubview(view->frameView());
    scroll->setDocumentView(document);
    window.setCentralWidget(scroll);
    // Another widget that takes focus, made after the text so that the text comes first.
    field = new QLineEdit;
    window.statusBar()->addWidget(field);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    sizeFrameToText();
  }

  // The owner sets the width; the text view sizes its height and the document's to the text.
  void sizeFrameToText() {
    const qreal width = scroll->viewport()->width();
    document->setFrame(QRectF(0, 0, width, 10));
    view->frameView()->setFrame(QRectF(0, 0, width, 10));
    testwait::turn();
  }
  void screenshot(const QString& name) { testshot::save(window, name); }
  // Dark pixels in the viewport's band of view rectangle `rect`, as drawn on screen.
  int inkIn(QRectF rect) {
    const QRect band = QRectF(view->widgetFromView(rect.topLeft()), rect.size()).toAlignedRect();
    const QImage image = view->grab(band).toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
    return ink;
  }

  QWindow* handle() { return window.windowHandle(); }
  void type(const QString& text) {
    for (QChar c : text) QTest::keyClick(handle(), c.toLatin1());
    testwait::turn();
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(handle(), key, modifiers); }
  void click(QWidget* widget, QPoint at) {
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(&window, at));
    testwait::turn();
  }
  QRectF caret() { return view->caretRectForLocation(view->selectedRange().location, view->selectionAffinity()); }
  // The caret's top in the viewport.
  qreal caretOnScreen() { return view->widgetFromView(caret().topLeft()).y(); }
  QString lineAt(qsizetype location) {
    const QString& text = view->string();
    const qsizetype start = text.lastIndexOf(u'\n', location - 1) + 1;
    return text.mid(start, text.indexOf(u'\n', location) - start);
  }

  QMainWindow window;
  ScrollView* scroll = nullptr;
  TextView* view = nullptr;
  DocumentView* document = nullptr;
  QLineEdit* field = nullptr;
};

TEST_F(TextViewWindowTest, ActivationFocusesTheTextAndKeysTypeIntoIt) {
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(handle()->focusObject(), view);
  type("Hello ");
  EXPECT_TRUE(view->string().startsWith("Hello Line 0 of"));
  EXPECT_EQ(view->selectedRange(), Range(6, 0));
  EXPECT_TRUE(field->text().isEmpty());

  // Shortcuts sent to the window go to the text: undo the typing, then select all.
  key(Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_TRUE(view->string().startsWith("Line 0 of"));
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view->selectedRange(), Range(0, view->textStorage().length()));
  key(Qt::Key_Home, Qt::ControlModifier);

  // The input method commits into the focus object.
  QInputMethodEvent preedit(QStringLiteral("ü"), {});
  QCoreApplication::sendEvent(handle()->focusObject(), &preedit);
  EXPECT_TRUE(view->hasMarkedText());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("ä"));
  QCoreApplication::sendEvent(handle()->focusObject(), &commit);
  EXPECT_TRUE(view->string().startsWith(QStringLiteral("äLine 0")));
  EXPECT_FALSE(view->hasMarkedText());
}

TEST_F(TextViewWindowTest, ScrollBarClicksScrollAndLeaveFocusWithTheText) {
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_GT(bar->maximum(), 0);
  // A click on the track below the knob pages down.
  click(bar, QPoint(bar->width() / 2, bar->height() - 30));
  EXPECT_GT(scroll->clipOrigin().y(), 100);
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_FALSE(bar->hasFocus());
  type("ab");
  EXPECT_TRUE(view->string().startsWith("abLine 0"));

  // From another widget, a click anywhere in the viewport brings focus back.
  click(field, QPoint(5, 5));
  ASSERT_EQ(QApplication::focusWidget(), field);
  type("x");
  EXPECT_EQ(field->text(), "x");
  click(view, QPoint(view->width() / 2, view->height() / 2));
  EXPECT_EQ(QApplication::focusWidget(), view);
  type("y");
  EXPECT_EQ(field->text(), "x");
  EXPECT_EQ(view->string().count(u'y'), 1);
}

TEST_F(TextViewWindowTest, PageDownMovesTheCaretWithTheViewAndDocumentKeysShowTheEnds) {
  const qreal line = caret().height();
  const qreal viewport = scroll->viewport()->height();
  const qreal before = caretOnScreen();
  // Each page down scrolls by a page less one line, to the nearest line, and the caret moves with the view.
  for (int page = 1; page <= 2; ++page) {
    const qreal origin = scroll->clipOrigin().y();
    key(Qt::Key_PageDown);
    EXPECT_NEAR(scroll->clipOrigin().y() - origin, viewport - line, line / 2 + 0.01) << page;
    EXPECT_NEAR(caretOnScreen(), before, 0.01) << page;
  }
  EXPECT_GT(view->selectedRange().location, 0);
  key(Qt::Key_PageUp);
  key(Qt::Key_PageUp);
  EXPECT_EQ(view->selectedRange(), Range(0, 0));
  EXPECT_EQ(scroll->clipOrigin().y(), 0);

  // At once, without waiting for the turn: the end shows, with the last line.
  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view->selectedRange(), Range(view->textStorage().length(), 0));
  EXPECT_TRUE(view->visibleRect().contains(caret()));
  EXPECT_GE(scroll->clipBounds().bottom() + line, document->frame().bottom());
  EXPECT_EQ(lineAt(view->characterIndexForInsertionAtPoint(caret().center() - QPointF(0, line))),
            QStringLiteral("Line 199 of the window text, some words to fill it."));
  key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view->selectedRange(), Range(0, 0));
  EXPECT_EQ(scroll->clipOrigin().y(), 0);

  // The caret is not clipped at the left edge of the viewport.
  EXPECT_GE(view->widgetFromView(caret().topLeft()).x(), TextContainer::defaultLineFragmentPadding);

  // For people to look at: the window after typing and a page down.
  type("Typed through the window. ");
  key(Qt::Key_PageDown);
  screenshot(QStringLiteral("TextViewWindow.png"));
}

TEST_F(TextViewWindowTest, LargeTextShowsItsEndAndMiddleWithoutLayingOutWhatIsAbove) {
  QString text;
  text.reserve(4'200'000);
  for (int i = 0; text.size() < 4'000'000; ++i) {
    text += QStringLiteral("Paragraph %1 of the generated text,").arg(i);
    for (int w = 0, n = (i * 7) % 40; w < n; ++w) text += QStringLiteral(" word");
    text += u'\n';
  }
  text += QStringLiteral("The last line of the text.");
  view->setString(text);
  view->setSelectedRange(Range(0, 0));
  testwait::turn();
  LayoutManager& layout = view->layoutManager();
  ASSERT_LT(layout.laidOutFragmentCount(), 100);
  // The frame and the document follow the text's estimated height.
  EXPECT_GE(view->frameView()->frame().height(), layout.usedHeight());
  EXPECT_GE(document->frame().height(), layout.usedHeight());

  key(Qt::Key_End, Qt::ControlModifier);
  testwait::turn();
  const qsizetype length = view->textStorage().length();
  EXPECT_EQ(view->selectedRange(), Range(length, 0));
  EXPECT_TRUE(view->visibleRect().contains(caret()));
  EXPECT_EQ(lineAt(view->characterIndexForInsertionAtPoint(caret().center())),
            QStringLiteral("The last line of the text."));
  EXPECT_LT(layout.laidOutFragmentCount(), 200);

  // Typing at the end draws the typed text left of the caret.
  const QRectF before = caret();
  type(" Typed");
  EXPECT_TRUE(view->string().endsWith(QStringLiteral("text. Typed")));
  EXPECT_TRUE(view->visibleRect().contains(caret()));
  EXPECT_GT(caret().x(), before.x());
  view->repaint();
  EXPECT_GT(inkIn(QRectF(before.x() + 4, before.y(), caret().x() - before.x() - 4, before.height())), 20);
  EXPECT_LT(layout.laidOutFragmentCount(), 200);
  screenshot(QStringLiteral("TextViewWindowLargeEnd.png"));

  // The thumb dragged to the middle of the bar shows the middle of the text.
  QScrollBar* bar = scroll->verticalScrollBar();
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Vertical;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = option.sliderValue = bar->value();
  option.pageStep = bar->pageStep();
  option.singleStep = bar->singleStep();
  const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  ASSERT_FALSE(thumb.isEmpty());
  const QPoint grab = bar->mapTo(&window, thumb.center());
  const QPoint middle = bar->mapTo(&window, QPoint(thumb.center().x(), bar->height() / 2));
  const qsizetype laidBefore = layout.laidOutFragmentCount();
  QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, grab);
  for (int step = 1; step <= 4; ++step) {
    QTest::mouseMove(handle(), grab + (middle - grab) * step / 4);
    testwait::turn();
  }
  QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, middle);
  testwait::turn();
  view->repaint();
  const Range shown = layout.viewportRange();
  EXPECT_GT(shown.location, length * 2 / 5);
  EXPECT_LT(shown.end(), length * 3 / 5);
  EXPECT_LT(layout.laidOutFragmentCount() - laidBefore, 100);
  EXPECT_TRUE(view->string().mid(shown.location, 10).startsWith(QStringLiteral("Paragraph ")));
  EXPECT_GT(inkIn(view->visibleRect()), 1000);
  EXPECT_EQ(QApplication::focusWidget(), view);
  screenshot(QStringLiteral("TextViewWindowLargeMiddle.png"));
}

// Collects the areas the view is asked to paint.
class TypingPaintRecorder : public QObject {
 public:
  explicit TypingPaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TEST_F(TextViewWindowTest, TypingRepaintsItsLineAndWhatMovedWithNothingLeftStale) {
  const qreal line = caret().height();
  click(view, view->widgetFromView(caret().topLeft() + QPointF(0, 2.5 * line)).toPoint());
  key(Qt::Key_End);
  testwait::run(50);
  const qsizetype at = view->selectedRange().location;
  ASSERT_EQ(lineAt(at), QStringLiteral("Line 2 of the window text, some words to fill it."));
  const auto band = [&](int index) {
    const QRectF frame =
        view->layoutManager().paragraphFrame(view->string().indexOf(QStringLiteral("Line %1 ").arg(index)));
    return QRectF(view->widgetFromView(frame.translated(view->textContainerOrigin()).topLeft()), frame.size())
        .toAlignedRect();
  };
  // What the screen shows against a fresh drawing of the whole view, the caret left out.
  const auto staleRows = [&](bool settle = true) {
    if (settle) testwait::run(50);
    QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    shown = shown.copy(QRect(view->mapTo(&window, QPoint()), view->size()));
    const QImage fresh = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect caretArea = view->widgetFromView(caret()).toAlignedRect().adjusted(-3, -3, 3, 3);
    int rows = 0;
    for (int y = 0; y < std::min(shown.height(), fresh.height()); ++y) {
      for (int x = 0; x < std::min(shown.width(), fresh.width()); ++x) {
        if (!caretArea.contains(x, y) && shown.pixel(x, y) != fresh.pixel(x, y)) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  };
  ASSERT_EQ(staleRows(), 0);

  // A letter that keeps the line's height repaints that line, not the lines below.
  TypingPaintRecorder recorder(view);
  type("x");
  testwait::run(50);
  EXPECT_TRUE(recorder.painted.intersects(band(2)));
  EXPECT_FALSE(recorder.painted.intersects(band(12)));
  EXPECT_EQ(staleRows(), 0);

  // Text that wraps the line moves every line below it, and they are drawn again where they moved.
  recorder.painted = QRegion();
  type(QStringLiteral(" and more words typed at the end of the line until it wraps onto a second line").repeated(2));
  testwait::run(50);
  EXPECT_GT(view->layoutManager().paragraphFrame(at).height(), 1.5 * line);
  EXPECT_TRUE(recorder.painted.intersects(band(12)));
  EXPECT_EQ(staleRows(), 0);

  // Deleting it again moves them back up.
  for (int i = 0; i < 160; ++i) QTest::keyClick(handle(), Qt::Key_Backspace);
  testwait::turn();
  EXPECT_LT(view->layoutManager().paragraphFrame(at).height(), 1.5 * line);
  EXPECT_EQ(staleRows(), 0);
  screenshot(QStringLiteral("TextViewWindowTyping.png"));

  // A restyle of the line (new attributes, laid out again before the next
  // repaint): a colour repaints the line alone; a larger font moves the
  // lines below, and the same frame draws them where they moved.
  const auto restyle = [&](AttrKey key, const QVariant& value) {
    recorder.painted = QRegion();
    TextStorage& storage = view->textStorage();
    storage.beginEditing();
    storage.addAttribute(key, value, view->layoutManager().paragraphAt(at));
    storage.endEditing();
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
  };
  restyle(AttrKey::foregroundColor, QVariant::fromValue(Color::srgb(0.8, 0, 0)));
  EXPECT_TRUE(recorder.painted.intersects(band(2)));
  EXPECT_FALSE(recorder.painted.intersects(band(12)));
  EXPECT_EQ(staleRows(false), 0);
  QFont large = testing::testFont();
  large.setPixelSize(3 * large.pixelSize());
  restyle(AttrKey::font, large);
  EXPECT_GT(view->layoutManager().paragraphFrame(at).height(), 1.5 * line);
  EXPECT_TRUE(recorder.painted.intersects(band(12)));
  EXPECT_EQ(staleRows(false), 0);
  EXPECT_EQ(staleRows(), 0);
}

}  // namespace
}  // namespace nv::platform
