// SPDX-License-Identifier: GPL-3.0-or-later
// The network request approval: the request text (address, headers sorted
// by the code points of their canonical names, the body with its note) and
// the view (destination from the method and host alone, the whole request in
// a box that refuses copies, buttons that send one event each).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "App/pluginpanels/PluginNetworkApprovalText.h"
#include "App/pluginpanels/PluginNetworkApprovalView.h"
#include "App/pluginpanels/PluginPlainText.h"
#include "App/pluginpanels/PluginPlainTextView.h"
#include "Editor/documents/ThemeFile.h"

namespace nv {
namespace {

using RequestApproval = PluginNetworkAccess::Approval;
using PanelEvent = PluginNativePanel::Event;

RequestApproval requestApproval(QMap<QString, QString> headers, std::optional<QString> body = std::nullopt,
                                qint64 bytes = 0, bool escaped = false) {
  return {QStringLiteral("api.example.com"),
          QStringLiteral("https://api.example.com/v1/items?q=1"),
          QStringLiteral("POST"),
          std::move(headers),
          std::move(body),
          bytes,
          escaped};
}

TEST(PluginNetworkApprovalTest, TheRequestTextShowsEverySectionWhole) {
  // The two line breaks end the address line and leave one blank line, so each expected text goes
  // on straight from its "Request Headers" heading.
  const QString url = QStringLiteral("https://api.example.com/v1/items?q=1\n\n");
  struct Case {
    const char* name;
    RequestApproval approval;
    QString text;
  };
  // One ASCII letter is one byte, so the length is also the count the heading must show. A body
  // cut or shortened anywhere would fail the comparison.
  const QString longBody(100000, u'x');
  const Case cases[] = {
      {"nothing", requestApproval({}), url + QStringLiteral("Request Headers\n\nNo request body")},
      {"upper case first",
       requestApproval({{QStringLiteral("accept"), QStringLiteral("a")},
                        {QStringLiteral("Content-Type"), QStringLiteral("text/plain")},
                        {QStringLiteral("Accept"), QStringLiteral("b")}}),
       url + QStringLiteral("Request Headers\nAccept: b\nContent-Type: text/plain\naccept: a\n\nNo request body")},
      // "e" with a combining acute is "é" (U+00E9) once composed, after "f";
      // U+1F600 is after U+FF21 by code point though its UTF-16 is smaller.
      {"canonical code points",
       requestApproval({{QStringLiteral("e\u0301x"), QStringLiteral("1")},
                        {QStringLiteral("fx"), QStringLiteral("2")},
                        {QString::fromUcs4(U"\U0001F600"), QStringLiteral("3")},
                        {QStringLiteral("\uFF21"), QStringLiteral("4")}}),
       url + QStringLiteral("Request Headers\nfx: 2\ne\u0301x: 1\n\uFF21: 4\n") + QString::fromUcs4(U"\U0001F600") +
           QStringLiteral(": 3\n\nNo request body")},
      {"body", requestApproval({}, QStringLiteral("{\"a\":\t1}\n"), 9),
       url + QStringLiteral("Request Headers\n\nRequest Body (9 bytes)\n{\"a\":\t1}\n")},
      {"escaped body", requestApproval({}, QStringLiteral("a\\u{000D}b"), 3, true),
       url + QStringLiteral("Request Headers\n\nRequest Body (3 bytes)\nControl characters are shown as Unicode "
                            "escapes.\na\\u{000D}b")},
      {"one byte", requestApproval({}, QStringLiteral("x"), 1),
       url + QStringLiteral("Request Headers\n\nRequest Body (1 byte)\nx")},
      {"long body", requestApproval({}, longBody, 100000),
       url + QStringLiteral("Request Headers\n\nRequest Body (100000 bytes)\n") + longBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole string is compared, so a stray blank line or a missing break between sections
    // fails as well.
    EXPECT_EQ(pluginNetworkRequestText(c.approval), c.text);
  }
}

TEST(PluginNetworkApprovalTest, APreparedRequestShowsACarriageReturnAsAnEscapeWithTheNote) {
  // The list holds the host of the addresses below, so both requests name a listed host.
  const QStringList hosts{QStringLiteral("api.example.com")};
  const QString escaped =
      pluginNetworkRequestText(PluginNetworkAccess::prepare(QStringLiteral("https://api.example.com/x"),
                                                            QStringLiteral("POST"), QStringLiteral("a\rb"), hosts, {})
                                   .approval());
  // Checking only the end ties the note to the body it stands above, whatever headers the prepared
  // request lists.
  EXPECT_TRUE(escaped.endsWith(QStringLiteral("\nControl characters are shown as Unicode escapes.\na\\u{000D}b")))
      << escaped.toStdString();
  // A tab and a line feed are shown as they are, so they bring neither escapes nor the note. The
  // count is 5: a, tab, b, line feed, c.
  const QString plain = pluginNetworkRequestText(
      PluginNetworkAccess::prepare(QStringLiteral("https://api.example.com/x"), QStringLiteral("POST"),
                                   QStringLiteral("a\tb\nc"), hosts, {})
          .approval());
  EXPECT_FALSE(plain.contains(QStringLiteral("Control characters"))) << plain.toStdString();
  EXPECT_TRUE(plain.endsWith(QStringLiteral("(5 bytes)\na\tb\nc"))) << plain.toStdString();
}

// Style and model are declared before the view because its constructor takes both, and members are
// built in the order of declaration. The action is set in the constructor's body, when the list of
// sent events, declared last, already exists.
struct ApprovalView {
  explicit ApprovalView(const RequestApproval& approval) : view(approval, style, model) {
    model.setAction([this](const PanelEvent& event) { sent.push_back(event.kind); });
    view.resize(600, 500);
    view.show();
    // Showing and resizing leave events in the queue; handling them here means the tests measure a
    // laid-out window.
    QApplication::processEvents();
  }
  // The result of the search is dereferenced at once, so the name must be that of a button in the
  // view.
  QPushButton& button(const char* name) const { return *view.findChild<QPushButton*>(QString::fromLatin1(name)); }

  WindowStyle style{ThemeFile(QStringLiteral("test"))};
  PluginNativePanel::Model model{QStringLiteral("Plugin"),      PluginScope::document, false,
                                 PluginNativePanel::Mode::text, std::nullopt,          std::nullopt};
  PluginNetworkApprovalView view;
  std::vector<PanelEvent::Kind> sent;
};

TEST(PluginNetworkApprovalTest, TheViewShowsTheDestinationAndTheWholeRequestAndAnswersWithItsButtons) {
  RequestApproval request = requestApproval({{QStringLiteral("Accept"), QStringLiteral("<img src=x>")}});
  // With an empty method the destination is still method, space, host, hence the leading space in
  // " api.example.com" below. The path and query of the address must not show up there.
  request.method.clear();
  ApprovalView shown(request);
  EXPECT_EQ(shown.view.findChild<QLabel*>(QStringLiteral("title"))->text(),
            QStringLiteral("Allow This Network Request?"));
  auto* destination = shown.view.findChild<QLabel*>(QStringLiteral("destination"));
  EXPECT_EQ(destination->text(), QStringLiteral(" api.example.com"));
  // Plain text format keeps Qt from reading markup out of a host or method.
  EXPECT_EQ(destination->textFormat(), Qt::PlainText);
  // The box must hold the same text as the function tested above, including the header value that
  // looks like an image tag.
  EXPECT_EQ(shown.view.request().text(), pluginNetworkRequestText(request));
  EXPECT_EQ(shown.view.request().height(), 300);

  shown.view.request().textView().selectAll();
  // The marker goes on the clipboard after the selection and right before the copy, so any other
  // text found afterwards can only come from that copy.
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  shown.view.request().textView().performAction(QStringLiteral("copy"), nullptr);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

  EXPECT_EQ(shown.button("apply").text(), QStringLiteral("Send Request"));
  shown.button("apply").click();
  shown.button("cancel").click();
  // Comparing the whole list also proves that neither click sent a second event.
  EXPECT_EQ(shown.sent, (std::vector{PanelEvent::Kind::apply, PanelEvent::Kind::cancel}));
  shown.view.activateWindow();
  // Focus and key handling depend on an active window, so the test stops here if the window
  // doesn't become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.view));
  // The two clicks above are dropped so that the next checks see key presses alone.
  shown.sent.clear();
  shown.button("apply").setFocus();
  // Return must not send the request even when the send button has the focus; a deliberate click
  // does.
  QTest::keyClick(&shown.button("apply"), Qt::Key_Return);
  EXPECT_TRUE(shown.sent.empty());
  // The key goes to the text box, not to a button, so Escape has to cancel from inside the request
  // text too, and exactly once.
  QTest::keyClick(&shown.view.request().textView(), Qt::Key_Escape);
  EXPECT_EQ(shown.sent, std::vector{PanelEvent::Kind::cancel});
}

}  // namespace
}  // namespace nv
