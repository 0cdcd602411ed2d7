// SPDX-License-Identifier: GPL-3.0-or-later
// What the host does for one plugin request, off the main thread: workspace
// reads, image compression and cropping, text recognition; and the
// workspace snapshot a run starts from.
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "App/look/MarkdownExtensions.h"
#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginHostRequest.h"
#include "Editor/plugins/PluginHostResponse.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "Editor/plugins/PluginWorkspaceSnapshot.h"
#include "MarkdownEngine/syntax/tree/MarkdownSourceReference.h"
#include "Platform/async/Detached.h"

namespace nv {

namespace {

// One more than a snapshot may hold, so that too many references fail there.
constexpr qint64 workspaceReferenceLimit = PluginWorkspaceSnapshot::maxLinks + 1;

}  // namespace

// Works from its arguments alone, since execute calls it on a worker. The first part of the pair
// is the answer the plugin will see; the second holds image bytes for the host and is empty for
// plain reads. Failures leave as exceptions and end the run.
std::pair<PluginHostResponse, std::optional<QByteArray>> PluginController::performHostOperation(
    const PluginHostRequest& request, const PluginWorkspaceAccess& workspace, std::stop_token stop) {
  using Kind = PluginHostResponse::Kind;
  const QString& id = request.id();
  const PluginHostRequest::Operation& operation = request.operation();
  if (const auto* read = std::get_if<PluginHostRequest::ReadDocument>(&operation))
    return {PluginHostResponse::make(id, Kind::text, workspace.readDocument(read->path, stop)), std::nullopt};
  if (const auto* read = std::get_if<PluginHostRequest::ReadAttachment>(&operation)) {
    const qint64 limit = PluginWorkspaceAccess::applicationAttachmentLimit;
    const QByteArray data = workspace.readAttachment(read->path, limit, stop);
    // Data of exactly the limit passes. The test comes before the encoding because base64 turns
    // every 3 bytes into 4 characters, so 300000 bytes become 400000 characters in the answer, and
    // those count when execute validates the grown snapshot.
    if (data.size() > limit) throw PluginKitError(plugincode::inputLimit, QString());
    return {PluginHostResponse::make(id, Kind::base64, QString::fromLatin1(data.toBase64())), std::nullopt};
  }
  if (const auto* compress = std::get_if<PluginHostRequest::Compress>(&operation)) {
    const QImage image = workspace.readAttachmentImage(compress->path, stop);
    // The plugin is told only the media type. The JPEG bytes travel beside the answer, and execute
    // files them under this request's id, so they do not use up the plugin's input limit.
    PluginHostResponse answer = PluginHostResponse::make(id, Kind::asset, QStringLiteral("image/jpeg"));
    return {std::move(answer), PluginAttachmentProcessing::compress(image, compress->quality, stop)};
  }
  if (const auto* crop = std::get_if<PluginHostRequest::Crop>(&operation)) {
    const QImage image = workspace.readAttachmentImage(crop->path, stop);
    // The same split as for compress, with PNG as the type named to the plugin.
    PluginHostResponse answer = PluginHostResponse::make(id, Kind::asset, QStringLiteral("image/png"));
    return {std::move(answer),
            PluginAttachmentProcessing::crop(image, crop->x, crop->y, crop->width, crop->height, stop)};
  }
  // Network and text recognition requests would end here too; execute handles both in branches of
  // its own before it calls this method.
  throw PluginKitError(plugincode::invalidRequest, QString());
}

// Runs on a worker with a recognizer picked by the caller. It is apart from performHostOperation
// because recognition needs a cancellation object besides the stop token.
PluginHostResponse PluginController::recognizeText(const PluginHostRequest& request,
                                                   const PluginWorkspaceAccess& workspace,
                                                   PluginAttachmentProcessing::OCRCancellation& cancellation,
                                                   PluginAttachmentProcessing::TextRecognizer& recognizer,
                                                   std::stop_token stop) {
  const auto* recognize = std::get_if<PluginHostRequest::RecognizeText>(&request.operation());
  if (!recognize) throw PluginKitError(plugincode::invalidRequest, QString());
  const QImage image = workspace.readAttachmentImage(recognize->path, stop);
  // Two ways to stop are handed on: the token of the detached work, and the object that execute's
  // cancellation handler sets from outside.
  const QString text = PluginAttachmentProcessing::recognizeText(image, &cancellation, stop, recognizer);
  return PluginHostResponse::make(request.id(), PluginHostResponse::Kind::text, text);
}

// Takes its arguments by value and copies them into the worker's lambda, so neither the coroutine
// nor the worker depends on the caller's objects or on the controller.
async::Task<PluginWorkspaceSnapshot> PluginController::captureWorkspace(QUrl root, QUrl document, QString text) {
  std::function<PluginWorkspaceSnapshot(std::stop_token)> capture = [root, document, text](std::stop_token stop) {
    // Collection stops at the limit, so a text with a huge number of references does not build an
    // unbounded list before the snapshot refuses it.
    const std::vector<MarkdownSourceReference> found =
        MarkdownSourceReference::collect(text, markdownExtensions(), workspaceReferenceLimit, stop);
    std::vector<PluginWorkspaceSnapshot::Reference> references;
    references.reserve(found.size());
    for (const MarkdownSourceReference& reference : found)
      references.push_back(PluginWorkspaceSnapshot::Reference::from(reference));
    // The references keep the order in which they were collected, and the same stop token covers
    // both collecting and capturing.
    return PluginWorkspaceSnapshot::capture(root, document, references, stop);
  };
  co_return co_await async::detached(platform::workqueue::QualityOfService::userInteractive, std::move(capture));
}

PluginWorkspaceAccess PluginController::workspaceAccess(const QUrl& root) { return PluginWorkspaceAccess(root); }

}  // namespace nv
