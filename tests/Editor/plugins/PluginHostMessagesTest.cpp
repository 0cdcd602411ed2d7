// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cmath>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/plugins/PluginHostRequest.h"
#include "Editor/plugins/PluginHostResponse.h"
#include "Editor/plugins/PluginMessageRules.h"
#include "Editor/plugins/PluginWorkspaceWrite.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::decodeFailure;
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using Request = PluginHostRequest;
using Response = PluginHostResponse;
using Event = PluginHostEvent;
using Write = PluginWorkspaceWrite;

// These four failures stand for a broken rule of the message type and have an empty path. A fault
// in the JSON shape is reported with invalidFields or invalidJson instead, so the tests can tell
// which stage refused the input.
const PluginFailure badRequest{plugincode::invalidRequest, "", "Invalid plugin host request."};
const PluginFailure badResponse{plugincode::invalidResponse, "", "Invalid plugin host response."};
const PluginFailure badEvent{plugincode::invalidEvent, "", "Invalid plugin event."};
const PluginFailure badWrite{plugincode::invalidWorkspaceWrites, "", "Invalid plugin workspace write."};
// Used for a missing or surplus member. The default empty path means the message's own root
// object.
PluginFailure invalidFieldsAt(const char* path = "") { return {plugincode::invalidFields, path}; }
PluginFailure badJsonAt(const char* path) { return {plugincode::invalidJson, path}; }

// Moves the operation out of the parameter, so the caller's copy is untouched. The built request
// is dropped.
PluginFailure requestFailure(const QString& id, Request::Operation operation) {
  return failureOf([&] { Request::make(id, std::move(operation)); });
}
// "r" is a valid id, so a failure must come from the operation.
PluginFailure requestFailure(Request::Operation operation) { return requestFailure("r", std::move(operation)); }

// The URL is fixed and valid, which leaves method, body and headers to the test. No body and an
// empty body are different inputs: a GET accepts the first and refuses the second.
Request::Network network(const QString& method, std::optional<QString> body = std::nullopt,
                         QMap<QString, QString> headers = {}) {
  return {"https://example.com/a", method, std::move(body), std::move(headers)};
}

// The id is fixed and valid, so the outcome depends on how kind, value and status fit together.
PluginFailure responseFailure(Response::Kind kind, const QString& value, std::optional<qint64> status = std::nullopt) {
  return failureOf([&] { Response::make("r", kind, value, status); });
}

}  // namespace

TEST(PluginMessageRules, MessageIdsAndPaths) {
  // Uses each accepted sort of character, with 1 + 21 + 21 + 10 + 11 = 64 of them, the longest
  // valid id. Unlike form field ids, message ids may contain hyphens and be longer than 32.
  const QString id64 = "a" + QString(21, u'z') + QString(21, u'9') + QString(10, u'_') + QString(11, u'-');
  ASSERT_EQ(id64.size(), 64);
  const struct {
    QString id;
    bool valid;
  } ids[] = {{"a", true},   {id64, true},  {id64 + "a", false}, {"Abc", false}, {"aBc", false}, {"1a", false},
             {"_a", false}, {"-a", false}, {"a\n", false},      {"", false},    {"a.b", false}, {"a b", false}};
  for (const auto& c : ids) {
    EXPECT_EQ(isMessageId(c.id), c.valid) << c.id.toStdString();
    // Repeats the check through a request with a valid path, so the test also fails if make stops
    // applying the id rule.
    EXPECT_EQ(requestFailure(c.id, Request::ReadDocument{"a.md"}), c.valid ? noFailure() : badRequest);
  }

  // Two pieces, a slash and one more letter make 2047 + 1 + 2047 + 1 = 4096 bytes, the longest
  // valid path.
  const QString piece = QString(2047, u'a');
  // Length is counted in UTF-8 bytes: 1365 three-byte characters and a letter give 4096, while
  // 1366 give 4098. A component may not be empty or begin with a dot, which covers ".", ".." and
  // hidden names at once. Dots at the end of a name, spaces, colons and backslashes pass.
  const struct {
    QString path;
    bool valid;
  } paths[] = {{"notes/a.md", true},
               {piece + "/" + piece + "b", true},  // 4096 bytes
               {piece + "/" + piece + "bc", false},
               {QString(1365, QChar(0x20AC)) + "a", true},  // 4096 bytes of three-byte characters
               {QString(1366, QChar(0x20AC)), false},
               {"", false},
               {"/a", false},
               {"a/", false},
               {"a//b", false},
               {".", false},
               {"a/./b", false},
               {"a/..", false},
               {".hidden/a", false},
               {"a/.b", false},
               {QString("a") + QChar(0) + "b", false},
               {"a b/c:d\\e", true},
               {"a../b.", true}};
  for (const auto& c : paths) {
    // The path is cut to 40 characters so that a failing 4096-byte case doesn't flood the output.
    EXPECT_EQ(isMessagePath(c.path), c.valid) << c.path.left(40).toStdString();
    EXPECT_EQ(requestFailure(Request::ReadAttachment{c.path}), c.valid ? noFailure() : badRequest);
  }
}

TEST(PluginMessageRules, CanonicalBase64) {
  // An empty optional means refused, while empty text is valid and decodes to no bytes. Canonical
  // means one spelling per byte string: "QQ==" and "QR==" share the first eight bits, 01000001,
  // but R leaves 0001 in the four unused bits, so it is refused.
  const struct {
    const char* text;
    std::optional<QByteArray> bytes;
  } cases[] = {
      {"", QByteArray()},
      {"QQ==", QByteArray("A")},
      {"QUI=", QByteArray("AB")},
      {"QUJD", QByteArray("ABC")},
      {"+/8=", QByteArray("\xfb\xff")},
      {"QQ", std::nullopt},  // the padding its length needs is missing
      {"QUI", std::nullopt},
      {"QR==", std::nullopt},  // stray bits in the last character
      {"QUJ=", std::nullopt},
      {"QQ== ", std::nullopt},
      {"Q Q==", std::nullopt},
      {"QUJD\n", std::nullopt},
      {"-_8=", std::nullopt},  // the URL alphabet
      {"QQ===", std::nullopt},
      {"=QQ=", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeCanonicalBase64(QString::fromLatin1(c.text)), c.bytes) << c.text;
  // Stands apart from the table because the table's text passes through Latin-1, which can't hold
  // this full-width equals sign. It must not be taken for padding.
  EXPECT_EQ(decodeCanonicalBase64(QString::fromUtf16(u"QQ\uFF1D=")), std::nullopt);
}

TEST(PluginHostRequest, OperationLimits) {
  // Three headers is the accepted maximum, and the copy adds one short header so that the count is
  // its single fault.
  const QMap<QString, QString> threeHeaders{{"Accept", "a"}, {"Content-Type", "b"}, {"X-A", "c"}};
  QMap<QString, QString> fourHeaders = threeHeaders;
  fourHeaders.insert("X-B", "d");
  // NaN needs its own row because it compares false with both bounds, so a test for "below 0 or
  // above 1" would let it through. Header size is the names plus the values: "A" with 8191 bytes
  // makes 8192 and passes, "AB" makes 8193 and fails. Crop origins may be 0, but width and height
  // start at 1.
  const struct {
    const char* name;
    Request::Operation operation;
    bool valid;
  } cases[] = {
      {"quality 0", Request::Compress{"a.png", 0.0}, true},
      {"quality 1", Request::Compress{"a.png", 1.0}, true},
      {"quality -0.01", Request::Compress{"a.png", -0.01}, false},
      {"quality 1.01", Request::Compress{"a.png", 1.01}, false},
      {"quality NaN", Request::Compress{"a.png", std::nan("")}, false},
      {"quality fine, path not", Request::Compress{"../a.png", 0.5}, false},
      {"crop at the limits", Request::Crop{"a.png", 0, 16384, 1, 16384}, true},
      {"crop x -1", Request::Crop{"a.png", -1, 0, 1, 1}, false},
      {"crop width 0", Request::Crop{"a.png", 0, 0, 0, 1}, false},
      {"crop height 16385", Request::Crop{"a.png", 0, 0, 1, 16385}, false},
      {"recognise text", Request::RecognizeText{"scan.jpg"}, true},
      {"POST without a body", network("POST"), true},
      {"POST with a body of 64 KiB", network("POST", QString(65536, u'a')), true},
      {"POST with a body of 65537 bytes", network("POST", QString(65536, u'a') + "b"), false},
      {"GET", network("GET"), true},
      {"GET with an empty body", network("GET", ""), false},
      {"lower-case get", network("get"), false},
      {"PUT", network("PUT"), false},
      {"three headers", network("GET", std::nullopt, threeHeaders), true},
      {"four headers", network("GET", std::nullopt, fourHeaders), false},
      {"headers of 8192 bytes", network("GET", std::nullopt, {{"A", QString(8191, u'v')}}), true},
      {"headers of 8193 bytes", network("GET", std::nullopt, {{"AB", QString(8191, u'v')}}), false},
      {"URL of 4096 bytes", Request::Network{QString(4096, u'u'), "GET", {}, {}}, true},
      {"URL of 4097 bytes", Request::Network{QString(4097, u'u'), "GET", {}, {}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(requestFailure(c.operation), c.valid ? noFailure() : badRequest) << c.name;
}

TEST(PluginHostRequest, Reading) {
  // The rows pin the order of checks. The kind comes first, since it decides which members are
  // allowed: "file.delete" gives the request failure although id is missing and "oops" is unknown.
  // The member set and types follow, and the id and operation rules run last.
  const struct {
    const char* name;
    QByteArray json;
    PluginFailure expected;
  } cases[] = {
      {"unknown kind before the members", R"({"kind":"file.delete","oops":1})", badRequest},
      {"kind missing", R"({"id":"a","path":"a.md"})", badJsonAt("/kind")},
      {"kind not a string", R"({"id":"a","kind":3})", badJsonAt("/kind")},
      {"read with a quality", R"({"id":"a","kind":"attachment.read","path":"a.png","quality":1})", invalidFieldsAt()},
      {"id missing", R"({"kind":"document.read","path":"a.md"})", invalidFieldsAt()},
      {"fractional crop", R"({"id":"a","kind":"attachment.crop","path":"a.png","x":0.5,"y":0,"width":1,"height":1})",
       badJsonAt("/x")},
      {"header not a string", R"({"id":"a","kind":"network.request","url":"u","method":"GET","headers":{"A":1}})",
       badJsonAt("/headers/A")},
      {"bad id after the members", R"({"id":"A","kind":"document.read","path":"a.md"})", badRequest},
      {"GET with a body", R"({"id":"a","kind":"network.request","url":"u","method":"GET","body":""})", badRequest},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure<Request>(c.json), c.expected) << c.name;
  // Without headers the map is empty, and an empty map is not written.
  const Request get = strictDecode<Request>(R"({"kind":"network.request","method":"GET","url":"u","id":"a"})", 1024);
  // std::get throws if the request holds another operation, so this line also confirms that the
  // kind chose Network.
  EXPECT_TRUE(std::get<Request::Network>(get.operation()).headers.isEmpty());
  // The input had another member order, so the output order comes from the writer. An absent body
  // is left out just as the empty headers are.
  EXPECT_EQ(writeJSON(get.toJSON()), R"({"id":"a","kind":"network.request","url":"u","method":"GET"})");
}

TEST(PluginHostResponse, Rules) {
  using Kind = Response::Kind;
  // A status from 100 to 599 is required for http and refused for text. The meaning of value
  // depends on the kind: an asset takes one of two exact, lower-case image types, base64 must be
  // canonical, and text is limited to 524288 bytes.
  const struct {
    const char* name;
    Kind kind;
    QString value;
    std::optional<qint64> status;
    bool valid;
  } cases[] = {
      {"http 100", Kind::http, "body", 100, true},
      {"http 599", Kind::http, "", 599, true},
      {"http 99", Kind::http, "", 99, false},
      {"http 600", Kind::http, "", 600, false},
      {"http without a status", Kind::http, "", std::nullopt, false},
      {"text with a status", Kind::text, "", 200, false},
      {"text of 524288 bytes", Kind::text, QString(524288, u'a'), std::nullopt, true},
      {"text of 524289 bytes", Kind::text, QString(524288, u'a') + "b", std::nullopt, false},
      {"asset image/png", Kind::asset, "image/png", std::nullopt, true},
      {"asset image/jpeg", Kind::asset, "image/jpeg", std::nullopt, true},
      {"asset image/gif", Kind::asset, "image/gif", std::nullopt, false},
      {"asset IMAGE/PNG", Kind::asset, "IMAGE/PNG", std::nullopt, false},
      {"base64 padded", Kind::base64, "QUI=", std::nullopt, true},
      {"base64 empty", Kind::base64, "", std::nullopt, true},
      {"base64 unpadded", Kind::base64, "QUI", std::nullopt, false},
      {"base64 stray bits", Kind::base64, "QUJ=", std::nullopt, false},
      {"base64 with a space", Kind::base64, "QU I=", std::nullopt, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(responseFailure(c.kind, c.value, c.status), c.valid ? noFailure() : badResponse) << c.name;
  // The value is valid text, so the id that starts with a digit is the one fault.
  EXPECT_EQ(failureOf([] { Response::make("1a", Kind::text, "x"); }), badResponse);
  // Pins the public constant to the number that the boundary rows above spell out.
  EXPECT_EQ(Response::valueBytes, 524288);
  EXPECT_EQ(fromRawValue<Kind>(u"http"), Kind::http);

  // In JSON a missing or surplus status is a fault of the member set, so it gives invalidFields.
  // The same mismatch passed straight to make gives the response failure.
  EXPECT_EQ(decodeFailure<Response>(R"({"id":"a","kind":"http","value":""})"), invalidFieldsAt());
  EXPECT_EQ(decodeFailure<Response>(R"({"id":"a","kind":"text","value":"","status":200})"), invalidFieldsAt());
  // An unknown kind is reported at "/kind" here and for events, whereas requests and workspace
  // writes answer with their own general failure.
  EXPECT_EQ(decodeFailure<Response>(R"({"id":"a","kind":"json","value":""})"), badJsonAt("/kind"));
  // All members are present and well typed, so decoding gets as far as the range rule, which
  // refuses 600.
  EXPECT_EQ(decodeFailure<Response>(R"({"id":"a","kind":"http","value":"","status":600})"), badResponse);
}

TEST(PluginHostEvent, KindsAndActions) {
  using Kind = Event::Kind;
  EXPECT_EQ(allCases<Kind>(), (std::array{Kind::documentOpen, Kind::documentChange, Kind::workspaceChange, Kind::timer,
                                          Kind::viewAction, Kind::renderBlock}));
  // Runs over all kinds, so a kind added later is expected to have no action until this condition
  // names it.
  for (const Kind kind : allCases<Kind>())
    EXPECT_EQ(Event::hasAction(kind), kind == Kind::viewAction || kind == Kind::renderBlock);
  EXPECT_EQ(rawValue(Kind::workspaceChange), QLatin1StringView("workspace.change"));

  EXPECT_EQ(strictDecode<Event>(R"({"kind":"timer"})", 1024), Event::make(Kind::timer));
  EXPECT_EQ(strictDecode<Event>(R"({"action":"norvel-chart","kind":"render.block"})", 1024),
            Event::make(Kind::renderBlock, "norvel-chart"));
  // The member set follows hasAction: a timer must not carry an action and a view action must.
  // Decoding reports both as invalidFields, while make reports them as an invalid event.
  EXPECT_EQ(decodeFailure<Event>(R"({"kind":"timer","action":"a"})"), invalidFieldsAt());
  EXPECT_EQ(decodeFailure<Event>(R"({"kind":"view.action"})"), invalidFieldsAt());
  // The action is present, so the member set is right, and the upper-case letter is what breaks
  // the event rule.
  EXPECT_EQ(decodeFailure<Event>(R"({"kind":"view.action","action":"Refresh"})"), badEvent);
  EXPECT_EQ(decodeFailure<Event>(R"({"kind":"document.save"})"), badJsonAt("/kind"));
  EXPECT_EQ(failureOf([] { Event::make(Kind::timer, "a"); }), badEvent);
  EXPECT_EQ(failureOf([] { Event::make(Kind::viewAction); }), badEvent);
}

TEST(PluginWorkspaceWrite, Rules) {
  // 384 KiB is the largest attachment. Its Base64 form takes 393216 / 3 × 4 = 524288 characters,
  // the same number as the limit for document text.
  const QByteArray full(393216, 'x');
  // Documents are measured as text and attachments as decoded bytes. An attachment result holds an
  // id instead of data, so "crop-1" passes and "Crop" fails for its upper-case letter.
  const struct {
    const char* name;
    QString path;
    Write::Content content;
    bool valid;
  } cases[] = {
      {"document of 512 KiB", "a.md", Write::Document{QString(524288, u'a')}, true},
      {"document of 524289 bytes", "a.md", Write::Document{QString(524288, u'a') + "b"}, false},
      {"attachment of 384 KiB", "a.png", Write::Attachment{full}, true},
      {"attachment of 393217 bytes", "a.png", Write::Attachment{full + "x"}, false},
      {"attachment result", "a.png", Write::AttachmentResult{"crop-1"}, true},
      {"attachment result naming no id", "a.png", Write::AttachmentResult{"Crop"}, false},
      {"hidden path", ".a.md", Write::Document{"x"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failureOf([&] { Write::make(c.path, c.content); }), c.valid ? noFailure() : badWrite) << c.name;

  // The encoding is canonical and the path valid, so the one surplus byte after decoding is the
  // sole reason for refusal.
  const QByteArray bigAttachment =
      R"({"kind":"attachment","path":"a.png","base64":")" + (full + "x").toBase64() + "\"}";
  // An attachment may not carry both base64 and response. An unknown kind is refused before its
  // members are looked at, and bad Base64 counts as an invalid write, not as a JSON fault.
  const struct {
    const char* name;
    QByteArray json;
    PluginFailure expected;
  } reads[] = {
      {"base64 and response", R"({"kind":"attachment","path":"a.png","base64":"","response":"r"})", invalidFieldsAt()},
      {"unknown kind before the members", R"({"kind":"folder","x":1})", badWrite},
      {"non-canonical Base64", R"({"kind":"attachment","path":"a.png","base64":"QQ"})", badWrite},
      {"document with base64", R"({"kind":"document","path":"a.md","text":"","base64":""})", invalidFieldsAt()},
      {"decoded attachment too large", bigAttachment, badWrite},
      {"bad path after the content", R"({"kind":"document","path":"a//b.md","text":"x"})", badWrite},
  };
  for (const auto& c : reads) EXPECT_EQ(decodeFailure<Write>(c.json), c.expected) << c.name;
  // The content holds the decoded bytes, not the Base64 text, so "QUI=" equals an attachment built
  // from "AB".
  EXPECT_EQ(strictDecode<Write>(R"({"kind":"attachment","path":"a.png","base64":"QUI="})", 1024),
            Write::make("a.png", Write::Attachment{"AB"}));
}

}  // namespace nv
