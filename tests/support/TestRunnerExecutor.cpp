// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestRunnerExecutor.h"

#include <QUuid>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/RunnerTestClient.h"

namespace nv::testing {

using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;

// Runs one plugin payload through a runner client of its own and waits for the result. The request
// is built from the package and snapshot and sent once; the loop then polls in short waits, so a
// stop, a reply, the runner's exit and the deadline are each noticed. Output is returned, and
// every other ending is an exception. The client is local to the call, so calls on one executor
// share only the runner path, which is just read.
QByteArray TestRunnerExecutor::execute(const PluginPackage& package, const PluginSnapshot& snapshot,
                                       std::stop_token stop) const {
  RunnerTestClient client(runnerPath_);
  const QByteArray input = writeJSON(snapshot.toJSON());
  RunnerRequest request;
  request.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  request.input = input.toStdString();
  if (package.payload().kind() == PluginPackage::Payload::Kind::javascript) {
    request.method = RunnerRequest::Method::execute;
    request.script = package.payload().source().toStdString();
  } else {
    request.method = RunnerRequest::Method::executeMarkdownCheckWasm;
    request.module = package.payload().module().toStdString();
  }
  const std::int64_t call = client.send(request);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    // Checked before the reply, so a requested stop wins even when output is already waiting.
    if (stop.stop_requested()) {
      RunnerRequest cancel;
      cancel.method = RunnerRequest::Method::cancel;
      // The cancel names the run by its request id, but its own reply is matched by the call
      // number `send` returns. That reply is asked for before the throw, which destroys the
      // client.
      cancel.id = request.id;
      client.replyTo(client.send(cancel));
      throw CancellationError();
    }
    const std::optional<RunnerReply> reply = client.replyTo(call, std::chrono::milliseconds(20));
    if (reply && reply->kind == RunnerReply::Kind::output) return QByteArray::fromStdString(reply->output);
    if (reply && reply->kind == RunnerReply::Kind::error)
      throw PluginKitError(QString::fromStdString(reply->error), QStringLiteral("Restricted runtime failed."));
    // A reply of any other kind, or a runner that has exited, ends the wait early. The zero
    // timeout makes this a check, not a pause.
    if (reply || client.waitForExit(std::chrono::milliseconds(0))) break;
  }
  throw PluginKitError(plugincode::runnerFailure, QStringLiteral("Restricted runtime failed."));
}

}  // namespace nv::testing
