// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin panel's content: the subtitle and the buttons of each content
// by mode, scope and selection, which button Return presses, the copy
// button's titles, and texts from plugins shown as they are.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "App/pluginpanels/PluginNativePanelView.h"
#include "App/pluginpanels/PluginPlainText.h"
#include "App/pluginpanels/PluginPlainTextView.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using Content = PluginNativePanel::Model::Content;
using Mode = PluginNativePanel::Mode;
using EventKind = PluginNativePanel::Event::Kind;

// "Title" for an enabled button, "(Title)" for a disabled one, "Title*" for the default.
std::vector<QString> buttons(const PluginNativePanelView& view) {
  std::vector<QString> titles;
  // Closed content has no block, which gives the empty list expected in the last row of the table.
  if (!view.block()) return titles;
  // The titles come in the order of Qt's child tree and not by position on screen, so the expected
  // lists depend on the order in which the buttons are created.
  for (const QPushButton* button : view.block()->findChildren<QPushButton*>()) {
    // The view is not shown in these tests, so isVisible() would be false for every button.
    // isHidden() is true just for those hidden explicitly.
    if (button->isHidden()) continue;
    QString title = button->text();
    // The parentheses go on before the star, so a disabled default button would read "(Title)*".
    if (!button->isEnabled()) title = u'(' + title + u')';
    if (button->isDefault()) title += u'*';
    // Qt turns autoDefault on for push buttons inside a dialog, and Return would then press
    // whichever one has the focus. With it off, Return is left to the button marked as default.
    EXPECT_FALSE(button->autoDefault()) << title.toStdString();
    titles.push_back(title);
  }
  return titles;
}

std::vector<QString> titles(std::initializer_list<const char*> list) {
  std::vector<QString> out;
  for (const char* title : list) out.push_back(QString::fromUtf8(title));
  return out;
}

// One row of the table: the state given to the model, and the subtitle and buttons the view must
// derive from it.
struct ViewCase {
  Mode mode;
  PluginScope scope;
  bool hasSelection;
  Content content;
  const char* subtitle;
  std::vector<QString> buttons;
};

TEST(PluginNativePanelViewTest, EachContentOffersItsButtonsByModeScopeAndSelection) {
  const PluginForm form =
      PluginForm::make({{PluginFormField::Text{QStringLiteral("t"), QStringLiteral("T"), QString(), 3}}});
  const PluginForm tooLong =
      PluginForm::make({{PluginFormField::Text{QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("abc"), 3}}});
  const QString result = QStringLiteral("result");
  // The rows differ in what decides the result. With selection scope, a missing selection changes
  // "Insert After Selection" to "Insert at Cursor" but leaves "Replace Selected Text". Report mode
  // reads "Current document · read-only" even with selection scope. "Apply Changes" has a star in
  // a preview but none for workspace writes, and "Send Request" has none either, so Return does
  // not approve those two.
  const std::vector<ViewCase> cases{
      {Mode::text,
       PluginScope::selection,
       true,
       {Content::text, result},
       "Selected text",
       titles({"Copy Result", "Close", "Insert After Selection", "Replace Selected Text"})},
      {Mode::text,
       PluginScope::selection,
       false,
       {Content::text, result},
       "Selected text",
       titles({"Copy Result", "Close", "Insert at Cursor", "Replace Selected Text"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::text, result},
       "Current document · review changes",
       titles({"Copy Result", "Close", "Insert at Cursor", "Replace Document"})},
      {Mode::report,
       PluginScope::selection,
       true,
       {Content::report, result},
       "Current document · read-only",
       titles({"Copy Report", "Close"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::preview, Content::Preview{result, true}},
       "Current document · review changes",
       titles({"Back", "Cancel", "Apply Changes*"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::preview, Content::Preview{result, false}},
       "Current document · review changes",
       titles({"Cancel", "Apply Changes*"})},
      {Mode::report,
       PluginScope::document,
       false,
       {Content::message, Content::Message{result, true}},
       "Current document · read-only",
       titles({"Close", "Run Again"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::message, Content::Message{result, false}},
       "Current document · review changes",
       titles({"Close"})},
      {Mode::text, PluginScope::document, false, Content::running, "Current document · review changes",
       titles({"Cancel"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::form, form},
       "Current document · review changes",
       titles({"Cancel", "Run Plugin*"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::form, tooLong},
       "Current document · review changes",
       titles({"Cancel", "Run Plugin*"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::network, PluginNetworkAccess::Approval{}},
       "Current document · review changes",
       titles({"Cancel", "Send Request"})},
      {Mode::text,
       PluginScope::document,
       false,
       {Content::workspaceWrites, QList<PluginWorkspaceAccess::Review>{}},
       "Current document · review changes",
       titles({"Cancel", "Apply Changes"})},
      {Mode::text, PluginScope::document, false, Content::closed, "Current document · review changes", {}},
  };
  for (const ViewCase& c : cases) {
    PluginNativePanel::Model model(QStringLiteral("Plugin"), c.scope, c.hasSelection, c.mode, std::nullopt,
                                   std::nullopt);
    // The content is set before the view exists, so the view must build its block from the model's
    // present state. The other tests change the content afterwards and so cover the update path.
    model.setContent(c.content);
    PluginNativePanelView view(model, nullptr);
    // Several rows share a subtitle, so the number of the content kind is added to tell them apart
    // in a failure message.
    SCOPED_TRACE(QString::fromUtf8(c.subtitle).toStdString() + " / content " + std::to_string(int(c.content.kind)));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("subtitle"))->text(), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(buttons(view), c.buttons);
    // The width is the same for all contents, so the sheet does not change width as a run moves
    // on.
    EXPECT_EQ(view.width(), 700);
  }
}

TEST(PluginNativePanelViewTest, ButtonsSendTheirEventsAndNothingOnceTheActionIsGone) {
  PluginNativePanel::Model model(QStringLiteral("Plugin"), PluginScope::selection, true, Mode::text, std::nullopt,
                                 std::nullopt);
  std::vector<EventKind> sent;
  // No panel stands behind this model. The action only records, so a click does not change the
  // content, and several buttons of one block can be pressed in turn.
  model.setAction([&](const PluginNativePanel::Event& event) { sent.push_back(event.kind); });
  PluginNativePanelView view(model, nullptr);
  model.setContent({Content::text, QStringLiteral("r")});
  // The button named "close" sends cancel, as the first entry of the expected list shows.
  for (const char* name : {"close", "insert", "replace"})
    view.block()->findChild<QPushButton*>(QString::fromLatin1(name))->click();
  model.setContent({Content::message, Content::Message{QStringLiteral("m"), true}});
  // The block is fetched from the view again after each change of content, since the buttons
  // belong to the content shown at that moment.
  view.block()->findChild<QPushButton*>(QStringLiteral("runAgain"))->click();
  model.setContent({Content::preview, Content::Preview{QStringLiteral("p"), true}});
  view.block()->findChild<QPushButton*>(QStringLiteral("back"))->click();
  view.block()->findChild<QPushButton*>(QStringLiteral("apply"))->click();
  EXPECT_EQ(sent, (std::vector{EventKind::cancel, EventKind::insert, EventKind::replace, EventKind::runAgain,
                               EventKind::back, EventKind::apply}));
  // Clearing the action leaves the preview and its buttons in place. The click still reaches the
  // model, which has nobody to pass it to, so the count stays at 6.
  model.setAction({});
  view.block()->findChild<QPushButton*>(QStringLiteral("apply"))->click();
  EXPECT_EQ(sent.size(), 6u);
}

TEST(PluginNativePanelViewTest, TheCopyButtonSaysWhetherTheCopySucceeded) {
  PluginNativePanel::Model model(QStringLiteral("Plugin"), PluginScope::document, false, Mode::report, std::nullopt,
                                 std::nullopt);
  PluginNativePanelView view(model, nullptr);
  model.setContent({Content::report, QStringLiteral("report")});
  // The button is looked up at each use, so the test does not depend on whether the view keeps it
  // or replaces it when the title changes.
  const auto copyButton = [&] { return view.block()->findChild<QPushButton*>(QStringLiteral("copy")); };
  EXPECT_TRUE(copyButton()->isFlat());
  copyButton()->click();  // no copy: a failure
  EXPECT_EQ(copyButton()->text(), QStringLiteral("Copy Report"));
  // The copy function captures this flag by reference, so changing it alters the next result
  // without assigning the function again.
  bool succeeds = false;
  model.setCopy([&] { return succeeds; });
  // Now a copy function exists but returns false, which must look the same as having none: the
  // title stays "Copy Report".
  copyButton()->click();
  EXPECT_EQ(copyButton()->text(), QStringLiteral("Copy Report"));
  succeeds = true;
  // A successful copy sets the flag in the model, and the title follows from that flag. Resetting
  // the flag below therefore restores the title without another click.
  copyButton()->click();
  EXPECT_TRUE(model.copied());
  EXPECT_EQ(copyButton()->text(), QStringLiteral("Report Copied"));
  model.setCopied(false);
  EXPECT_EQ(copyButton()->text(), QStringLiteral("Copy Report"));
}

TEST(PluginNativePanelViewTest, PluginTextsShowLiterallyAndAnEmptyResultKeepsItsBox) {
  // The string would be taken for rich text by a label left on Qt's automatic format. Comparing
  // text() alone would not reveal this, as it returns the same string either way, so the format is
  // checked too.
  const QString markup = QStringLiteral("<b>bold</b> & <img src=x>");
  PluginNativePanel::Model model(markup, PluginScope::document, false, Mode::text, std::nullopt, std::nullopt);
  PluginNativePanelView view(model, nullptr);
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("title"))->text(), markup);
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("title"))->textFormat(), Qt::PlainText);

  model.setContent({Content::message, Content::Message{markup, false}});
  auto* message = view.block()->findChild<QLabel*>(QStringLiteral("message"));
  EXPECT_EQ(message->text(), markup);
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  // Message text has no copy button, so being selectable is what lets a user take it from the
  // label.
  EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_GE(message->minimumHeight(), 140);

  // An empty result is a valid one. The box must exist at its full height, or the buttons would
  // appear to act on nothing.
  model.setContent({Content::text, QString()});
  auto* output = view.block()->findChild<PluginPlainText*>(QStringLiteral("output"));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->height(), 260);
  EXPECT_EQ(buttons(view).size(), 4u) << "copy, close, insert and replace beside the flexible space";

  // The box asks the model at the moment of copying; none refuses.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  model.setContent({Content::report, QStringLiteral("secret")});
  // The box is looked up again because the content has changed from text to report since the last
  // lookup.
  output = view.block()->findChild<PluginPlainText*>(QStringLiteral("output"));
  output->textView().selectAll();
  // No authorizeCopy has been set on this model, and a missing function counts as a refusal.
  EXPECT_FALSE(output->textView().copySelection());
  // The function is assigned after the box was built, and the selection is left as it was. That
  // the same call now succeeds shows the box does not keep an earlier answer.
  model.setAuthorizeCopy([] { return true; });
  EXPECT_TRUE(output->textView().copySelection());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("secret"));
}

// A result or a preview shows its controls and format characters as their
// codes, as the review of workspace writes does: an override cannot make
// "safe txt.exe" look like "safe exe.txt". Line feeds, tabs and letters of
// any script stay as they are.
TEST(PluginNativePanelViewTest, ControlAndFormatCharactersShowAsTheirCodes) {
  PluginNativePanel::Model model(QStringLiteral("Plugin"), PluginScope::document, false, Mode::text, std::nullopt,
                                 std::nullopt);
  PluginNativePanelView view(model, nullptr);
  // Text and preview contents both name their box "output", so one lookup serves both halves of
  // the loop.
  const auto shown = [&] { return view.block()->findChild<PluginPlainText*>(QStringLiteral("output"))->text(); };
  const struct {
    QString text, shown;
  } cases[] = {
      {QStringLiteral("safe \u202Etxt.exe\u202C"), QStringLiteral("safe \\u{202E}txt.exe\\u{202C}")},
      {QStringLiteral("a\u200Bb\u2028c\u0007d\u0085"), QStringLiteral("a\\u{200B}b\\u{2028}c\\u{0007}d\\u{0085}")},
      {QStringLiteral("line\n\tindented \u05E9\u05DC\u05D5\u05DD 😀\r"),
       QStringLiteral("line\n\tindented \u05E9\u05DC\u05D5\u05DD 😀\\u{000D}")},
  };
  for (const auto& c : cases) {
    model.setContent({Content::text, c.text});
    EXPECT_EQ(shown(), c.shown);
    // The same text goes through the preview as well, since both contents must escape it alike.
    model.setContent({Content::preview, Content::Preview{c.text, false}});
    EXPECT_EQ(shown(), c.shown);
  }
}

}  // namespace
}  // namespace nv
