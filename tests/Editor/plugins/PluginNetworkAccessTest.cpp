// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginNetworkTransport.h"

namespace nv {
namespace network = nv::PluginNetworkAccess;

namespace {

// The code `check` throws, or "" when it passes.
QString codeOf(const std::function<void()>& check) {
  try {
    check();
  } catch (const PluginKitError& error) {
    return error.code();
  }
  return {};
}

QString urlCode(const QString& url, const QStringList& allowed = {"API.Example.com"}) {
  return codeOf([&] { network::prepare(url, "GET", std::nullopt, allowed, {}); });
}

// An https URL of exactly `bytes` bytes on the allowed host.
QString urlOfLength(qsizetype bytes) {
  const QString start = "https://api.example.com/";
  return start + QString(bytes - start.size(), u'a');
}

network::Approval approvalOf(const QString& method, const std::optional<QString>& body,
                             const QMap<QString, QString>& headers = {}) {
  return network::prepare("https://api.example.com/v1/items", method, body, {"api.example.com"}, headers).approval();
}

}  // namespace

TEST(PluginNetworkAccess, ValidHost) {
  const QString label63(63, u'a');
  const QString host253 = label63 + "." + label63 + "." + label63 + "." + QString(61, u'b');
  ASSERT_EQ(host253.size(), 253);
  const std::pair<QString, bool> cases[] = {
      {"a.b", true},
      {"api.example.com", true},
      {"xn--bcher-kva.example", true},
      {label63 + ".com", true},
      {host253, true},
      {QString(64, u'a') + ".com", false},
      {host253 + "b", false},
      {"localhost", false},
      {"api..example.com", false},
      {"example.com.", false},
      {"-api.example.com", false},
      {"api-.example.com", false},
      {"example.1com", false},
      {"192.168.0.1", false},
      {"[::1].com", false},
      {"api_1.example.com", false},
      {"bücher.example", false},
      {"", false},
  };
  for (const auto& [host, valid] : cases) EXPECT_EQ(network::validHost(host), valid) << host.toStdString();
}

TEST(PluginNetworkAccess, URLMustBeHttpsOnPort443OfAnAllowedHost) {
  const std::pair<QString, QString> cases[] = {
      {"https://api.example.com/v1/search?q=caf%C3%A9&limit=5", ""},
      {"https://api.example.com:443/v1", ""},
      {"HTTPS://api.example.com/v1", ""},
      {"https://API.EXAMPLE.COM", ""},
      {"https://api.example.com/a/../b;p=1?x=/?y:@!$'()*+,~", ""},
      {urlOfLength(4096), ""},
      {urlOfLength(4097), "network-host"},
      {"http://api.example.com/", "network-host"},
      {"https://api.example.com:8443/", "network-host"},
      {"https://api.example.com:80/", "network-host"},
      {"https://user@api.example.com/", "network-host"},
      {"https://user:secret@api.example.com/", "network-host"},
      {"https://api.example.com/#top", "network-host"},
      {"https://api.example.com/a b", "network-host"},
      {"https://api.example.com\\v1", "network-host"},
      {"https://api.example.com/caf\u00e9", "network-host"},
      {"https://api.example.com/a|b", "network-host"},
      {"https://api.example.com/%zz", "network-host"},
      {"https://api.example.com/%4", "network-host"},
      {"https://other.example.com/", "network-host"},
      {"https://93.184.216.34/", "network-host"},
      {"https:api.example.com/", "network-host"},
      {"//api.example.com/", "network-host"},
      {"https:///v1", "network-host"},
      {"", "network-host"},
  };
  for (const auto& [url, code] : cases) EXPECT_EQ(urlCode(url), code) << url.left(80).toStdString();
  // An entry that is no valid host matches nothing, not even itself.
  EXPECT_EQ(urlCode("https://93.184.216.34/", {"93.184.216.34"}), "network-host");
  EXPECT_EQ(urlCode("https://localhost/", {"localhost"}), "network-host");
  EXPECT_EQ(urlCode("https://api.example.com/", {"api..example.com", " api.example.com", "api.example.com"}), "");
}

TEST(PluginNetworkAccess, MethodAndBody) {
  const QString largest(network::maximumRequestBytes / 2, QChar(0x00E9));  // two bytes each
  const std::tuple<QString, std::optional<QString>, QString> cases[] = {
      {"GET", std::nullopt, ""},
      {"POST", std::nullopt, ""},
      {"POST", QString(), ""},
      {"POST", largest, ""},
      {"POST", largest + "a", "network-limit"},
      {"GET", QString(), "network-method"},
      {"get", std::nullopt, "network-method"},
      {"PUT", std::nullopt, "network-method"},
      {"DELETE", std::nullopt, "network-method"},
      {"", std::nullopt, "network-method"},
  };
  for (const auto& [method, body, code] : cases) {
    EXPECT_EQ(codeOf([&] { approvalOf(method, body); }), code) << method.toStdString();
  }
  EXPECT_EQ(approvalOf("POST", largest).bodyBytes, network::maximumRequestBytes);
}

TEST(PluginNetworkAccess, OnlyAcceptAndContentTypeHeaders) {
  using Headers = QMap<QString, QString>;
  const std::pair<Headers, QString> cases[] = {
      {{{"accept", "application/json"}, {"CONTENT-type", "text/plain"}}, ""},
      {{{"Accept", "a"}, {"ACCEPT", "b"}}, "network-headers"},
      {{{"X-Api-Key", "k"}}, "network-headers"},
      {{{"Cache-Control", "max-age=0"}}, "network-headers"},
      {{{"Accept", ""}}, "network-headers"},
      {{{"Accept", " application/json"}}, "network-headers"},
      {{{"Accept", "application/json "}}, "network-headers"},
      {{{"Accept", "text/plain;\tq=1"}}, "network-headers"},
      {{{"Accept", "text/caf\u00e9"}}, "network-headers"},
      {{{"Accept", "a\r\nX-Injected: 1"}}, "network-headers"},
      // Names and values: 6 + 12 + 8175 = 8193 bytes.
      {{{"Accept", QString(8000, u'a')}, {"Content-Type", QString(175, u't')}}, "network-limit"},
      {{{"Accept", QString(8000, u'a')}, {"Content-Type", QString(174, u't')}}, ""},
  };
  for (const auto& [headers, code] : cases) {
    EXPECT_EQ(codeOf([&] { approvalOf("POST", "{}", headers); }), code) << headers.firstKey().toStdString();
  }
  // Sent under the canonical names; a plugin's Content-Type replaces JSON.
  EXPECT_EQ(approvalOf("POST", "hi", {{"accept", "text/plain"}, {"content-type", "text/plain"}}).headers,
            (Headers{{"Cache-Control", "no-store"}, {"Accept", "text/plain"}, {"Content-Type", "text/plain"}}));
  EXPECT_EQ(approvalOf("POST", "{}").headers,
            (Headers{{"Cache-Control", "no-store"}, {"Content-Type", "application/json; charset=utf-8"}}));
  EXPECT_EQ(approvalOf("POST", std::nullopt).headers, (Headers{{"Cache-Control", "no-store"}}));
  // validate runs the same checks.
  EXPECT_EQ(codeOf([] { network::validate("https://api.example.com/", "GET", std::nullopt, {"api.example.com"}, {}); }),
            "");
  EXPECT_EQ(codeOf([] {
              network::validate("https://api.example.com/", "POST", "{}", {"api.example.com"}, {{"Accept", ""}});
            }),
            "network-headers");
}

TEST(PluginNetworkAccess, ApprovalShowsHiddenCharactersOfTheBody) {
  const network::Approval get =
      network::prepare("https://API.example.com:443/v1?q=a%20b", "GET", std::nullopt, {"api.example.com"}, {})
          .approval();
  EXPECT_EQ(get, (network::Approval{"API.example.com",
                                    "https://API.example.com:443/v1?q=a%20b",
                                    "GET",
                                    {{"Cache-Control", "no-store"}},
                                    std::nullopt,
                                    0,
                                    false}));

  const QString body = QString::fromUtf8("line\r\n\tb\u200B\u2028c") + QChar(0) + QString::fromUcs4(U"\U000E0001", 1);
  const network::Approval post = approvalOf("POST", body);
  EXPECT_EQ(post.body, "line\\u{000D}\n\tb\\u{200B}\\u{2028}c\\u{0000}\\u{E0001}");
  EXPECT_EQ(post.bodyBytes, body.toUtf8().size());
  EXPECT_TRUE(post.escapedBodyControls);

  const QString plain = "{\"text\": \"caf\u00e9\n\t\U0001F600\"}";
  const network::Approval clean = approvalOf("POST", plain);
  EXPECT_EQ(clean.body, plain);
  EXPECT_FALSE(clean.escapedBodyControls);
  EXPECT_EQ(approvalOf("POST", QString()).body, "");
}

TEST(PluginNetworkAccess, ResponseJSON) {
  const network::Response response{404, "nicht gefunden \u00fc"};
  EXPECT_EQ(writeJSON(response.toJSON()), "{\"status\":404,\"body\":\"nicht gefunden \xc3\xbc\"}");
  EXPECT_EQ(strictDecode<network::Response>(R"({"body":"x","extra":true,"status":200})", 4096),
            (network::Response{200, "x"}));
  EXPECT_THROW(strictDecode<network::Response>(R"({"status":"200","body":"x"})", 4096), PluginKitError);
}

TEST(PluginNetworkAccess, ResponseURLKeepsTheRequestOrigin) {
  const QByteArray request = "https://api.test.example/v1";
  const std::pair<QByteArray, bool> cases[] = {
      {"https://api.test.example/v1", true},  {"https://API.test.example:443/other", true},
      {"https://www.test.example/v1", false}, {"https://api.test.example:8443/v1", false},
      {"http://api.test.example/v1", false},  {"", false},
  };
  for (const auto& [url, keeps] : cases) EXPECT_EQ(pluginnetwork::keepsOrigin(request, url), keeps) << url.data();
}

}  // namespace nv
