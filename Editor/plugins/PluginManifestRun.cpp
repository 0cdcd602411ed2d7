// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLimits.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/ValidatedPluginResult.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// Language and renderer must match on the same block: a block for this language with another
// renderer does not count, nor does a script block for another language. Absent contributions or
// blocks give false.
bool declaresScriptBlock(const std::optional<PluginContributions>& contributions, const QString& language) {
  if (!contributions || !contributions->blocks()) return false;
  const auto& blocks = *contributions->blocks();
  return std::any_of(blocks.begin(), blocks.end(), [&](const PluginContributions::Block& block) {
    return block.language() == language && block.renderer() == PluginContributions::Block::Renderer::script;
  });
}

}  // namespace

void PluginManifest::validate(const PluginSnapshot& snapshot) const {
  // The snapshot's own rules run before the comparisons with the manifest, so their error is the
  // one reported when both would fail.
  snapshot.validate();
  if (snapshot.api != api_ || snapshot.scope != scope()) {
    throw PluginKitError(plugincode::invalidSnapshot, "Snapshot API and scope must match the manifest.");
  }
  if (ui() && snapshot.params) ui()->validate(*snapshot.params);

  const std::optional<PluginHostEvent>& event = snapshot.event;
  if (event && event->kind() == PluginHostEvent::Kind::renderBlock) {
    // Rendering has its own conditions and returns before the workspace and trigger checks below.
    // The workspace must therefore be absent even for a plugin that holds "workspace.read", and
    // the responses must be present but empty. The event's action carries the block's language; a
    // missing action is looked up as an empty string.
    const bool fits = snapshot.api == 4 && !snapshot.workspace && snapshot.responses && snapshot.responses->empty() &&
                      platform::textutil::utf8Length(snapshot.text) <= PluginLimits::renderBlockBytes &&
                      declaresScriptBlock(contributions(), event->action().value_or(QString()));
    if (!fits) throw PluginKitError(plugincode::invalidEvent, "Invalid fenced block rendering invocation.");
    return;
  }
  // The comparison works both ways: workspace data without the permission fails, and so does the
  // permission without the data.
  if (snapshot.workspace.has_value() != readsWorkspace()) {
    throw PluginKitError(plugincode::invalidWorkspace, "Snapshot workspace data must match the manifest permission.");
  }
  if (!event) return;
  // A view action depends on the view permission and needs no trigger entry. Any other kind must
  // be listed in the triggers, and an absent list registers nothing.
  const bool registered =
      event->kind() == PluginHostEvent::Kind::viewAction
          ? allows(Permission::view)
          : triggers() && std::find(triggers()->begin(), triggers()->end(), event->kind()) != triggers()->end();
  if (!registered) throw PluginKitError(plugincode::invalidEvent, "The manifest did not register this event.");
}

void PluginManifest::authorize(const ValidatedPluginResult& validated,
                               const std::optional<PluginHostEvent>& event) const {
  const PluginResult& result = validated.result;
  if (event && event->kind() == PluginHostEvent::Kind::renderBlock) {
    // The kind of result decides here and the permissions are not consulted. Only text is
    // measured, in UTF-8 bytes; an error or noop passes whatever its size.
    const auto* text = result.as<PluginResult::Text>();
    const bool bounded = (text && platform::textutil::utf8Length(text->text) <= PluginLimits::renderBlockBytes) ||
                         result.as<PluginResult::Error>() || result.as<PluginResult::Noop>();
    if (!bounded) {
      throw PluginKitError(plugincode::permissionDenied, "Fenced block rendering accepts only a bounded text result.");
    }
    return;
  }
  // False both for a user's command, which has no event, and for a view action; every other event
  // that gets this far makes the run automatic.
  const bool automatic = event && event->kind() != PluginHostEvent::Kind::viewAction;
  const auto require = [](bool rule) {
    if (!rule) throw PluginKitError(plugincode::permissionDenied, "The plugin result exceeds its granted permissions.");
  };
  if (result.as<PluginResult::Edits>()) require(!automatic);
  if (const auto* request = result.as<PluginResult::Request>()) {
    using R = PluginHostRequest;
    const R::Operation& operation = request->request.operation();
    if (std::holds_alternative<R::ReadDocument>(operation)) {
      require(allows(Permission::documentRead));
    } else if (const auto* network = std::get_if<R::Network>(&operation)) {
      // This must stay ahead of the next call, which dereferences the host list: require throws
      // when the list is absent or empty.
      require(allows(Permission::network) && !automatic && networkHosts() && !networkHosts()->isEmpty());
      PluginNetworkAccess::validate(network->url, network->method, network->body, *networkHosts(), network->headers);
    } else {
      // Every operation other than a document read or a network request lands here, so a new
      // alternative would be governed by the attachment permission until it gets its own branch.
      require(allows(Permission::attachmentRead));
    }
  }
  if (const auto* writes = result.as<PluginResult::WorkspaceWrites>()) {
    require(!automatic);
    // Each write is judged by its own content, so a batch mixing documents and attachments needs
    // both write permissions, and one refused write rejects the whole result.
    for (const PluginWorkspaceWrite& write : writes->writes) {
      const bool document = std::holds_alternative<PluginWorkspaceWrite::Document>(write.content());
      require(allows(document ? Permission::documentWrite : Permission::attachmentWrite));
    }
  }
  if (result.as<PluginResult::View>()) require(allows(Permission::view) && !automatic);
}

}  // namespace nv
