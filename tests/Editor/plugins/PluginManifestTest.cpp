// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginManifestRules.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using Manifest = PluginManifest;
using Permission = Manifest::Permission;
using C = PluginContributions;

PluginFailure manifestFailure(const QByteArray& json) {
  return failureOf([&] { Manifest::decode(json); });
}

const QByteArray api1 =
    R"({"format":1,"api":1,"id":"com.example.upper","version":"1.0.0","name":"Upper case","scope":"selection"})";
const QByteArray api2 = R"({"format":2,"api":2,"id":"com.example.wrap","version":"2.10.0","name":"Wrap","scope":)"
                        R"("document","ui":{"schema":1,"fields":[{"kind":"text","id":"width","label":"Width",)"
                        R"("default":"80","maxLength":3}]}})";
const QByteArray api2Wasm = R"({"format":2,"api":2,"id":"app.norvel.markdown-check","version":"1.2.3","name":)"
                            R"("Markdown Check","scope":"document","ui":{"schema":1,"fields":[]},"runtime":"wasm"})";
const QByteArray api3 = R"({"format":3,"api":3,"id":"com.example.links","version":"0.1.0","name":"Links","scope":)"
                        R"("document","ui":{"schema":1,"fields":[]},"permissions":["workspace.read"]})";
const QByteArray api4 =
    R"({"format":4,"api":4,"id":"org.example.daily-notes","version":"3.0.12","name":"Daily notes","scope":)"
    R"("document","ui":{"schema":1,"fields":[]},"permissions":["document.read","network.request",)"
    R"("automation.run","editor.extend","view.present"],"networkHosts":["api.example.com","Cdn-2.example.org"],)"
    R"("triggers":["document.open","timer"],"contributions":{"shortcut":{"key":"d","modifiers":["command",)"
    R"("option"]}}})";

Manifest builtApi4() {
  return Manifest::make({
      .id = "org.example.daily-notes",
      .version = "3.0.12",
      .name = "Daily notes",
      .scope = PluginScope::document,
      .ui = PluginForm::make({}),
      .permissions = std::vector{Permission::documentRead, Permission::network, Permission::automation,
                                 Permission::editor, Permission::view},
      .api = 4,
      .networkHosts = QStringList{"api.example.com", "Cdn-2.example.org"},
      .triggers = std::vector{PluginHostEvent::Kind::documentOpen, PluginHostEvent::Kind::timer},
      .contributions = C::make(C::Shortcut::make("d", {C::Shortcut::Modifier::option, C::Shortcut::Modifier::command})),
  });
}

// api4 with one piece of text replaced.
QByteArray api4With(const char* from, const char* to) {
  QByteArray json = api4;
  EXPECT_TRUE(json.contains(from)) << from;
  return json.replace(from, to);
}

}  // namespace

TEST(PluginManifest, EveryApiDecodesEqualToTheSameManifestBuiltInCode) {
  const struct {
    const char* name;
    QByteArray json;
    Manifest built;
  } cases[] = {
      {"API 1", api1,
       Manifest::make(
           {.id = "com.example.upper", .version = "1.0.0", .name = "Upper case", .scope = PluginScope::selection})},
      {"API 2", api2,
       Manifest::make({.id = "com.example.wrap",
                       .version = "2.10.0",
                       .name = "Wrap",
                       .ui = PluginForm::make({{PluginFormField::Text{"width", "Width", "80", 3}}})})},
      {"API 2 WebAssembly", api2Wasm,
       Manifest::make({.id = "app.norvel.markdown-check",
                       .version = "1.2.3",
                       .name = "Markdown Check",
                       .ui = PluginForm::make({}),
                       .runtime = Manifest::Runtime::wasm})},
      {"API 3", api3,
       Manifest::make({.id = "com.example.links",
                       .version = "0.1.0",
                       .name = "Links",
                       .ui = PluginForm::make({}),
                       .permissions = std::vector{Permission::workspaceRead}})},
      {"API 4", api4, builtApi4()},
  };
  for (const auto& c : cases) {
    const Manifest decoded = Manifest::decode(c.json);
    EXPECT_EQ(decoded, c.built) << c.name;
    EXPECT_EQ(decoded.format(), decoded.api()) << c.name;
    const QByteArray written = writeJSON(c.built.toJSON());
    EXPECT_EQ(written, c.json) << c.name;
    EXPECT_EQ(Manifest::decode(written), decoded) << c.name;
  }
  EXPECT_EQ(Manifest::decode(api1).api(), 1);
  EXPECT_EQ(Manifest::decode(api2).api(), 2);
  EXPECT_EQ(Manifest::decode(api3).api(), 3);  // inferred from the permissions when built
}

TEST(PluginManifest, PermissionQueries) {
  const Manifest four = builtApi4();
  EXPECT_TRUE(four.allows(Permission::network));
  EXPECT_FALSE(four.allows(Permission::documentWrite));
  EXPECT_FALSE(four.readsWorkspace());
  EXPECT_TRUE(four.requiresWorkspace());  // document.read and automation.run
  const Manifest three = Manifest::decode(api3);
  EXPECT_TRUE(three.readsWorkspace());
  EXPECT_TRUE(three.requiresWorkspace());
  const Manifest one = Manifest::decode(api1);
  EXPECT_FALSE(one.allows(Permission::workspaceRead));
  EXPECT_FALSE(one.requiresWorkspace());
  const Manifest viewOnly = Manifest::decode(
      api4With(R"("permissions":["document.read","network.request","automation.run","editor.extend","view.present"],)"
               R"("networkHosts":["api.example.com","Cdn-2.example.org"],"triggers":["document.open","timer"],)"
               R"("contributions":{"shortcut":{"key":"d","modifiers":["command","option"]}})",
               R"("permissions":["view.present"])"));
  EXPECT_FALSE(viewOnly.requiresWorkspace());
  EXPECT_EQ(allCases<Permission>().size(), 9u);
}

TEST(PluginManifest, NamesAreCountedBeforeCleaningAndStoredWithoutControls) {
  const auto named = [](const QString& name) {
    return failureOf([&] { Manifest::make({.id = "com.example.a", .version = "1.0.0", .name = name}); });
  };
  const QString bell = QString(QChar(0x07));
  const PluginFailure tooLong{plugincode::invalidText, "", "Display text exceeds its character limit."};
  const PluginFailure empty{plugincode::invalidName, "", "A nonempty display name is required."};
  EXPECT_EQ(named(QString(80, u'a')), noFailure());
  EXPECT_EQ(named(QString(79, u'a') + bell), noFailure());
  EXPECT_EQ(named(QString(80, u'a') + bell), tooLong);
  EXPECT_EQ(named(QString::fromUtf16(u"\U0001F600").repeated(81)), tooLong);
  EXPECT_EQ(named(" " + bell + QString::fromUtf16(u"\u200B\n\u00A0")), empty);
  EXPECT_EQ(named(""), empty);
  const Manifest cleaned =
      Manifest::make({.id = "com.example.a", .version = "1.0.0", .name = QString::fromUtf16(u" Ti\u200Btle\u0007 ")});
  EXPECT_EQ(cleaned.name(), " Title ");  // not trimmed
}

TEST(PluginManifest, IdVersionAndHostMatchers) {
  const QString label63 = QString(63, u'a');
  for (const QString& id : {QString("com.example.tool"), QString("a.b"), QString("a1-b2.c-d-e"), label63 + ".b"})
    EXPECT_TRUE(isPluginId(id)) << id.toStdString();
  for (const QString& id : {QString("Com.example"), QString("example"), QString("a.-b"), QString("a..b"),
                            QString("a.b-"), QString("a--b.c"), QString("1a.b"), QString("a.b\n"), QString(".a.b"),
                            label63 + "a.b", QString::fromUtf16(u"\u00e9.b")})
    EXPECT_FALSE(isPluginId(id)) << id.toStdString();
  QString long253 = QString(61, u'a');
  for (int i = 0; i < 3; ++i) long253 += "." + QString(63, u'b');
  ASSERT_EQ(long253.size(), 253);
  EXPECT_TRUE(isPluginId(long253));
  EXPECT_FALSE(isPluginId("a" + long253));

  for (const char* version : {"1.0.0", "10.20.30", "0.0.0"})
    EXPECT_TRUE(isPluginVersion(QString::fromLatin1(version))) << version;
  for (const char* version : {"01.0.0", "1.0", "1.0.0-beta", "1.0.0.0", "1..0", "v1.0.0", "1.0.0\n", ""})
    EXPECT_FALSE(isPluginVersion(QString::fromLatin1(version))) << version;
  EXPECT_FALSE(isPluginVersion(QString(26, u'1') + "." + QString(26, u'2') + "." + QString(27, u'3')));  // 81 bytes

  for (const char* host : {"example.com", "API-2.Example.org", "a.b.c", "xn--bcher-kva.example"})
    EXPECT_TRUE(isNetworkHost(QString::fromLatin1(host))) << host;
  for (const char* host : {"localhost", "example.1com", "-a.example.com", "a-.example.com", "a..com", "example.com.",
                           ".example.com", "a_b.com", "a b.com", "127.0.0.1"})
    EXPECT_FALSE(isNetworkHost(QString::fromLatin1(host))) << host;
}

TEST(PluginManifest, FirstFailingRuleWithItsCodeAndPath) {
  const PluginFailure incompatible{plugincode::incompatibleApi, "",
                                   "Manifest format and API must match and be between 1 and 4."};
  const PluginFailure fields{plugincode::invalidFields, ""};
  const PluginFailure badId{plugincode::invalidId, "", "Use a lowercase ASCII reverse-DNS id."};
  const PluginFailure badVersion{plugincode::invalidVersion, "",
                                 "Use three SemVer decimal components without leading zeroes."};
  const PluginFailure runtime{plugincode::invalidRuntime, "/runtime",
                              "WASM requires an API 2 Markdown Check document command with an empty form."};
  const PluginFailure permissions{plugincode::invalidPermissions, "/permissions",
                                  "Invalid permissions for this plugin API."};
  const auto v1 = [](const char* from, const char* to) { return QByteArray(api1).replace(from, to); };
  const auto v2 = [](const char* from, const char* to) { return QByteArray(api2).replace(from, to); };
  const auto v3 = [](const char* from, const char* to) { return QByteArray(api3).replace(from, to); };
  const QByteArray allPermissions =
      R"("permissions":["document.read","network.request","automation.run","editor.extend","view.present"])";
  const QByteArray hosts = R"("networkHosts":["api.example.com","Cdn-2.example.org"])";
  const auto withHosts = [&](const char* list) { return api4With(R"(["api.example.com","Cdn-2.example.org"])", list); };

  const struct {
    const char* name;
    QByteArray json;
    PluginFailure expected;
  } cases[] = {
      {"format 2 with api 3, extra members too", R"({"format":2,"api":3,"x":1})", incompatible},
      {"api 5", R"({"format":5,"api":5})", incompatible},
      {"api 0", R"({"format":0,"api":0})", incompatible},
      {"format missing", R"({"api":1})", {plugincode::invalidJson, "/format"}},
      {"api a string", R"({"format":1,"api":"1"})", {plugincode::invalidJson, "/api"}},
      {"API 1 with ui", v1(R"(})", R"(,"ui":{"schema":1,"fields":[]}})"), fields},
      {"API 2 without ui", v1(R"("format":1,"api":1)", R"("format":2,"api":2)"), fields},
      {"API 3 with runtime", v3(R"("workspace.read"]})", R"("workspace.read"],"runtime":"wasm"})"), fields},
      {"API 3 with network hosts", v3(R"("workspace.read"]})", R"("workspace.read"],"networkHosts":["a.com"]})"),
       fields},
      {"null name", v1(R"("Upper case")", "null"), {plugincode::invalidJson, "/name"}},
      {"unknown scope", v1(R"("selection")", R"("paragraph")"), {plugincode::invalidJson, "/scope"}},
      {"unknown permission",
       api4With(R"("network.request")", R"("network.fetch")"),
       {plugincode::invalidJson, "/permissions/1"}},
      {"unknown trigger", api4With(R"("timer"])", R"("cron"])"), {plugincode::invalidJson, "/triggers/1"}},
      {"id Com.example", v1("com.example.upper", "Com.example"), badId},
      {"id example", v1("com.example.upper", "example"), badId},
      {"id a.-b", v1("com.example.upper", "a.-b"), badId},
      {"id a..b", v1("com.example.upper", "a..b"), badId},
      {"bad id before bad version", v1(R"("com.example.upper","version":"1.0.0")", R"("x","version":"1.0")"), badId},
      {"version 01.0.0", v1("1.0.0", "01.0.0"), badVersion},
      {"version 1.0", v1("1.0.0", "1.0"), badVersion},
      {"version 1.0.0-beta", v1("1.0.0", "1.0.0-beta"), badVersion},
      {"wasm for another id", QByteArray(api2Wasm).replace("app.norvel.markdown-check", "com.example.check"), runtime},
      {"wasm with a selection scope", QByteArray(api2Wasm).replace(R"("document")", R"("selection")"), runtime},
      {"wasm with form fields",
       QByteArray(api2Wasm).replace(R"("fields":[])",
                                    R"("fields":[{"kind":"toggle","id":"a","label":"A","default":true}])"),
       runtime},
      {"API 3 with the permission twice", v3(R"(["workspace.read"])", R"(["workspace.read","workspace.read"])"),
       permissions},
      {"API 3 with another permission", v3(R"(["workspace.read"])", R"(["document.read"])"), permissions},
      {"API 3 with selection scope", v3(R"("document")", R"("selection")"), permissions},
      {"API 4 with selection scope", api4With(R"("scope":"document")", R"("scope":"selection")"), permissions},
      {"API 4 without permissions", api4With(allPermissions + ",", ""), fields},
      {"API 4 with no permission", api4With(allPermissions, R"("permissions":[])"), permissions},
      {"API 4 network without hosts", api4With(hosts + ",", ""), permissions},
      {"API 4 hosts without network", api4With(R"("network.request",)", ""), permissions},
      {"API 4 automation without triggers", api4With(R"("triggers":["document.open","timer"],)", ""), permissions},
      {"API 4 triggers without automation", api4With(R"("automation.run",)", ""), permissions},
      {"API 4 editor without contributions",
       api4With(R"(,"contributions":{"shortcut":{"key":"d","modifiers":["command","option"]}})", ""), permissions},
      {"API 4 contributions without editor", api4With(R"("editor.extend",)", ""), permissions},
      {"API 4 repeated permission", api4With(R"("view.present"])", R"("view.present","view.present"])"), permissions},
      {"nine hosts", withHosts(R"(["a1.com","a2.com","a3.com","a4.com","a5.com","a6.com","a7.com","a8.com","a9.com"])"),
       permissions},
      {"no hosts", withHosts("[]"), permissions},
      {"repeated host", withHosts(R"(["a.com","a.com"])"), permissions},
      {"single-label host", withHosts(R"(["localhost"])"), permissions},
      {"last label starting with a digit", withHosts(R"(["example.1com"])"), permissions},
      {"label starting with -", withHosts(R"(["-a.example.com"])"), permissions},
      {"trigger view.action", api4With(R"(["document.open","timer"])", R"(["view.action"])"), permissions},
      {"trigger render.block", api4With(R"(["document.open","timer"])", R"(["timer","render.block"])"), permissions},
      {"repeated trigger", api4With(R"(["document.open","timer"])", R"(["timer","timer"])"), permissions},
      {"no triggers", api4With(R"(["document.open","timer"])", "[]"), permissions},
      {"contributions rule passes unchanged",
       api4With(R"("key":"d")", R"("key":"D")"),
       {plugincode::invalidContributions, "/contributions"}},
      {"form rule passes unchanged", v2(R"("maxLength":3)", R"("maxLength":0)"), {plugincode::invalidForm, ""}},
      {"over 16 KiB", v1("Upper case", QByteArray(16384, 'a')), {plugincode::byteLimit, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(manifestFailure(c.json), c.expected) << c.name;

  // Built in code, the same rules run.
  EXPECT_EQ(failureOf([] { Manifest::make({.id = "a.b", .version = "1.0.0", .name = "A", .api = 5}); }), permissions);
  EXPECT_EQ(failureOf([] {
              Manifest::make({.id = "a.b", .version = "1.0.0", .name = "A", .runtime = Manifest::Runtime::wasm});
            }),
            runtime);
}

}  // namespace nv
