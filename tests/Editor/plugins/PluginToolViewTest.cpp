// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginTextRules.h"
#include "Editor/plugins/PluginToolView.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::decodeFailure;
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using View = PluginToolView;
// Pins down which plugin texts and tool views are accepted, mostly with pairs of values just
// inside and just outside a limit. Small builders make the sections, View::make applies the rules
// to them, and strictDecode reads the same views from JSON, where faults of form are reported with
// a path into the document. A view that decodes but breaks a rule ends with the one failure built
// here, which has no path.
PluginFailure invalidToolView() { return {plugincode::invalidView, "", "Invalid plugin tool view."}; }

View::Section text(const QString& text) { return View::Text{text}; }
View::Section action(const QString& id, const QString& label = "Run") { return View::Action{id, label}; }
// Headers are H0, H1 and so on, and each row repeats the same cell. For example, table(2, 3) has
// the headers H0 and H1 and three rows of "c", "c"; zero rows or columns give empty lists, which
// the limit cases use.
View::Section table(int columns, int rows, const QString& cell = "c") {
  View::Table table;
  for (int i = 0; i < columns; ++i) table.columns.append(QString("H%1").arg(i));
  for (int i = 0; i < rows; ++i) table.rows.push_back(QStringList(columns, cell));
  return table;
}

// Returns noFailure() when the view is accepted. The placement is left out, so only title and
// sections can cause a failure.
PluginFailure viewFailure(const QString& title, std::vector<View::Section> sections) {
  return failureOf([&] { View::make(title, std::nullopt, std::move(sections)); });
}

}  // namespace

TEST(AcceptableText, LimitsLineBreaksBlanksAndHiddenCharacters) {
  const struct {
    const char* name;
    QString text;
    // Lets tabs through as well as LF and CR: "a\tb" is refused without it, and "a\tb\r\nc" is
    // accepted with it. Other control characters are refused even when it is set.
    bool lineBreaks;
    // Whether an empty text is acceptable. When it is not, a text of spaces only is refused too,
    // and that includes no-break and ideographic spaces.
    bool blank;
    bool accepted;
  } cases[] = {
      {"plain", "Hello", false, false, true},
      {"empty, blank refused", "", false, false, false},
      {"empty, blank allowed", "", false, true, true},
      {"spaces and a line feed, blank refused", " \n ", true, false, false},
      {"no-break spaces only", QString::fromUtf16(u"\u00a0\u3000"), false, false, false},
      {"tab without line breaks", "a\tb", false, true, false},
      {"tab, LF and CR with line breaks", "a\tb\r\nc", true, false, true},
      {"NUL", QString("a") + QChar(0) + "b", true, false, false},
      {"escape", "a\x1b[31mb", true, false, false},
      {"DEL", "a\x7f", true, false, false},
      {"C1 control NEL", QString::fromUtf16(u"a\u0085b"), true, false, false},
      {"C1 control CSI", QString::fromUtf16(u"a\u009bb"), true, false, false},
      {"right-to-left override", QString::fromUtf16(u"abc\u202Etxt.exe"), false, false, false},
      {"left-to-right embedding", QString::fromUtf16(u"\u202Aa"), false, false, false},
      {"first strong isolate", QString::fromUtf16(u"a\u2068b\u2069"), false, false, false},
      {"zero-width joiner in an emoji sequence", QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB"), false, false, true},
      {"soft hyphen", QString::fromUtf16(u"co\u00ADop"), false, false, true},
      {"right-to-left mark", QString::fromUtf16(u"a\u200Fb"), false, false, true},
  };
  // The texts are all far shorter than 120 bytes, so the result depends on the characters and the
  // two flags alone.
  for (const auto& c : cases) EXPECT_EQ(isAcceptableText(c.text, 120, c.lineBreaks, c.blank), c.accepted) << c.name;
  // The limit counts UTF-8 bytes.
  EXPECT_TRUE(isAcceptableText(QString(40, QChar(0x20AC)), 120, false, false));
  // The euro sign takes three bytes in UTF-8, so 40 of them fill the 120 bytes exactly. One more
  // letter makes 121 bytes in only 41 characters.
  EXPECT_FALSE(isAcceptableText(QString(40, QChar(0x20AC)) + "a", 120, false, false));
}

TEST(PluginToolView, Rules) {
  std::vector<View::Section> sixteen(16, text("t"));
  std::vector<View::Section> seventeen(17, text("t"));
  // The last character takes two bytes, so this is 118 + 2 = 120 bytes in 119 characters. With "a"
  // added it has 121 bytes but only 120 characters, which a limit on characters would let pass.
  const QString title120 = QString(118, u'a') + QChar(0xE9);
  const struct {
    const char* name;
    QString title;
    std::vector<View::Section> sections;
    bool valid;
  } cases[] = {
      {"one text section", "T", {text("t")}, true},
      {"no sections", "T", {}, false},
      {"16 sections", "T", sixteen, true},
      {"17 sections", "T", seventeen, false},
      {"title of 120 bytes", title120, {text("t")}, true},
      {"title of 121 bytes", title120 + "a", {text("t")}, false},
      {"title with a line feed", "T\nU", {text("t")}, false},
      {"blank title", " ", {text("t")}, false},
      {"text with line feeds and tabs", "T", {text("a\n\tb\n")}, true},
      {"text of 16384 bytes", "T", {text(QString(16384, u'a'))}, true},
      {"text of 16385 bytes", "T", {text(QString(16385, u'a'))}, false},
      {"8 columns, no rows", "T", {table(8, 0)}, true},
      {"9 columns", "T", {table(9, 1)}, false},
      {"no columns", "T", {table(0, 0)}, false},
      {"64 rows", "T", {table(2, 64)}, true},
      {"65 rows", "T", {table(2, 65)}, false},
      {"empty cells", "T", {table(2, 2, "")}, true},
      {"a cell of 512 bytes", "T", {table(1, 1, QString(512, u'a'))}, true},
      {"a cell of 513 bytes", "T", {table(1, 1, QString(513, u'a'))}, false},
      {"a cell with a tab", "T", {table(2, 1, "a\tb")}, false},
      {"a row one cell short", "T", {View::Table{{"A", "B"}, {{"a"}}}}, false},
      {"a blank header", "T", {View::Table{{"A", ""}, {}}}, false},
      {"two actions", "T", {action("run"), action("run-2")}, true},
      {"a repeated action id", "T", {action("run"), text("x"), action("run")}, false},
      {"an action id with an underscore", "T", {action("run_now")}, false},
      {"an action label with a line feed", "T", {action("run", "Run\nnow")}, false},
  };
  // Looks only at whether the view is accepted, so a row can be refused for a reason other than
  // the one its name gives. Keep everything else in a row valid.
  for (const auto& c : cases) EXPECT_EQ(viewFailure(c.title, c.sections) == noFailure(), c.valid) << c.name;
  // The loop does not look at the failure itself, so its code, empty path and message are checked
  // once here.
  EXPECT_EQ(viewFailure("T", {}), invalidToolView());
}

TEST(PluginToolView, DecodesStrictlyAndWritesBack) {
  // The members stand in the order in which toJSON() writes them, without spaces, so the output
  // can be compared byte for byte. In the raw string \n is a JSON escape of two characters;
  // decoded it is the line feed used in the built view.
  const QByteArray json = R"({"title":"Report","placement":"sidebar","sections":[)"
                          R"({"kind":"text","text":"Two\nlines"},)"
                          R"({"kind":"table","columns":["A","B"],"rows":[["1",""],["2","x"]]},)"
                          R"({"kind":"action","id":"refresh","label":"Refresh"}]})";
  const View view = strictDecode<View>(json, 1 << 20);
  const View built =
      View::make("Report", View::Placement::sidebar,
                 {text("Two\nlines"), View::Table{{"A", "B"}, {{"1", ""}, {"2", "x"}}}, action("refresh", "Refresh")});
  EXPECT_EQ(view, built);
  EXPECT_EQ(writeJSON(built.toJSON()), json);
  // Sections come before the title and there is no placement. Writing back puts the title first
  // and leaves placement out; it must not become null, which the first row below shows is refused.
  const View unplaced = strictDecode<View>(R"({"sections":[{"kind":"text","text":"t"}],"title":"T"})", 1024);
  EXPECT_EQ(unplaced.placement(), std::nullopt);
  EXPECT_EQ(writeJSON(unplaced.toJSON()), R"({"title":"T","sections":[{"kind":"text","text":"t"}]})");

  const struct {
    const char* name;
    QByteArray json;
    // The path leads to the faulty value with indexes from zero: /sections/0/rows/0/0 is the first
    // cell of the first row in the first section.
    PluginFailure expected;
  } cases[] = {
      {"null placement",
       R"({"title":"T","placement":null,"sections":[{"kind":"text","text":"t"}]})",
       {plugincode::invalidJson, "/placement"}},
      {"unknown placement",
       R"({"title":"T","placement":"popover","sections":[{"kind":"text","text":"t"}]})",
       {plugincode::invalidJson, "/placement"}},
      {"unknown section kind",
       R"({"title":"T","sections":[{"kind":"chart"}]})",
       {plugincode::invalidJson, "/sections/0/kind"}},
      {"text section with an id",
       R"({"title":"T","sections":[{"kind":"text","text":"t","id":"a"}]})",
       {plugincode::invalidFields, "/sections/0"}},
      {"a number cell",
       R"({"title":"T","sections":[{"kind":"table","columns":["A"],"rows":[[1]]}]})",
       {plugincode::invalidJson, "/sections/0/rows/0/0"}},
      {"missing title", R"({"sections":[]})", {plugincode::invalidFields, ""}},
      {"rules after decoding", R"({"title":"T","sections":[]})", invalidToolView()},
  };
  // "missing title" also has no sections, yet the missing member is what is reported. The rules on
  // content apply only once decoding has succeeded, as in the last row.
  for (const auto& c : cases) EXPECT_EQ(decodeFailure<View>(c.json), c.expected) << c.name;
}

}  // namespace nv
