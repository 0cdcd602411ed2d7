// SPDX-License-Identifier: GPL-3.0-or-later
// The host-request loop: a scripted plugin asks for documents, images,
// recognised text and HTTPS, one request per pass, and each pass sees exactly
// one more answer, until a final result or the first limit that ends the run.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "App/plugincontrol/PluginControllerExecution.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginHostRequest.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginNetworkTransport.h"
#include "Editor/plugins/PluginResult.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/PluginTestHost.h"
#include "tests/support/RunUntil.h"

namespace nv {
namespace {

using Request = PluginHostRequest;
using Event = PluginNativePanel::Event;

// The name must match the host that package() declares and the URLs the scripts request. The test
// certificate is made for it too.
const QString apiHost = QStringLiteral("api.test.example");

// The plugin: each run records its input and answers with the script's
// result for that pass (the first pass is 0).
class ScriptedPlugin final : public PluginInvocationFactory {
 public:
  using Script = std::function<PluginResult(int pass)>;
  explicit ScriptedPlugin(Script script) : script_(std::move(script)) {}

  // The pass number is the count of inputs recorded so far, read before this one is added. The
  // script runs under the lock, so it must not call inputs() or responsesOn(), which take the same
  // mutex.
  std::shared_ptr<PluginRun> makeRun(const QUuid&, const PluginPackage::Payload&, const QByteArray& input) override {
    const std::lock_guard lock(mutex_);
    const int pass = int(inputs_.size());
    inputs_.push_back(input);
    // The result is turned into JSON bytes, so the controller has to parse the reply as it would
    // any plugin output.
    return std::make_shared<Answer>(writeJSON(script_(pass).toJSON()));
  }
  // Returns a copy made under the lock, so a test can look at it while another run is being
  // recorded.
  std::vector<QByteArray> inputs() {
    const std::lock_guard lock(mutex_);
    return inputs_;
  }
  // The answers the plugin saw on `pass`.
  QJsonArray responsesOn(int pass) {
    // Pass n should carry n answers. Asking for a pass that never ran makes at() throw, so a test
    // checks the number of inputs first.
    return QJsonDocument::fromJson(inputs().at(pass)).object().value(QStringLiteral("responses")).toArray();
  }

 private:
  // The reply is fixed before the run starts, and start() completes within the call, so there is
  // never anything left for cancel() to stop.
  struct Answer final : PluginRun {
    explicit Answer(QByteArray reply) : reply(std::move(reply)) {}
    void start(std::function<void(PluginRunOutcome)> completion) override { completion(reply); }
    void cancel() override {}
    QByteArray reply;
  };
  Script script_;
  std::mutex mutex_;
  std::vector<QByteArray> inputs_;
};

// Recognises two lines, or waits until its request is cancelled.
class FakeRecognizer final : public PluginAttachmentProcessing::TextRecognizer {
 public:
  // With waitForCancel unset it answers at once. Otherwise it blocks its thread until the request
  // is cancelled, then returns nothing.
  std::optional<QStringList> perform(const QImage&,
                                     PluginAttachmentProcessing::TextRecognitionRequest& request) override {
    // Counted before the branch, so an attempt that ends in a cancel is included and a second
    // attempt would be noticed.
    ++calls;
    if (!waitForCancel) return QStringList{QStringLiteral("Tea at four"), QStringLiteral("Room 12")};
    started = true;
    // The wait is capped at 10,000 sleeps of 1 ms, about ten seconds, so a cancel that never
    // arrives ends in a failed check and not in a hang.
    for (int waited = 0; !request.isCancelled() && waited < 10000; ++waited) QThread::msleep(1);
    sawCancel = request.isCancelled();
    return std::nullopt;
  }
  // A plain bool is enough because it is set before the recognizer is handed to the controller.
  // The fields below are atomic since the test reads them while perform() may be writing on
  // another thread.
  bool waitForCancel = false;
  std::atomic<int> calls = 0;
  std::atomic<bool> started = false;
  std::atomic<bool> sawCancel = false;
};

// The id matters beyond this call: the answer carries it on the next pass, and a cropped or
// compressed image is stored under it.
PluginResult ask(const QString& id, Request::Operation operation) {
  return PluginResult::Request{Request::make(id, std::move(operation))};
}
PluginResult finish(const QString& text) { return PluginResult::Text{text}; }

// `quality` 100 stores the pixels without compressing them.
QByteArray pngOf(const QImage& image, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", quality);
  return bytes;
}

// `png` grown to exactly `size` bytes by a comment chunk before its end.
QByteArray paddedPng(const QByteArray& png, qsizetype size) {
  // IEND carries no data, so it is always 12 bytes: four for the length, four for the type and
  // four for the checksum.
  const qsizetype end = png.size() - 12;  // the IEND chunk
  // A text chunk is a keyword, a zero byte and then the text. The zero is appended on its own
  // because the string constructor stops at the first one.
  QByteArray data("Comment");
  data.append('\0');
  // The new chunk costs 12 bytes of framing and 8 for the keyword with its zero. A 100-byte PNG
  // grown to 400,000 thus gets 399,880 letters. The target must exceed the original by at least 20
  // bytes, or the count turns negative.
  data.append(QByteArray(size - png.size() - 12 - data.size(), 'x'));
  QByteArray chunk(4, '\0');
  // The length counts the data alone, while the checksum below covers the type and the data.
  qToBigEndian(quint32(data.size()), chunk.data());
  const QByteArray typed = "tEXt" + data;
  quint32 crc = 0xffffffffu;
  for (const char byte : typed) {
    crc ^= quint8(byte);
    // This is the CRC-32 that PNG uses, worked out bit by bit. The subtraction gives all ones when
    // the low bit is set and zero otherwise, so the polynomial is applied only in the first case.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  QByteArray crcBytes(4, '\0');
  // The checksum is stored inverted and big-endian, as PNG requires. A wrong value could make a
  // decoder reject or skip the chunk.
  qToBigEndian(~crc, crcBytes.data());
  // The chunk goes in front of IEND, which must stay last in the file.
  return png.left(end) + chunk + typed + crcBytes + png.mid(end);
}

QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // The fixed seed gives the same pixels, and so the same file size, on every run. The crop test
  // depends on that size.
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = 0xff000000u | (random.generate() & 0xffffffu);
  }
  return image;
}

// Shared between the test and its coroutine, so it outlives whichever of the two ends first.
struct Outcome {
  // Set last by the coroutine, so once it is true the other fields no longer change.
  bool done = false;
  std::optional<PluginController::Execution> execution;
  QString error;  // the code, "cancelled", or what a check threw
};

// Each test gets a small workspace on disk and a scripted plugin in place of the real runtime.
// start() runs the controller's loop as a task on the main thread and turns whatever it returns or
// throws into an Outcome, which the test waits for.
class PluginControllerExecuteTest : public testing::PluginTestHost {
 protected:
  void SetUp() override {
    PluginTestHost::SetUp();
    ASSERT_TRUE(workspaceFolder_.isValid());
    // The temporary folder may lie behind a symbolic link. Using the resolved path keeps paths
    // built here equal to paths the controller resolves.
    root_ = QFileInfo(workspaceFolder_.path()).canonicalFilePath();
    put(QStringLiteral("notes/a.md"), "# A\n\nSee [b](b.md).\n");
    put(QStringLiteral("notes/b.md"), "# B\n\nTea at four.\n");
    QImage photo(24, 16, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    photoBytes_ = pngOf(photo);
    put(QStringLiteral("images/photo.png"), photoBytes_);
    // The two padded files lie on either side of the attachment limit: this one is exactly at it,
    // and the next, at 400,000 bytes, is above it.
    put(QStringLiteral("images/exact.png"), paddedPng(photoBytes_, PluginWorkspaceAccess::applicationAttachmentLimit));
    put(QStringLiteral("images/large.png"), paddedPng(photoBytes_, 400000));
  }
  void TearDown() override {
    // The runtime is shared by the whole process, so a factory left in place would hand this
    // test's script to the next one.
    PluginRuntime::shared().setInvocationFactory(nullptr);
    PluginTestHost::TearDown();
  }

  void put(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(root_ + u'/' + relative).path());
    write(root_ + u'/' + relative, bytes);
  }
  QByteArray bytesOf(const QString& relative) const {
    QFile file(root_ + u'/' + relative);
    // A file that cannot be opened gives empty bytes and no failure, so the result is meaningful
    // only for files the set-up wrote.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  PluginPackage package(bool network = true) const {
    // The manifest below leaves its permissions list open, and this piece closes it: with the
    // network permission and its hosts, or with the bare brackets.
    const QByteArray hosts = network ? R"(,"network.request"],"networkHosts":["api.test.example"]})" : "]}";
    // The two variants go into differently named packages, so one does not overwrite the other.
    return writePackage(network ? QStringLiteral("asker") : QStringLiteral("offline"),
                        R"({"format":4,"api":4,"id":"org.example.asker","version":"1.0.0","name":"Asker",)"
                        R"("scope":"document","ui":{"schema":1,"fields":[]},)"
                        R"("permissions":["document.read","attachment.read")" +
                            hosts);
  }
  static PluginSnapshot snapshot(const QString& text = QStringLiteral("# Note\n")) {
    PluginSnapshot snapshot;
    snapshot.api = 4;
    snapshot.text = text;
    snapshot.params = PluginParameters{};
    // The list is present but empty, which is what lets the loop add answers. A snapshot with no
    // list at all ends in "invalid-response" before the first run.
    snapshot.responses = std::vector<PluginHostResponse>{};
    return snapshot;
  }
  // Replaces the factory of the shared runtime, so the pass count starts again at 0. The returned
  // pointer is how a test reads what the plugin was sent.
  std::shared_ptr<ScriptedPlugin> plugin(ScriptedPlugin::Script script) {
    auto scripted = std::make_shared<ScriptedPlugin>(std::move(script));
    PluginRuntime::shared().setInvocationFactory(scripted);
    return scripted;
  }
  // An invocation whose panel answers a network approval with `answer`.
  std::shared_ptr<PluginController::Invocation> invocation(Event::Kind answer) {
    auto made = std::make_shared<PluginController::Invocation>(QUuid::createUuid(), testing::scriptPlugin(), nullptr,
                                                               snapshot(), 0, nullptr, nullptr, nullptr);
    auto panel = std::make_shared<testing::ScriptedPluginPanel>(PluginNativePanel::Presentation{});
    // The event is queued before the panel is used, so the approval question finds its answer
    // waiting and no one has to click.
    panel->events.push_back(Event{answer});
    made->panel = panel;
    return made;
  }

  // Holds everything one call of execute() needs. It is moved into the coroutine, which keeps the
  // package, the snapshot and the callbacks alive across its suspensions.
  struct Run {
    PluginPackage package;
    PluginSnapshot snapshot = PluginControllerExecuteTest::snapshot();
    bool withWorkspace = true;
    PluginController::Check check = [] {};
    // Left empty, it stands for a run that has nobody to ask, and a network request then ends as
    // "cancelled".
    PluginController::ApproveNetwork approve;
  };
  Run plainRun() const {
    return Run{package(), snapshot(), true, [] {}, {}};
  }
  std::shared_ptr<Outcome> start(Run run, async::TaskHandle<void>* handle = nullptr) {
    auto outcome = std::make_shared<Outcome>();
    std::optional<PluginWorkspaceAccess> workspace;
    if (run.withWorkspace) workspace = PluginController::workspaceAccess(QUrl::fromLocalFile(root_));
    // The lambda captures nothing, because captures would be gone once start() returns. Its
    // parameters live in the coroutine's frame for as long as the task does.
    auto body = [](std::shared_ptr<Outcome> outcome, Run run,
                   std::optional<PluginWorkspaceAccess> workspace) -> async::Task<void> {
      try {
        outcome->execution = co_await PluginController::shared().execute(
            run.package, run.snapshot, std::move(workspace), false, run.check, run.approve);
      } catch (const PluginKitError& error) {
        outcome->error = error.code();
      } catch (const PluginRuntimeError& error) {
        outcome->error = error.code();
      } catch (const CancellationError&) {
        outcome->error = QStringLiteral("cancelled");
      } catch (const std::exception& error) {
        // The general handler comes last, so errors with a code are reported by that code, and
        // only other exceptions, such as one from a check, by their message.
        outcome->error = QString::fromUtf8(error.what());
      }
      // Reached after success and after each handled error alike, so a waiting test does not sit
      // out its whole time limit when a run fails.
      outcome->done = true;
    };
    const async::TaskHandle<void> task = async::spawnOnMain(body(outcome, std::move(run), std::move(workspace)));
    // Only a test that wants to cancel the run asks for the handle. The others watch the outcome
    // alone.
    if (handle) *handle = task;
    return outcome;
  }
  std::shared_ptr<Outcome> finished(Run run) {
    auto outcome = start(std::move(run));
    EXPECT_TRUE(testwait::runUntil([&] { return outcome->done; }, std::chrono::seconds(60)));
    return outcome;
  }

  QString root_;
  QByteArray photoBytes_;

 private:
  QTemporaryDir workspaceFolder_;
};

// Six requests of different kinds are answered one after the other, and the seventh pass gives the
// final text. The network request goes through the real exchange code to a local HTTPS server,
// after an approval answered by the scripted panel.
TEST_F(PluginControllerExecuteTest, AnswersEveryKindOfRequestUntilTheFinalText) {
  QTemporaryDir certificatesFolder;
  QString error;
  const auto certificates = testing::TestCertificates::make(certificatesFolder.path(), apiHost, error);
  ASSERT_TRUE(certificates) << error.toStdString();
  testing::HttpsTestServer server(*certificates, error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // The declared length is that of the body: "[1,2,3,4]" is nine characters.
  server.setReply({"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n[1,2,3,4]"});
  // Connections to port 443 of the test host are sent to the local server's port, so the request
  // keeps its ordinary URL while nothing leaves the machine.
  const pluginnetwork::TransportOptions transport{
      certificates->caFile, QStringLiteral("%1:443:127.0.0.1:%2").arg(apiHost).arg(server.port())};
  PluginController& controller = PluginController::shared();
  controller.setNetworkRequestForTesting(
      [transport](const PluginNetworkAccess::PreparedRequest& prepared, std::stop_token stop) {
        return pluginnetwork::HttpsExchange::perform(prepared, stop, transport);
      });
  auto recognizer = std::make_shared<FakeRecognizer>();
  controller.setTextRecognizerForTesting(recognizer);
  // The phase starts as running so that the change to the approval question and back is seen as
  // exactly two steps.
  controller.setPhase(PluginController::Phase::running);
  std::vector<std::optional<PluginController::Phase>> phases;
  QObject::connect(&controller, &platform::ObservableObject::didChange, [&](const QString& property) {
    if (property == QLatin1String("phase")) phases.push_back(controller.phase());
  });
  // The files are read before the run and compared at the end, because answering a request must
  // not alter the workspace.
  const QByteArray a = bytesOf(QStringLiteral("notes/a.md"));
  const QByteArray b = bytesOf(QStringLiteral("notes/b.md"));

  const QString url = QStringLiteral("https://%1/v1/items").arg(apiHost);
  const std::vector<PluginResult> script{
      ask(QStringLiteral("doc"), Request::ReadDocument{QStringLiteral("notes/b.md")}),
      ask(QStringLiteral("img"), Request::ReadAttachment{QStringLiteral("images/photo.png")}),
      ask(QStringLiteral("small"), Request::Compress{QStringLiteral("images/photo.png"), 0.8}),
      ask(QStringLiteral("part"), Request::Crop{QStringLiteral("images/photo.png"), 2, 3, 8, 4}),
      ask(QStringLiteral("ocr"), Request::RecognizeText{QStringLiteral("images/photo.png")}),
      ask(QStringLiteral("api"), Request::Network{url, QStringLiteral("GET"), std::nullopt, {}}),
      finish(QStringLiteral("# Note\n\nDone.\n")),
  };
  // at() throws on an eighth pass, so a loop that went on after the final text would not pass
  // unnoticed.
  const auto scripted = plugin([&](int pass) { return script.at(pass); });
  const auto invocation = this->invocation(Event::Kind::apply);
  const auto outcome = finished({package(), snapshot(), true, [] {},
                                 [&controller, invocation, url](PluginNetworkAccess::Approval approval) {
                                   EXPECT_EQ(approval.url, url);
                                   return controller.askNetworkApproval(std::move(approval), invocation);
                                 }});

  ASSERT_TRUE(outcome->execution) << outcome->error.toStdString();
  const auto* text = outcome->execution->result.result.as<PluginResult::Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, QStringLiteral("# Note\n\nDone.\n"));
  ASSERT_EQ(scripted->inputs().size(), script.size());
  struct Answer {
    const char* id;
    const char* kind;
    QString value;
    // Undefined is what looking up a missing key gives, so the rows other than the network one
    // also check that no status was sent.
    QJsonValue status;
  };
  // An image that is read comes back whole as base64, while a compressed or cropped one comes back
  // as its media type only. Its bytes are kept on the host's side and are checked further down.
  const Answer answers[] = {
      {"doc", "text", QStringLiteral("# B\n\nTea at four.\n"), QJsonValue::Undefined},
      {"img", "base64", QString::fromLatin1(photoBytes_.toBase64()), QJsonValue::Undefined},
      {"small", "asset", QStringLiteral("image/jpeg"), QJsonValue::Undefined},
      {"part", "asset", QStringLiteral("image/png"), QJsonValue::Undefined},
      {"ocr", "text", QStringLiteral("Tea at four\nRoom 12"), QJsonValue::Undefined},
      {"api", "http", QStringLiteral("[1,2,3,4]"), 200},
  };
  for (int pass = 0; pass < int(script.size()); ++pass) {
    SCOPED_TRACE(pass);
    const QJsonArray responses = scripted->responsesOn(pass);
    // One answer is added for each pass. On pass 3, for example, there are three, and the last is
    // "small", found at index 2 of the table.
    ASSERT_EQ(responses.size(), pass);
    if (pass == 0) continue;
    const Answer& expected = answers[pass - 1];
    const QJsonObject last = responses.last().toObject();
    EXPECT_EQ(last.value(QStringLiteral("id")).toString(), QLatin1String(expected.id));
    EXPECT_EQ(last.value(QStringLiteral("kind")).toString(), QLatin1String(expected.kind));
    EXPECT_EQ(last.value(QStringLiteral("value")).toString(), expected.value);
    EXPECT_EQ(last.value(QStringLiteral("status")), expected.status);
    // Earlier answers stay as they were.
    EXPECT_EQ(responses.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("doc"));
  }
  const auto& assets = outcome->execution->assets;
  ASSERT_EQ(assets.size(), 2u);
  // These three bytes open a JPEG file, so the PNG was really converted and not just labelled
  // anew.
  EXPECT_TRUE(assets.at(QStringLiteral("small")).startsWith("\xff\xd8\xff"));
  const QImage part = QImage::fromData(assets.at(QStringLiteral("part")), "PNG");
  // The crop asked for 8 by 4 pixels starting at (2, 3), which lies well inside the 24 by 16
  // photo.
  EXPECT_EQ(part.size(), QSize(8, 4));
  EXPECT_EQ(recognizer->calls, 1);
  EXPECT_EQ(server.requestCount(), 1);
  ASSERT_TRUE(server.lastRequest());
  EXPECT_EQ(server.lastRequest()->target, "/v1/items");
  // Asking for approval shows the preview phase, and accepting it brings the running phase back.
  // No other change of phase is expected.
  EXPECT_EQ(phases, (std::vector<std::optional<PluginController::Phase>>{PluginController::Phase::preview,
                                                                         PluginController::Phase::running}));
  EXPECT_EQ(invocation->panel->model().content(), PluginNativePanel::Model::Content::running);
  EXPECT_EQ(bytesOf(QStringLiteral("notes/a.md")), a);
  EXPECT_EQ(bytesOf(QStringLiteral("notes/b.md")), b);
}

// Each row gives the error that ends the run and the number of passes before it. A pass count of 0
// means the input was refused before the plugin saw anything.
TEST_F(PluginControllerExecuteTest, EndsTheRunAtTheFirstLimitBeforeAnythingIsSent) {
  const auto read = [](int pass) {
    // The id contains the pass number, so repeated reads do not share one.
    return ask(QStringLiteral("r%1").arg(pass), Request::ReadDocument{QStringLiteral("notes/a.md")});
  };
  // Builds a script that gives its first result on pass 0 and the second on every later pass. Rows
  // that are stopped at the request never reach the second.
  const auto then = [](PluginResult first, PluginResult next) {
    return [first, next](int pass) { return pass == 0 ? first : next; };
  };
  const PluginResult done = finish(QStringLiteral("done"));
  const auto network =
      ask(QStringLiteral("api"),
          Request::Network{QStringLiteral("https://api.test.example/x"), QStringLiteral("GET"), std::nullopt, {}});
  // With the row that sends 600,000 letters this makes at least 1,100,000 bytes, above the limit
  // of 1,048,576. Either part alone stays below it, so only the added answer can cause the error.
  put(QStringLiteral("notes/big.md"), QByteArray(500000, 'b'));
  int checks = 0;
  // The later fields have defaults, so a row lists values only as far as the first thing it
  // changes. A new field belongs at the end, or the existing rows would shift.
  struct LoopCase {
    const char* name;
    ScriptedPlugin::Script script;
    const char* error;  // "" when the run ends with its text
    int passes;
    PluginSnapshot snapshot = PluginControllerExecuteTest::snapshot();
    bool network = true;
    bool withWorkspace = true;
    PluginController::Check check = [] {};
    std::optional<Event::Kind> approval = std::nullopt;
  };
  const LoopCase cases[] = {
      {"eight reads are answered; the ninth request is refused", [&](int pass) { return pass < 9 ? read(pass) : done; },
       "request-limit", 9},
      {"a snapshot without an answers list never reaches the plugin", read, "invalid-response", 0,
       [] {
         // Removes the list itself and not just its contents, which is the difference this row is
         // about.
         PluginSnapshot plain = snapshot();
         plain.responses.reset();
         return plain;
       }()},
      {"a network request without declared hosts", then(network, done), "permission-denied", 1, snapshot(), false},
      {"a declined approval", then(network, done), "cancelled", 1, snapshot(), true, true, [] {}, Event::Kind::cancel},
      {"no approval at all (a background run)", then(network, done), "cancelled", 1},
      {"an attachment of exactly 393216 bytes",
       then(ask(QStringLiteral("x"), Request::ReadAttachment{QStringLiteral("images/exact.png")}), done), "", 2},
      {"an attachment of 400000 bytes",
       then(ask(QStringLiteral("x"), Request::ReadAttachment{QStringLiteral("images/large.png")}), done),
       "workspace-limit", 1},
      {"the same image compressed",
       then(ask(QStringLiteral("x"), Request::Compress{QStringLiteral("images/large.png"), 0.5}), done), "", 2},
      {"a workspace request without a workspace", read, "workspace-required", 1, snapshot(), true, false},
      {"an answer that pushes the input past 1 MiB",
       then(ask(QStringLiteral("x"), Request::ReadDocument{QStringLiteral("notes/big.md")}), done),
       "host-response-limit", 1, snapshot(QString(600000, u'n'))},
      {"input over 1 MiB before any answer", read, "input-limit", 0, snapshot(QString(1048577, u'n'))},
      {"a check that throws after the first run", read, "the document changed", 1, snapshot(), true, true,
       [&checks] {
         // The check passes on its first call, before the plugin runs, and throws on its second,
         // after one pass. Only this row touches the counter, so its position in the table does
         // not matter.
         if (++checks == 2) throw std::runtime_error("the document changed");
       }},
  };
  for (const LoopCase& loopCase : cases) {
    SCOPED_TRACE(loopCase.name);
    // A new plugin for each row starts the pass number and the recorded inputs from nothing.
    const auto scripted = plugin(loopCase.script);
    Run run{package(loopCase.network), loopCase.snapshot, loopCase.withWorkspace, loopCase.check, {}};
    // Without a kind of approval the callback stays empty, as in a run that has no panel to ask
    // with.
    if (loopCase.approval) {
      const auto made = invocation(*loopCase.approval);
      run.approve = [made](PluginNetworkAccess::Approval approval) {
        return PluginController::shared().askNetworkApproval(std::move(approval), made);
      };
    }
    const auto outcome = finished(std::move(run));
    EXPECT_EQ(outcome->error, QString::fromUtf8(loopCase.error));
    EXPECT_EQ(int(scripted->inputs().size()), loopCase.passes);
    if (QByteArrayView(loopCase.name).startsWith("eight")) {
      // Passes 0 to 7 each ask and get an answer. Pass 8 sees all eight and asks for a ninth,
      // which is refused, hence nine passes in the table.
      EXPECT_EQ(scripted->responsesOn(8).size(), 8);
    }
    if (QByteArrayView(loopCase.name).startsWith("an attachment of exactly")) {
      // Base64 turns three bytes into four characters, and 393,216 divides evenly by three:
      // 131,072 groups give 524,288 characters with no padding.
      EXPECT_EQ(scripted->responsesOn(1).at(0).toObject().value(QStringLiteral("value")).toString().size(), 524288);
    }
    if (QByteArrayView(loopCase.name).startsWith("the same image")) {
      ASSERT_TRUE(outcome->execution);
      // Reading this 400,000-byte file is refused in the row before. Compressing it succeeds,
      // because the result is kept as an asset and not put into the input.
      EXPECT_TRUE(outcome->execution->assets.contains(QStringLiteral("x")));
    }
  }
}

TEST_F(PluginControllerExecuteTest, CropsOverThirtyTwoMebibytesEndTheRun) {
  // 9.6 MB of PNG a crop: the fourth passes 32 MiB.
  put(QStringLiteral("images/noise.png"), pngOf(noise(2000, 1600), 100));
  // The script never finishes by itself, so only a limit can end the run. Each crop covers the
  // whole picture: 2,000 by 1,600 pixels of three bytes are 9,600,000 bytes. Three make 28.8
  // million, under 33,554,432, and four make 38.4 million.
  const auto scripted = plugin([](int pass) {
    return ask(QStringLiteral("c%1").arg(pass), Request::Crop{QStringLiteral("images/noise.png"), 0, 0, 2000, 1600});
  });
  const auto outcome = finished(plainRun());
  EXPECT_EQ(outcome->error, QStringLiteral("input-limit"));
  const int passes = int(scripted->inputs().size());
  EXPECT_EQ(passes, 4);
  // The fourth crop is refused before it is answered, so the last pass saw the three before it.
  EXPECT_EQ(scripted->responsesOn(passes - 1).size(), passes - 1);
}

// The cancel has to travel from the task through the controller to the request that the recognizer
// polls. Stopping the task alone would leave the recognizer working.
TEST_F(PluginControllerExecuteTest, CancellingDuringRecognitionCancelsTheRecognizer) {
  auto recognizer = std::make_shared<FakeRecognizer>();
  // Set before the controller gets the recognizer, so the first call already waits.
  recognizer->waitForCancel = true;
  PluginController::shared().setTextRecognizerForTesting(recognizer);
  const auto scripted = plugin([](int pass) {
    return pass == 0 ? ask(QStringLiteral("ocr"), Request::RecognizeText{QStringLiteral("images/photo.png")})
                     : finish(QStringLiteral("done"));
  });
  async::TaskHandle<void> task;
  const auto outcome = start(plainRun(), &task);
  // Cancelling before recognition has begun would end the run somewhere else, and the recognizer
  // would never see the cancel.
  ASSERT_TRUE(testwait::runUntil([&] { return recognizer->started.load(); }));
  task.cancel();
  ASSERT_TRUE(testwait::runUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->error, QStringLiteral("cancelled"));
  // Tells a cancel that arrived from a wait that simply ran out, since perform() returns nothing
  // in both cases.
  EXPECT_TRUE(recognizer->sawCancel);
  // The fast level is not tried after a cancelled attempt, and the plugin is not run again.
  EXPECT_EQ(recognizer->calls, 1);
  EXPECT_EQ(scripted->inputs().size(), 1u);
}

// The text passed in differs from the file on disk, so the links have to come from the text. It
// holds one ordinary link, one wiki link without a file, and one link inside a code span.
TEST_F(PluginControllerExecuteTest, CapturesTheWorkspaceWithTheDocumentsReferences) {
  std::optional<PluginWorkspaceSnapshot> captured;
  // The result goes out through a pointer parameter, because captures would not outlive the call
  // that creates the task.
  auto capture = [](QString root, std::optional<PluginWorkspaceSnapshot>* captured) -> async::Task<void> {
    *captured = co_await PluginController::captureWorkspace(
        QUrl::fromLocalFile(root), QUrl::fromLocalFile(root + QStringLiteral("/notes/a.md")),
        QStringLiteral("See [b](b.md), [[missing]] and `[c](c.md)`.\n"));
  };
  async::spawnOnMain(capture(root_, &captured));
  ASSERT_TRUE(testwait::runUntil([&] { return captured.has_value(); }));
  EXPECT_EQ(captured->document, QStringLiteral("notes/a.md"));
  // Three references are written but two are expected: the one between backticks is code and does
  // not count.
  ASSERT_EQ(captured->links.size(), 2u);
  EXPECT_EQ(captured->links[0].target, QStringLiteral("b.md"));
  // The target is kept as written, while the path is resolved from the note's own folder and given
  // relative to the root.
  EXPECT_EQ(captured->links[0].path, QStringLiteral("notes/b.md"));
  // A reference that leads to no file is still listed, so a plugin can report it as broken.
  EXPECT_EQ(captured->links[1].target, QStringLiteral("missing"));
  EXPECT_EQ(captured->links[1].kind, PluginWorkspaceSnapshot::Link::Kind::wiki);
}

}  // namespace
}  // namespace nv
