// SPDX-License-Identifier: GPL-3.0-or-later
// The host-request loop: a plugin run answered request by request, the
// snapshot growing by one answer per pass, until the plugin gives its final
// result. The loop runs on the main thread and changes nothing: file reads,
// image work, recognition and HTTPS run detached, and the caller's check
// runs after every suspension.
#include <functional>
#include <utility>
#include <variant>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerExecution.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginHostRequest.h"
#include "Editor/plugins/PluginHostResponse.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "Platform/async/Cancellation.h"
#include "Platform/async/Detached.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {

namespace {

// Drives one plugin run as repeated full executions of the same package. Each pass sends the whole
// snapshot as JSON, validates the output and checks it against the manifest; a final result ends
// the loop, and a request is carried out and its answer appended to the snapshot for the next
// pass. Images take a second path: their bytes go into a map by request id and come back with the
// result, while the plugin gets only a short answer. Failures, refusals and cancellation leave as
// exceptions, so a returned Execution means that the last output passed validation.
constexpr QLatin1StringView hostResponseLimitCode{"host-response-limit"};
constexpr QLatin1StringView hostRequestLimitCode{"request-limit"};
constexpr QLatin1StringView workspaceRequiredCode{"workspace-required"};
// Bytes of images that compress and crop may keep for one run.
constexpr qint64 hostAssetByteLimit = 33554432;
constexpr auto hostRequestWork = platform::workqueue::QualityOfService::userInteractive;

// The message stays empty on purpose: PluginController::message takes an input-limit error that
// carries text as a statement about the document's own size, which a host request's limit is not.
[[noreturn]] void failHostRequest(QLatin1StringView code) { throw PluginKitError(code, QString()); }

// The manifest's rules for the snapshot; input over the limit once answers
// were added is the answers' fault.
void validateRunInput(const PluginManifest& manifest, const PluginSnapshot& snapshot) {
  try {
    manifest.validate(snapshot);
  } catch (const PluginKitError& error) {
    // The bare throw passes on the original error with its message, so a first pass that is
    // already too large is still reported as the document's size and not blamed on answers.
    if (error.code() != plugincode::inputLimit || !snapshot.responses || snapshot.responses->empty()) throw;
    throw PluginKitError(hostResponseLimitCode, QStringLiteral("The combined plugin input exceeds 1 MiB."));
  }
}

}  // namespace

// Every argument is taken by value, because the coroutine goes on after its caller's expressions
// are gone. An empty workspace limits the run to network requests, and an empty approveNetwork
// refuses those.
async::Task<PluginController::Execution> PluginController::execute(PluginPackage package, PluginSnapshot snapshot,
                                                                   std::optional<PluginWorkspaceAccess> workspace,
                                                                   bool background, Check check,
                                                                   ApproveNetwork approveNetwork) {
  const PluginManifest& manifest = package.manifest();
  std::map<QString, QByteArray> assets;
  qint64 assetTotal = 0;
  for (;;) {
    // The return value is not used, so check can stop the run only by throwing.
    check();
    // Repeated on each pass because the answer added by the pass before may have pushed the
    // snapshot over a limit.
    validateRunInput(manifest, snapshot);
    const QByteArray output = co_await runtime_.execute(package, writeJSON(snapshot.toJSON()), background);
    check();
    // Validation and the manifest's authorization both come before the output is acted on or
    // returned, so a request is never carried out on the strength of unchecked output.
    ValidatedPluginResult validated = PluginResultValidator::validate(output, snapshot);
    manifest.authorize(validated, snapshot.event);
    const auto* asked = validated.result.as<PluginResult::Request>();
    if (!asked) co_return Execution{std::move(validated), std::move(assets)};
    // Tested before any work is done. With N for maxResponses, request N is still answered, as N -
    // 1 answers are held, and request N + 1 throws. A snapshot without a response list has nowhere
    // to put an answer and fails the same way, which is what allows the dereference at the end of
    // the pass.
    if (!snapshot.responses || snapshot.responses->size() >= std::size_t(PluginSnapshot::maxResponses))
      failHostRequest(hostRequestLimitCode);
    const PluginHostRequest request = asked->request;
    // Points into request, a local of this pass, so it stays valid across the awaits below.
    const auto* network = std::get_if<PluginHostRequest::Network>(&request.operation());
    // These two tests guard the later dereferences of networkHosts() and workspace; keep them
    // ahead of the branches.
    if (network && !manifest.networkHosts()) throw PluginKitError(plugincode::permissionDenied, QString());
    if (!network && !workspace) failHostRequest(workspaceRequiredCode);

    std::optional<PluginHostResponse> answer;
    std::optional<QByteArray> image;
    if (network) {
      // Prepared once and used for both the approval and the exchange, so the request that was
      // approved is the one that is sent.
      const PluginNetworkAccess::PreparedRequest prepared = PluginNetworkAccess::prepare(
          network->url, network->method, network->body, *manifest.networkHosts(), network->headers);
      bool approved = false;
      if (approveNetwork) approved = co_await approveNetwork(prepared.approval());
      // Runs before the answer is read, so a run that is no longer current ends with the error
      // from check and not as a plain cancellation.
      check();
      if (!approved) throw CancellationError();
      const NetworkRequest perform = networkRequest_ ? networkRequest_ : NetworkRequest(&PluginNetworkAccess::request);
      // The lambda owns copies of all it uses and does not capture the controller, as it runs on
      // another thread.
      std::function<PluginNetworkAccess::Response(std::stop_token)> exchange =
          [prepared, perform](std::stop_token stop) { return perform(prepared, stop); };
      const PluginNetworkAccess::Response response = co_await async::detached(hostRequestWork, std::move(exchange));
      answer = PluginHostResponse::make(request.id(), PluginHostResponse::Kind::http, response.body, response.status);
    } else if (std::holds_alternative<PluginHostRequest::RecognizeText>(request.operation())) {
      // Shared between the worker, which reads it during recognition, and the cancellation
      // handler, so it lives as long as either of them needs it.
      auto cancellation = std::make_shared<PluginAttachmentProcessing::OCRCancellation>();
      // The engine is found on the worker: making it may load its data.
      std::function<PluginHostResponse(std::stop_token)> recognition =
          [request, access = *workspace, cancellation, recognizer = textRecognizer_](std::stop_token stop) {
            return recognizeText(request, access, *cancellation,
                                 recognizer ? *recognizer : PluginAttachmentProcessing::tesseractRecognizer(), stop);
          };
      // Must exist before the await and stay in scope through it; otherwise cancelling the task
      // would not reach a recognition already under way.
      const async::CancellationHandler onCancel(std::function<void()>([cancellation] { cancellation->cancel(); }));
      answer = co_await async::detached(hostRequestWork, std::move(recognition));
    } else {
      std::function<std::pair<PluginHostResponse, std::optional<QByteArray>>(std::stop_token)> operation =
          [request, access = *workspace](std::stop_token stop) { return performHostOperation(request, access, stop); };
      auto [response, bytes] = co_await async::detached(hostRequestWork, std::move(operation));
      answer = std::move(response);
      image = std::move(bytes);
    }

    if (image) {
      // The total covers the whole run, not one image: 20000000 bytes and then 13554432 bytes
      // reach exactly 33554432 and pass, and one byte more throws before the image is stored.
      assetTotal += image->size();
      if (assetTotal > hostAssetByteLimit) failHostRequest(plugincode::inputLimit);
      assets[request.id()] = std::move(*image);
    }
    check();
    // Each branch above has set answer or thrown, so the dereference holds.
    snapshot.responses->push_back(std::move(*answer));
  }
}

}  // namespace nv
