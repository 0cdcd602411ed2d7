// SPDX-License-Identifier: GPL-3.0-or-later
// A plugin's tool view as widgets: the stack of items in section order with
// the title only when shown, texts shown literally and selectable, tables
// that scroll sideways, action buttons that hand back their own id, the
// inset, and the colours of the theme setting, followed when it changes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <vector>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/pluginpanels/PluginTableView.h"
#include "App/pluginpanels/PluginToolContent.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// Builds tool content from small hand-made views and checks the widgets that come out. One helper
// wraps the sections in a view whose title contains markup; the other reads back the object names
// in the stack's layout, so a test can compare the order and then fetch a widget by the same name.
// The sections, whether the title shows, the action callback and an optional theme are handed over
// at construction. Only the wide-table test shows the widget and runs the event loop, because it
// reads sizes that exist only after layout.
PluginToolView toolContentView(std::vector<PluginToolView::Section> sections) {
  return PluginToolView::make(QStringLiteral("Word <b>count</b>"), std::nullopt, std::move(sections));
}

// The stack's items, by object name, in order.
QStringList toolContentItems(const PluginToolContent& content) {
  QStringList names;
  const QLayout* layout = content.stack()->layout();
  // Layout items without a widget, such as spacers, have no name to report and are passed over, so
  // the list holds widgets only.
  for (int i = 0; i < layout->count(); ++i)
    if (const QWidget* widget = layout->itemAt(i)->widget()) names << widget->objectName();
  return names;
}

TEST(PluginToolContentTest, SectionsMakeTheirWidgetsInOrderShownLiterally) {
  // The callback below keeps a reference to this list, so it is declared first and outlives the
  // content.
  std::vector<QString> actions;
  PluginToolContent content(
      toolContentView({PluginToolView::Text{QStringLiteral("Total: <i>3</i> & more")},
                       PluginToolView::Table{{QStringLiteral("Name"), QStringLiteral("Words")},
                                             {{QStringLiteral("a.md"), QStringLiteral("12")}}},
                       PluginToolView::Action{QStringLiteral("refresh-all"), QStringLiteral("Save & refresh")}}),
      false, [&](const QString& id) { actions.push_back(id); });
  EXPECT_EQ(toolContentItems(content), (QStringList{"text", "table", "action"}));
  EXPECT_EQ(content.stack()->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
  EXPECT_EQ(content.stack()->layout()->spacing(), 12);
  EXPECT_EQ(content.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(content.widgetResizable());

  auto* text = content.stack()->findChild<QLabel*>(QStringLiteral("text"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  EXPECT_EQ(text->text(), QStringLiteral("Total: <i>3</i> & more"));
  EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(text->wordWrap());

  auto* table = content.stack()->findChild<QScrollArea*>(QStringLiteral("table"));
  ASSERT_TRUE(table);
  auto* grid = qobject_cast<PluginTableView*>(table->widget());
  ASSERT_TRUE(grid);
  // Row 0 holds the column names, so the first data row is row 1.
  EXPECT_EQ(grid->table().cellLines(1, 0), QStringList{QStringLiteral("a.md")});
  EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  auto* button = content.stack()->findChild<QPushButton*>(QStringLiteral("action"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), QStringLiteral("Save && refresh")) << "the ampersand is shown, not a mnemonic";
  EXPECT_TRUE(button->isFlat());
  // click() runs the callback before it returns, so the id can be checked without waiting.
  button->click();
  EXPECT_EQ(actions, std::vector<QString>{QStringLiteral("refresh-all")});
}

TEST(PluginToolContentTest, TheTitleLeadsWhenShownInTheHeadlineFont) {
  PluginToolContent content(toolContentView({PluginToolView::Text{QStringLiteral("x")}}), true, {});
  EXPECT_EQ(toolContentItems(content), (QStringList{"title", "text"}));
  auto* title = content.stack()->findChild<QLabel*>(QStringLiteral("title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), QStringLiteral("Word <b>count</b>"));
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(title->font().weight(), QFont::DemiBold);
}

TEST(PluginToolContentTest, TheInsetAndTheRestShowTheThemeBackground) {
  // A view always has a section: the area around a short text is the bare
  // background, inset and all.
  CurrentTheme theme;
  // The content is given a pointer to the theme, which is declared first so that it is destroyed
  // last.
  PluginToolContent content(toolContentView({PluginToolView::Text{QStringLiteral("x")}}), false, {}, &theme);
  content.resize(200, 120);
  // grab() renders the widget off screen, so it need not be shown.
  const QImage shot = content.grab().toImage();
  const QColor background = barColor(theme.style().background, &content);
  EXPECT_EQ(content.viewport()->palette().color(QPalette::Window), background);
  // With an inset of 14, (2, 2) and (13, 13) lie inside it, 13 being its last pixel. The other two
  // points lie below the single line of text, the last one near the far corner of the 200 × 120
  // widget.
  for (const QPoint at : {QPoint(2, 2), QPoint(13, 13), QPoint(100, 80), QPoint(195, 115)})
    EXPECT_EQ(shot.pixelColor(at), background) << at.x() << "," << at.y();
}

TEST(PluginToolContentTest, WideTablesScrollSidewaysAtTheirIdealWidth) {
  QStringList columns;
  for (int i = 0; i < 8; ++i) columns << QString(40, u'w');
  PluginToolContent content(toolContentView({PluginToolView::Table{columns, {columns}}}), false, {});
  content.resize(300, 400);
  content.show();
  // Layout and the scroll bar's range settle through posted events, so the loop has to run before
  // any size is read.
  testwait::run(20);
  auto* table = content.stack()->findChild<QScrollArea*>(QStringLiteral("table"));
  ASSERT_TRUE(table);
  const auto* grid = qobject_cast<PluginTableView*>(table->widget());
  // Eight columns at 150 each make 1200. The content is 300 wide, and an inset of 14 on both sides
  // leaves 272, so the grid must overflow its scroll area.
  EXPECT_EQ(grid->width(), 8 * 150);
  EXPECT_LT(table->width(), grid->width());
  EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
  // The vertical bar is off, so the area must be tall enough for the whole grid and the horizontal
  // bar beneath it; otherwise the bar would cover the last row.
  EXPECT_EQ(table->height(), grid->height() + table->horizontalScrollBar()->sizeHint().height());
}

}  // namespace
}  // namespace nv
