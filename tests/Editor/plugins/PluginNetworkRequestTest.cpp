// SPDX-License-Identifier: GPL-3.0-or-later
// Requests performed against a real HTTPS server on 127.0.0.1 whose
// certificate, for api.test.example, is signed by an authority made for the
// test. The transport maps api.test.example:443 to the server, so the URL,
// the Host header and the certificate check all keep the real host name.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <variant>

#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginNetworkTransport.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/HttpsTestServer.h"

namespace nv {
using namespace std::chrono_literals;
namespace network = nv::PluginNetworkAccess;
using nv::pluginnetwork::HttpsExchange;
using nv::pluginnetwork::TransportOptions;
using nv::testing::HttpsTestServer;
using nv::testing::TestCertificates;

namespace {

// Builds a GET without headers or body that is allowed to reach just the test host. The path is
// appended as it stands, so it has to begin with a slash.
network::PreparedRequest get(const QString& path) {
  return network::prepare("https://api.test.example" + path, "GET", std::nullopt, {"api.test.example"}, {});
}

// Each header line passed in must end in CRLF, because this adds just the empty line that closes
// the header block. The length is not worked out here: a case writes its own Content-Length, which
// lets it declare a body it never sends.
QByteArray reply(const QByteArray& statusLine, const QByteArray& headers, const QByteArray& body) {
  return "HTTP/1.1 " + statusLine + "\r\n" + headers + "\r\n" + body;
}

}  // namespace

class PluginNetworkRequest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests may use certificates_
  // and server_ without checking them.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QString error;
    certificates_ = TestCertificates::make(folder_.path(), "api.test.example", error);
    ASSERT_TRUE(certificates_) << error.toStdString();
    server_ = std::make_unique<HttpsTestServer>(*certificates_, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // The first host and port of the mapping are those the URL names, the second pair is where the
  // connection goes. The port is read from the running server at each call.
  TransportOptions options(std::chrono::milliseconds timeout = 10s) const {
    return {certificates_->caFile, QStringLiteral("api.test.example:443:127.0.0.1:%1").arg(server_->port()), timeout};
  }

  // The code of the PluginKitError the request ends with, or its response.
  std::variant<QString, network::Response> outcome(const network::PreparedRequest& request,
                                                   const TransportOptions& transport) {
    // Just PluginKitError becomes a value to compare; another exception leaves the helper and
    // fails the test. The empty stop token can never be triggered, so cancellation plays no part
    // here.
    try {
      return HttpsExchange::perform(request, {}, transport);
    } catch (const PluginKitError& error) {
      return error.code();
    }
  }

  // The order of these fields matters at destruction, which runs backwards: the server goes first,
  // then the certificates, and last the folder that was given to them for their files.
  QTemporaryDir folder_;
  std::optional<TestCertificates> certificates_;
  std::unique_ptr<HttpsTestServer> server_;
};

// The body has 17 characters, but é takes two bytes in UTF-8, hence the 18 in the approval and in
// Content-Length. The allowed host is written in capitals to show that its case does not matter.
TEST_F(PluginNetworkRequest, PostIsSentExactlyAsApproved) {
  const QString body = "{\"title\": \"Caf\u00e9\"}";
  const network::PreparedRequest request = network::prepare("https://api.test.example/v1/notes?tag=a%20b", "POST", body,
                                                            {"API.TEST.EXAMPLE"}, {{"accept", "application/json"}});
  const network::Approval approval = request.approval();
  EXPECT_EQ(approval.url, "https://api.test.example/v1/notes?tag=a%20b");
  EXPECT_EQ(approval.method, "POST");
  EXPECT_EQ(approval.body, body);
  EXPECT_EQ(approval.bodyBytes, 18);

  server_->setReply({reply("201 Created", "Content-Type: application/json\r\nContent-Length: 14\r\n",
                           "{\"id\":\"\xc3\xa9t\xc3\xa9\"}")});
  const auto result = outcome(request, options());
  // The streamed message is evaluated just when the assertion fails, and then the variant does
  // hold the error code.
  ASSERT_TRUE(std::holds_alternative<network::Response>(result)) << std::get<QString>(result).toStdString();
  EXPECT_EQ(std::get<network::Response>(result), (network::Response{201, "{\"id\":\"\u00e9t\u00e9\"}"}));

  const std::optional<HttpsTestServer::Request> seen = server_->lastRequest();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->method, "POST");
  EXPECT_EQ(seen->target, "/v1/notes?tag=a%20b");
  EXPECT_EQ(seen->body, body.toUtf8());
  // What the approval lists, plus the framing HTTP needs; nothing else.
  const QList<std::pair<QByteArray, QByteArray>> expected{{"Host", "api.test.example"},
                                                          {"Cache-Control", "no-store"},
                                                          {"Content-Type", "application/json; charset=utf-8"},
                                                          {"Accept", "application/json"},
                                                          {"Content-Length", "18"}};
  // Lists are equal just when order and spelling agree too, so a default header added by the
  // transport fails here. The name given as "accept" arrives as "Accept".
  EXPECT_EQ(seen->headers, expected);
}

TEST_F(PluginNetworkRequest, GetWithoutHeadersSendsNoDefaults) {
  server_->setReply({reply("200 OK", "Content-Length: 2\r\n", "ok")});
  // The transport reads the URL as the checks did: any case of the scheme
  // and the host, an explicit default port, the path as written.
  const network::PreparedRequest request =
      network::prepare("HTTPS://API.test.example:443/a/../b", "GET", std::nullopt, {"api.test.example"}, {});
  const auto result = outcome(request, options());
  EXPECT_EQ(std::get<network::Response>(result), (network::Response{200, "ok"}));
  const std::optional<HttpsTestServer::Request> seen = server_->lastRequest();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->method, "GET");
  EXPECT_EQ(seen->target, "/a/../b");
  // The host keeps the capitals of the URL but loses the default port. Without a body there is
  // neither a Content-Type nor a Content-Length.
  EXPECT_EQ(seen->headers,
            (QList<std::pair<QByteArray, QByteArray>>{{"Host", "API.test.example"}, {"Cache-Control", "no-store"}}));
}

TEST_F(PluginNetworkRequest, ResponsesAreCheckedBeforeTheirBodyIsKept) {
  // The literals below suit a limit of 131072 bytes: 131073 and the chunk size 20001, which is
  // 131073 in hexadecimal, are one more. They have to change together with the constant.
  const QByteArray largest(network::maximumResponseBytes, 'a');
  struct Case {
    const char* name;
    HttpsTestServer::Reply reply;
    std::variant<QString, network::Response> expected;
  };
  // A 404 is an ordinary response with its text, while a redirect is an error and is not followed.
  // The body that is not UTF-8 is written as two literals because "b" would otherwise be read as
  // part of the hexadecimal escape.
  const Case cases[] = {
      {"redirect",
       {reply("302 Found", "Location: https://api.test.example/elsewhere\r\nContent-Length: 0\r\n", "")},
       QString("network-redirect")},
      {"error status",
       {reply("404 Not Found", "Content-Length: 17\r\n", "nicht gefunden \xc3\xbc")},
       network::Response{404, "nicht gefunden \u00fc"}},
      {"not UTF-8",
       {reply("200 OK", "Content-Length: 3\r\n",
              "a\xff"
              "b")},
       QString("network-response")},
      // The body never comes: waiting for it would end in a timeout.
      {"declared too long", {reply("200 OK", "Content-Length: 131073\r\n", ""), true}, QString("network-limit")},
      {"undeclared at the limit",
       {reply("200 OK", "Connection: close\r\n", largest)},
       network::Response{200, QString::fromLatin1(largest)}},
      {"undeclared past the limit",
       {reply("200 OK", "Connection: close\r\n", largest + "a")},
       QString("network-limit")},
      {"chunked past the limit",
       {reply("200 OK", "Transfer-Encoding: chunked\r\n", "20001\r\n" + largest + "a\r\n0\r\n\r\n")},
       QString("network-limit")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->setReply(c.reply);
    EXPECT_EQ(outcome(get("/"), options(5s)), c.expected);
  }
}

TEST_F(PluginNetworkRequest, TransportFailures) {
  // The system store does not trust the test's authority.
  server_->setReply({reply("200 OK", "Content-Length: 2\r\n", "ok")});
  TransportOptions untrusted = options();
  untrusted.caFile.clear();
  EXPECT_EQ(outcome(get("/"), untrusted), (std::variant<QString, network::Response>("network-failure")));
  // The certificate is refused during the TLS handshake, before any HTTP is sent, so the server
  // has no request to show.
  EXPECT_FALSE(server_->lastRequest());

  server_->setReply({{}, true});
  EXPECT_EQ(outcome(get("/silent"), options(1s)), (std::variant<QString, network::Response>("network-timeout")));

  // options() below still asks the stopped server for its port, so port() has to keep answering
  // after stop().
  server_->stop();
  EXPECT_EQ(outcome(get("/"), options()), (std::variant<QString, network::Response>("network-failure")));
}

TEST_F(PluginNetworkRequest, CancellationIsNoPluginError) {
  std::stop_source stopped;
  // The stop comes before either call, so both must notice it before connecting. network::request
  // is given no transport options and so has no mapping to the local server.
  stopped.request_stop();
  EXPECT_THROW(HttpsExchange::perform(get("/"), stopped.get_token(), options()), CancellationError);
  EXPECT_THROW(network::request(get("/"), stopped.get_token()), CancellationError);
  EXPECT_FALSE(server_->lastRequest());

  server_->setReply({{}, true});
  std::stop_source source;
  // Declared after source, the thread is joined before source is destroyed. The server stays
  // silent and the timeout is 30 seconds, so the stop after 200 ms is what must end the request; a
  // timeout would raise a different exception and fail the test.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(200ms);
    source.request_stop();
  });
  EXPECT_THROW(HttpsExchange::perform(get("/slow"), source.get_token(), options(30s)), CancellationError);
}

}  // namespace nv
