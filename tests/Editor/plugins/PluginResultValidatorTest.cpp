// SPDX-License-Identifier: GPL-3.0-or-later
// Results against the snapshots they answer: every kind's rules, the edit
// rules, text results as edits, the review threshold, authorisation and the
// stale-text guard; and one whole run from a captured workspace.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using EventKind = PluginHostEvent::Kind;
using Permission = PluginManifest::Permission;

// Builds the smallest snapshot the tests need for each API: version 1 has just the text, later
// ones add parameters, version 3 a workspace and version 4 the earlier responses. The ids matter
// to the cases: "r1" is already used, so a new request may not take it, and "img" is the one asset
// an attachment write can refer to.
PluginSnapshot snapshot(int api, QString text) {
  PluginSnapshot s;
  s.api = api;
  s.text = std::move(text);
  if (api >= 2) s.params = PluginParameters{};
  if (api == 3)
    s.workspace = PluginWorkspaceSnapshot{"a.md", {{"a.md", PluginWorkspaceSnapshot::File::Kind::document}}, {}};
  if (api == 4) {
    s.responses = std::vector{PluginHostResponse::make("r1", PluginHostResponse::Kind::text, "x"),
                              PluginHostResponse::make("img", PluginHostResponse::Kind::asset, "image/png")};
  }
  return s;
}

// The empty second value is the path of the failure, which differs just for errors that point into
// the JSON, such as "/kind".
PluginFailure fails(QLatin1StringView code, QString message = {}) { return {QString(code), "", std::move(message)}; }

// Without a path the writes go to n0.md, n1.md and so on, so they are distinct; with one they
// share it, which makes duplicates. This separates the limit on the number of writes from the rule
// against repeated paths.
QByteArray writesJSON(int count, const char* path = nullptr) {
  QByteArray json = R"({"kind":"workspaceWrites","writes":[)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ",";
    json += R"({"path":")" + (path ? QByteArray(path) : "n" + QByteArray::number(i) + ".md") +
            R"(","kind":"document","text":"x"})";
  }
  return json + "]}";
}

// The validator's exception is left to the caller, so the same helper serves the accepted edits
// and, inside failureOf, the refused ones.
QString editsText(const std::vector<PluginEdit>& edits, const QString& text) {
  return PluginResultValidator::validate(PluginResult::Edits{edits}, snapshot(2, text)).expectedText;
}

}  // namespace

TEST(PluginResultValidator, ResultDocuments) {
  const PluginSnapshot api4 = snapshot(4, "hello");
  // A null expected text marks a case that is refused. Results that do not edit the document, such
  // as requests, writes, views and author errors, still have one: the unchanged "hello".
  const struct {
    QByteArray json;
    int api;
    PluginFailure failure;
    const char* expected = nullptr;  // the expected text when accepted
  } cases[] = {
      {R"({"kind":"noop"})", 4, noFailure(), "hello"},
      {R"({"kind":"text","text":"bye"})", 4, noFailure(), "bye"},
      {R"({"kind":"text","text":"bye"})", 1,
       fails(plugincode::incompatibleApi, "Text results require API 2 or later.")},
      {R"({"kind":"edits","edits":[{"start":0,"end":1,"text":"J"},{"start":5,"end":5,"text":"!"}]})", 4, noFailure(),
       "Jello!"},
      {R"({"kind":"edits","edits":[]})", 4, fails(plugincode::invalidResult, "Use noop or between 1 and 256 edits.")},
      {R"({"kind":"edits","edits":[{"start":0,"end":9,"text":""}]})", 4, fails(plugincode::invalidRange)},
      {R"({"kind":"error","code":"unsupported-input","message":"No\ttables\u200d here."})", 4, noFailure(), "hello"},
      {R"({"kind":"error","code":"timeout","message":"Slow."})", 4,
       fails(plugincode::invalidResult, "Unknown author error code.")},
      {R"({"kind":"request","request":{"id":"q1","kind":"document.read","path":"a.md"}})", 4, noFailure(), "hello"},
      {R"({"kind":"request","request":{"id":"r1","kind":"document.read","path":"a.md"}})", 4,
       fails(plugincode::invalidRequest, "Host requests require API 4 and a fresh request id.")},
      {R"({"kind":"request","request":{"id":"q1","kind":"document.read","path":"a.md"}})", 3,
       fails(plugincode::invalidRequest)},
      {writesJSON(16), 4, noFailure(), "hello"},
      {writesJSON(17), 4,
       fails(plugincode::invalidWorkspaceWrites, "Use API 4 and one to sixteen distinct workspace paths.")},
      {writesJSON(2, "same.md"), 4, fails(plugincode::invalidWorkspaceWrites)},
      {R"({"kind":"workspaceWrites","writes":[{"path":"a.png","kind":"attachment","response":"img"}]})", 4, noFailure(),
       "hello"},
      {R"({"kind":"workspaceWrites","writes":[{"path":"a.png","kind":"attachment","response":"r1"}]})", 4,
       fails(plugincode::invalidWorkspaceWrites, "Attachment writes must reference an asset from this run.")},
      {R"({"kind":"view","view":{"title":"T","sections":[{"kind":"text","text":"x"}]}})", 4, noFailure(), "hello"},
      {R"({"kind":"view","view":{"title":"T","sections":[{"kind":"text","text":"x"}]}})", 3,
       fails(plugincode::incompatibleApi, "Tool views require API 4.")},
      {R"({"kind":"view","view":{"title":"T","sections":[]}})", 4, fails(plugincode::invalidView)},
      {R"({"kind":"delete"})", 4, fails(plugincode::invalidResult, "Unknown result kind.")},
      {R"({"kind":"noop","text":""})", 4, fails(plugincode::invalidFields)},
      {R"({"text":""})", 4, {QString(plugincode::invalidJson), "/kind"}},
  };
  for (const auto& c : cases) {
    // The api column chooses the snapshot, so the same document can be accepted under version 4
    // and refused under an older one, as the text, request and view cases show.
    const PluginSnapshot s = c.api == 4 ? api4 : snapshot(c.api, "hello");
    EXPECT_EQ(failureOf([&] { PluginResultValidator::validate(c.json, s); }), c.failure) << c.json.constData();
    if (c.expected) {
      // failureOf gives back just the failure, so an accepted document is validated a second time
      // to look at its result.
      const ValidatedPluginResult validated = PluginResultValidator::validate(c.json, s);
      EXPECT_EQ(validated.expectedText, QString::fromUtf8(c.expected)) << c.json.constData();
      EXPECT_EQ(validated.original, "hello");
    }
  }
  // The author's message loses its control and format characters.
  const auto error = PluginResultValidator::validate(
      QByteArray(R"({"kind":"error","code":"unsupported-input","message":"No\ttables\u200d here."})"), api4);
  // The tab is removed, not replaced by a space, which is why "No" and "tables" run together. The
  // zero-width joiner goes as well.
  EXPECT_EQ(error.result.as<PluginResult::Error>()->message, "Notables here.");
}

TEST(PluginResultValidator, AuthorMessageLimit) {
  const PluginSnapshot s = snapshot(1, "x");
  const auto validate = [&](qsizetype scalars) {
    QString message;
    // This character takes two UTF-16 units, so 256 of them make a string of length 512. That it
    // is accepted shows that the limit counts Unicode scalars and not units.
    for (qsizetype i = 0; i < scalars; ++i) message += QString::fromUtf16(u"\U0001F600");
    return failureOf([&] { PluginResultValidator::validate(PluginResult::Error{"unsupported-input", message}, s); });
  };
  EXPECT_EQ(validate(256), noFailure());
  EXPECT_EQ(validate(257), fails(plugincode::invalidText, "Display text exceeds its character limit."));
}

// The size cases sit on both sides of the UTF-16 check. The first gives 1000 + 1048000 = 1049000
// units, over 1048576 already. The second has 530000 units, which fits, but é takes two bytes in
// UTF-8, so the built text needs 1060000.
TEST(PluginResultValidator, EditRules) {
  const QString order(plugincode::invalidResult);
  const QString range(plugincode::invalidRange);
  // An edit may start where the one before it ends, as {0, 2} and {2, 3} do. Two insertions at one
  // place are refused all the same, since their order would be ambiguous.
  const struct {
    const char* name;
    // Offsets count UTF-16 units. In "ab" with an emoji, 3 falls between the two surrogates, and
    // in "a\r\nb", 2 falls between CR and LF, so both are refused. After a CR that ends the text,
    // 2 is a valid end because no LF follows.
    QString text;
    std::vector<PluginEdit> edits;
    PluginFailure failure;
  } cases[] = {
      {"adjacent", "abcdef", {{0, 2, "X"}, {2, 3, "Y"}}, noFailure()},
      {"overlapping", "abcdef", {{0, 2, "X"}, {1, 3, "Y"}}, {order, ""}},
      {"two insertions at one place", "abcdef", {{2, 2, "X"}, {2, 2, "Y"}}, {order, ""}},
      {"out of order", "abcdef", {{3, 4, "X"}, {0, 1, "Y"}}, {order, ""}},
      {"between CR and LF", "a\r\nb", {{0, 2, ""}}, {range, ""}},
      {"inside an emoji", QString::fromUtf16(u"ab\U0001F600"), {{3, 4, ""}}, {range, ""}},
      {"all of a text ending in CR", "a\r", {{0, 2, "b"}}, noFailure()},
      {"a negative start", "abc", {{-1, 1, ""}}, {range, ""}},
      {"a final text over 1 MiB",
       QString(1000, u'a'),
       {{0, 0, QString(1048000, u'a')}},
       fails(plugincode::outputLimit, "Final text exceeds 1 MiB.")},
      // Within the UTF-16 length, over in UTF-8 once built.
      {"a final text over 1 MiB of UTF-8",
       QString(500000, u'é'),
       {{0, 0, QString(30000, u'é')}},
       fails(plugincode::outputLimit, "Final text exceeds 1 MiB.")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf([&] { editsText(c.edits, c.text); }), c.failure) << c.name;
  }
  // Both ranges refer to the original text, not to the text after the first edit: X replaces "ab",
  // Y replaces "c", and "def" is left.
  EXPECT_EQ(editsText({{0, 2, "X"}, {2, 3, "Y"}}, "abcdef"), "XYdef");

  std::vector<PluginEdit> insertions;
  // The insertions go to 0 through 255, one character each, so 300 + 256 = 556. The next one at
  // 256 is in order and within the text; it fails because it is the 257th.
  for (int i = 0; i < 256; ++i) insertions.push_back({i, i, "-"});
  EXPECT_EQ(editsText(insertions, QString(300, u'a')).size(), 556);
  insertions.push_back({256, 256, "-"});
  EXPECT_EQ(failureOf([&] { editsText(insertions, QString(300, u'a')); }), fails(plugincode::invalidResult));

  // Rewriting the text to itself is nothing to do.
  const ValidatedPluginResult same =
      PluginResultValidator::validate(PluginResult::Edits{{{1, 2, "b"}}}, snapshot(2, "abc"));
  EXPECT_TRUE(same.isNoop());
  EXPECT_EQ(same.expectedText, "abc");
}

TEST(PluginResultValidator, TextAsEdits) {
  PluginSnapshot s = snapshot(2, "hello");
  // The selection shows what each action covers: replace takes the whole text, 0 to 5, and insert
  // goes to the end of the selection, 3, without removing what is selected. Where nothing would
  // change, the list of edits is empty.
  s.selection = {1, 3};
  using A = PluginTextAction;
  EXPECT_TRUE(PluginResultValidator::edits("hello", A::replace, s).empty());
  EXPECT_EQ(PluginResultValidator::edits("bye", A::replace, s), (std::vector<PluginEdit>{{0, 5, "bye"}}));
  EXPECT_TRUE(PluginResultValidator::edits("", A::insert, s).empty());
  EXPECT_EQ(PluginResultValidator::edits("!", A::insert, s), (std::vector<PluginEdit>{{3, 3, "!"}}));
  EXPECT_EQ(failureOf([&] { PluginResultValidator::edits("bye", A::replace, snapshot(1, "hello")); }),
            fails(plugincode::incompatibleApi));
}

TEST(PluginResultValidator, PreviewThreshold) {
  // The line breaks are counted within the units, so the text has exactly the given length; breaks
  // must not exceed units. The edit replaces nothing, which leaves the inserted text alone to be
  // measured.
  const auto preview = [](qsizetype units, int breaks, PluginScope scope = PluginScope::selection) {
    QString text = QString(breaks, u'\n') + QString(units - breaks, u'a');
    return PluginEdit::requiresV1Preview({{0, 0, text}}, scope);
  };
  // Both limits are inclusive: 2048 units with 40 breaks need no preview, and one more of either
  // does. For the document scope, even 10 units without a break do.
  EXPECT_FALSE(preview(2048, 40));
  EXPECT_TRUE(preview(2049, 40));
  EXPECT_TRUE(preview(2048, 41));
  EXPECT_TRUE(preview(10, 0, PluginScope::document));
  // Replaced units count too; a CR LF is one break, U+2028 another.
  EXPECT_TRUE(PluginEdit::requiresV1Preview({{0, 2000, "a"}, {2000, 2048, ""}}, PluginScope::selection));
  // Forty CR LF pairs are 80 units but 40 breaks, which is still within the limit. The added
  // U+2028 in the next check is the 41st.
  EXPECT_FALSE(PluginEdit::requiresV1Preview({{0, 0, QString("\r\n").repeated(40)}}, PluginScope::selection));
  EXPECT_TRUE(
      PluginEdit::requiresV1Preview({{0, 0, QString("\r\n").repeated(40) + QChar(0x2028)}}, PluginScope::selection));
}

TEST(PluginResultValidator, Authorize) {
  // This manifest may read and write the document, use the network and show views, but has no
  // permission for attachments. The denied attachment cases depend on that gap.
  const PluginManifest manifest = PluginManifest::make({
      .id = "com.example.tools",
      .version = "1.0.0",
      .name = "Tools",
      .ui = PluginForm::make({}),
      .permissions = std::vector{Permission::documentRead, Permission::documentWrite, Permission::network,
                                 Permission::automation, Permission::view},
      .api = 4,
      .networkHosts = QStringList{"api.example.com"},
      .triggers = std::vector{EventKind::timer},
  });
  // Automation is the one permission here, and there are no hosts. The cases use it to show what a
  // timer or a fenced block may return without any further grant.
  const PluginManifest bare = PluginManifest::make({
      .id = "com.example.bare",
      .version = "1.0.0",
      .name = "Bare",
      .ui = PluginForm::make({}),
      .permissions = std::vector{Permission::automation},
      .api = 4,
      .triggers = std::vector{EventKind::timer},
  });
  const PluginSnapshot s = snapshot(4, "hello");
  // The id "q1" differs from the ids of the responses in the version 4 snapshot. The cases vary
  // just the host, or the manifest and event they are paired with.
  const auto network = [](const char* url) {
    return PluginResult::Request{PluginHostRequest::make("q1", PluginHostRequest::Network{url, "GET", {}, {}})};
  };
  const auto attachment =
      PluginResult::Request{PluginHostRequest::make("q1", PluginHostRequest::ReadAttachment{"a.png"})};
  // These are named variables because the table below holds references to them. They have to
  // outlive it, as do the two manifests.
  const std::optional<PluginHostEvent> none;
  const std::optional<PluginHostEvent> timer = PluginHostEvent::make(EventKind::timer);
  const std::optional<PluginHostEvent> action = PluginHostEvent::make(EventKind::viewAction, "go");
  const std::optional<PluginHostEvent> block = PluginHostEvent::make(EventKind::renderBlock, "norvel-chart");
  const PluginFailure denied =
      fails(plugincode::permissionDenied, "The plugin result exceeds its granted permissions.");
  // Fenced blocks have their own message under the same code. It applies even to edits from the
  // manifest that may write the document, so a permission does not widen what a block can return.
  const PluginFailure blockDenied =
      fails(plugincode::permissionDenied, "Fenced block rendering accepts only a bounded text result.");
  const PluginResult edits = PluginResult::Edits{{{0, 1, "J"}}};
  const PluginResult writes = PluginResult::WorkspaceWrites{
      {PluginWorkspaceWrite::make("b.png", PluginWorkspaceWrite::AttachmentResult{"img"})}};
  // Read the cases in pairs. The same edits pass from the menu or a view action and are denied
  // from a timer, although the manifest grants both writing and automation. A host that is not
  // listed gives networkHost, while a manifest without the network permission gives
  // permissionDenied. For blocks, 4096 characters pass and 4097 do not.
  const struct {
    const char* name;
    const PluginManifest& manifest;
    PluginResult result;
    const std::optional<PluginHostEvent>& event;
    PluginFailure failure;
  } cases[] = {
      {"edits from the menu", manifest, edits, none, noFailure()},
      {"edits from a view action", manifest, edits, action, noFailure()},
      {"edits from a timer", manifest, edits, timer, denied},
      {"text from a timer", bare, PluginResult::Text{"x"}, timer, noFailure()},
      {"a document read", manifest,
       PluginResult::Request{PluginHostRequest::make("q1", PluginHostRequest::ReadDocument{"a.md"})}, none,
       noFailure()},
      {"an attachment read without permission", manifest, attachment, none, denied},
      {"a network request", manifest, network("https://api.example.com/x"), none, noFailure()},
      {"a network request from a timer", manifest, network("https://api.example.com/x"), timer, denied},
      {"a network request to another host", manifest, network("https://other.example.com/x"), none,
       fails(plugincode::networkHost)},
      {"a network request without hosts", bare, network("https://api.example.com/x"), none, denied},
      {"an attachment write without permission", manifest, writes, none, denied},
      {"a view from the menu", manifest,
       PluginResult::View{PluginToolView::make("T", std::nullopt, {PluginToolView::Text{"x"}})}, none, noFailure()},
      {"a bounded block text", bare, PluginResult::Text{QString(4096, u'a')}, block, noFailure()},
      {"a block text over 4 KiB", bare, PluginResult::Text{QString(4097, u'a')}, block, blockDenied},
      {"edits for a block", manifest, edits, block, blockDenied},
      {"noop for a block", bare, PluginResult::Noop{}, block, noFailure()},
  };
  for (const auto& c : cases) {
    // The result is put together by hand and skips the validator, so a failure can come just from
    // authorize.
    const ValidatedPluginResult validated{c.result, s.text, s.text};
    EXPECT_EQ(failureOf([&] { c.manifest.authorize(validated, c.event); }), c.failure) << c.name;
  }
}

TEST(PluginResultValidator, ApplyOnlyToTheTextThatWasSeen) {
  const ValidatedPluginResult validated =
      PluginResultValidator::validate(PluginResult::Edits{{{0, 1, "J"}}}, snapshot(2, QString::fromUtf16(u"héllo")));
  // The edit covers just the "h", yet apply compares the whole text it is given with the one that
  // was validated before it changes anything.
  EXPECT_EQ(validated.apply(QString::fromUtf16(u"héllo")), QString::fromUtf16(u"Jéllo"));
  const PluginFailure stale = fails(plugincode::stale, "Input changed after result validation.");
  // A change outside the edited range is enough to be refused: here é has become a plain e, while
  // the replaced "h" is the same.
  EXPECT_EQ(failureOf([&] { validated.apply(QString::fromUtf16(u"hello")); }), stale);
  // The same text in another normalisation form is another text.
  EXPECT_EQ(failureOf([&] { validated.apply(QString::fromUtf16(u"he\u0301llo")); }), stale);
}

TEST(PluginResultValidator, AWholeRunFromACapturedWorkspace) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // Resolving symbolic links first gives the workspace and the document one common prefix, even
  // where the temporary folder is reached through a link.
  const QString root = QDir(temp.path()).canonicalPath();
  for (const char* name : {"today.md", "tasks.md"}) {
    QFile file(root + u'/' + QString::fromLatin1(name));
    // Opening for writing creates the file, and the destructor closes it. The files stay empty,
    // since the snapshot takes its text from a string below.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // No API version is given. The next assertion checks that make settles on 3 for this manifest,
  // the version the snapshot is then given.
  const PluginManifest manifest = PluginManifest::make({
      .id = "com.example.links",
      .version = "1.0.0",
      .name = "Links",
      .ui = PluginForm::make({{PluginFormField::Text{"prefix", "Prefix", "- ", 8}}}),
      .permissions = std::vector{Permission::workspaceRead},
  });
  ASSERT_EQ(manifest.api(), 3);

  // The lines start at 0, 4 and 8, and "three" ends at 13; the selection and the edits below use
  // these offsets. The link names the second file created above and is passed to capture as well.
  const QString text = "one\ntwo\nthree [t](tasks.md)";
  PluginSnapshot s;
  s.api = 3;
  s.text = text;
  s.selection = {4, 7};
  // The form's defaults stand in for a user's input, so the prefix is "- ", the same text the
  // edits below insert.
  s.params = manifest.ui()->defaults();
  s.workspace = PluginWorkspaceSnapshot::capture(QUrl::fromLocalFile(root), QUrl::fromLocalFile(root + "/today.md"),
                                                 {{"tasks.md", PluginWorkspaceSnapshot::Link::Kind::markdown}});
  EXPECT_EQ(failureOf([&] { manifest.validate(s); }), noFailure());
  const QByteArray json = writeJSON(s.toJSON());
  // Writing and strictly decoding the snapshot must give back an equal one, so a field lost on
  // either side would show here. The second argument is a size limit of 1 MiB.
  EXPECT_EQ(strictDecode<PluginSnapshot>(json, 1 << 20), s);

  // Like the offsets above, these count in the original text: the second insertion stays at 4
  // although the first has already added two characters. The last edit replaces "three" with "-
  // 3".
  const QByteArray result = R"({"kind":"edits","edits":[{"start":0,"end":0,"text":"- "},)"
                            R"({"start":4,"end":4,"text":"- "},{"start":8,"end":13,"text":"- 3"}]})";
  const ValidatedPluginResult validated = PluginResultValidator::validate(result, s);
  EXPECT_EQ(validated.expectedText, "- one\n- two\n- 3 [t](tasks.md)");
  EXPECT_FALSE(
      PluginEdit::requiresV1Preview(validated.result.as<PluginResult::Edits>()->edits, PluginScope::selection));
  // With no event, the edits are authorised although the manifest lists just workspaceRead.
  EXPECT_EQ(failureOf([&] { manifest.authorize(validated, std::nullopt); }), noFailure());
  EXPECT_EQ(validated.apply(text), validated.expectedText);
  QString changed = text;
  // The length stays the same and the edits would still fit, so it is the comparison of the text,
  // not a range check, that must refuse it.
  changed[0] = u'O';
  EXPECT_EQ(failureOf([&] { validated.apply(changed); }), fails(plugincode::stale));
}

}  // namespace nv
