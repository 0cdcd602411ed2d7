// SPDX-License-Identifier: GPL-3.0-or-later
// Following links from the editor: wiki links through the document index,
// Markdown links through the file system, heading links in the editor
// itself and inline commands through the installed plugins. A target opens
// through the workspace window, in the window's own editor, or in a
// document window of its own; what to show there travels as a pending
// reveal that the target pane delivers once its editor shows the document.
#include <QCoreApplication>
#include <QUrl>
#include <variant>

#include "App/editorwindow/EditorAlert.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/PendingRevealDelivery.h"
#include "App/find/FindModel.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/StandaloneEditors.h"
#include "App/plugincontrol/PluginController.h"
#include "Editor/documents/LocalDocumentLink.h"
#include "Editor/workspace/WikiLinks.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/files/Paths.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// A note without a file keeps having no URL here, so resolve() is told there is no source document
// instead of being given an empty path.
std::optional<QUrl> sourceFileURL(const std::optional<QString>& fileURL) {
  if (!fileURL) return std::nullopt;
  return QUrl::fromLocalFile(*fileURL);
}

// Runs a plugin from an inline-command link when it declares an inline
// entry of the command style.
bool runsFromInlineCommand(const InstalledPlugin& plugin) {
  const std::optional<PluginContributions>& contributions = plugin.manifest.contributions();
  // The contributions and their inline list may each be absent; either way there is nothing to
  // run.
  if (!contributions || !contributions->inline_()) return false;
  for (const PluginContributions::Inline& entry : *contributions->inline_()) {
    if (entry.style() == PluginContributions::Inline::Style::command) return true;
  }
  return false;
}

}  // namespace

// What ownSide's navigation action works from: the side and the index held
// weakly, the rest as it was when the action was installed.
struct MarkdownEditorPane::NavigationContext {
  // The side itself stores the closure that owns this context, so a shared pointer here would keep
  // the side alive through itself.
  std::weak_ptr<EditorSide> side;
  QPointer<DocumentIndex> index;
  std::function<bool()> canEdit;
  std::optional<QString> fileURL;
  QPointer<MarkdownEditorPane> pane;  // for linkedDocumentUnavailable
  bool hasWorkspaceSide = false;
  std::optional<EditorSide::Navigate> navigate;
  std::function<void(const QString& url)> openLinked;

  void reportUnavailable() const {
    if (pane) pane->setLinkedDocumentUnavailable(true);
  }
};

// False comes back only for an external Markdown link, which is left to the caller. Everything
// else counts as handled, including a missing target and a link followed while editing is not
// allowed.
bool MarkdownEditorPane::followLink(const MarkdownLinkReference& link, MarkdownLinkOpenTarget target) {
  if (!canEdit()) return true;
  const std::optional<QString>& fileURL = inputs_.fileURL;
  switch (link.kind) {
    case MarkdownLinkReference::Kind::inlineCommand: {
      for (const InstalledPlugin& plugin : plugins_.installed()) {
        // The first enabled plugin with this id ends the search, whether or not it declares an
        // inline command; a disabled one is passed over.
        if (!plugin.enabled || plugin.manifest.id() != link.value) continue;
        if (runsFromInlineCommand(plugin)) plugins_.run(plugin, &inputs_.find->proxy(), inputs_.text.get);
        break;
      }
      return true;
    }
    case MarkdownLinkReference::Kind::markdown: {
      // Without a file there is no path to navigate to, so a heading link is revealed straight in
      // the editor. With a file, or for another target, the link goes on to resolve().
      if (target == MarkdownLinkOpenTarget::currentTab && !fileURL) {
        if (const std::optional<QString> heading = LocalDocumentLink::inDocumentHeading(link.value)) {
          inputs_.find->proxy().revealHeading(*heading);
          return true;
        }
      }
      const LocalDocumentLink resolved = LocalDocumentLink::resolve(link.value, sourceFileURL(fileURL));
      switch (resolved.kind) {
        case LocalDocumentLink::Kind::external:
          return false;
        case LocalDocumentLink::Kind::missing:
          setLinkedDocumentUnavailable(true);
          return true;
        case LocalDocumentLink::Kind::document: {
          std::optional<EditorReveal> reveal;
          if (resolved.heading) reveal = EditorReveal::heading(*resolved.heading);
          navigateTo(resolved.url.toLocalFile(), reveal, target);
          return true;
        }
      }
      return true;
    }
    case MarkdownLinkReference::Kind::wiki: {
      const WikiLinks::Target wiki = WikiLinks::target(link.value);
      if (!wiki.name.isEmpty()) {
        const std::optional<WorkspaceFile> file = WikiLinks::resolve(link.value, inputs_.index->files(), fileURL);
        // The lookup is not repeated after the refresh: this click ends in the alert, and only a
        // later one can profit from the renewed index.
        if (!file) {
          setLinkedDocumentUnavailable(true);
          inputs_.index->refresh();
          return true;
        }
        std::optional<EditorReveal> reveal;
        if (wiki.heading) reveal = EditorReveal::heading(*wiki.heading);
        navigateTo(file->url, reveal, target);
        return true;
      }
      if (!wiki.heading) return true;
      // openTarget recognizes the same document by its path, so a note without one bypasses it,
      // and the target is ignored.
      if (!fileURL) {
        inputs_.find->proxy().revealHeading(*wiki.heading);
        return true;
      }
      // The document itself, named as the same-document test names it.
      navigateTo(platform::paths::canonical(*fileURL), EditorReveal::heading(*wiki.heading), target);
      return true;
    }
  }
  return true;
}

void MarkdownEditorPane::navigateTo(const QString& url, const std::optional<EditorReveal>& reveal,
                                    MarkdownLinkOpenTarget target) {
  // The action is called through a copy, because navigating may make a pane install or clear
  // ownSide->navigate while the call is still running. With no action installed, nothing happens.
  if (const EditorSide::Navigate navigate = inputs_.ownSide->navigate) navigate(url, reveal, target);
}

// A missing Markdown target counts as followable, since followLink answers it with the alert. For
// a wiki link a name or a heading is enough; the index is not asked.
bool MarkdownEditorPane::canFollowLink(const MarkdownLinkReference& link) const {
  switch (link.kind) {
    case MarkdownLinkReference::Kind::markdown:
      return LocalDocumentLink::resolve(link.value, sourceFileURL(inputs_.fileURL)).kind !=
             LocalDocumentLink::Kind::external;
    case MarkdownLinkReference::Kind::wiki: {
      const WikiLinks::Target wiki = WikiLinks::target(link.value);
      return !wiki.name.isEmpty() || wiki.heading.has_value();
    }
    case MarkdownLinkReference::Kind::inlineCommand:
      return false;
  }
  return false;
}

// The action works on copies of the inputs, so a changed file or callback reaches it only when
// this runs again.
void MarkdownEditorPane::installNavigation() {
  EditorSide& ownSide = *inputs_.ownSide;
  if (!inputs_.isActive || !canEdit()) {
    ownSide.navigate = nullptr;
    return;
  }
  NavigationContext context;
  context.side = ownSide.weak_from_this();
  context.index = inputs_.index;
  // The function is copied, not its answer: openTarget asks again at the moment of navigating.
  context.canEdit = inputs_.canEdit;
  context.fileURL = inputs_.fileURL;
  context.pane = this;
  context.hasWorkspaceSide = inputs_.side != nullptr;
  context.navigate = inputs_.navigate;
  context.openLinked = inputs_.openLinked;
  ownSide.navigate = [context = std::move(context)](const QString& url, const std::optional<EditorReveal>& reveal,
                                                    MarkdownLinkOpenTarget target) {
    openTarget(context, url, reveal, target);
  };
}

// Expects url in canonical form, since it is compared as it stands. The target is checked first,
// then goes to one of four places: the workspace, this same document, a document window, or
// openLinked.
void MarkdownEditorPane::openTarget(const NavigationContext& context, const QString& url,
                                    const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target) {
  const std::shared_ptr<EditorSide> side = context.side.lock();
  if (!side || !context.canEdit || !context.canEdit()) return;
  // With /notes/a.md open, a link to /notes/a.md in the current tab is the same document and skips
  // the check on disk below; for any other target it is checked and opened like another file.
  const bool sameDocument = target == MarkdownLinkOpenTarget::currentTab && context.fileURL &&
                            platform::paths::canonical(*context.fileURL) == url;
  if (!sameDocument) {
    // Missing, not a document, or reached through a link: the index is stale.
    const std::optional<QUrl> existing = LocalDocumentLink::existingDocument(QUrl::fromLocalFile(url));
    if (!existing || existing->toLocalFile() != url) {
      context.reportUnavailable();
      if (context.index) context.index->refresh();
      return;
    }
  }
  // Counted only once the target has passed the checks, so an unavailable link leaves the number
  // as it was.
  ++side->navigationGeneration;
  if (context.hasWorkspaceSide && context.navigate && *context.navigate && Workspace::isDocument(url)) {
    (*context.navigate)(url, reveal, target);
    return;
  }
  // An older reveal still waiting must not move the caret after this jump, even when the new link
  // names no place. Clearing has to come before the requests below.
  side->reveals().clear();
  if (sameDocument) {
    if (reveal) side->reveals().request(*reveal, url);
    return;
  }
  if (side->window) {
    NativeTabRestoration::shared().beginUserInteraction();
    // The reveal travels in the receipt here and is not requested on this side, whose own document
    // stays as it is.
    auto receipt = std::make_shared<StandaloneEditors::Receipt>(side, url, reveal);
    StandaloneEditors::open(receipt, target, side->window, [pane = context.pane] {
      if (pane) pane->setLinkedDocumentUnavailable(true);
    });
    return;
  }
  // Requested before opening, since openLinked may show the document at once and the reveal must
  // already be waiting then.
  if (reveal) side->reveals().request(*reveal, url);
  if (context.openLinked) context.openLinked(url);
}

// The task is dropped before the release is queued, because deliverHeldKeys keeps the keys back
// while a reveal task is running.
void MarkdownEditorPane::cancelRevealTask() {
  if (!revealTask_) return;
  revealTask_.reset();
  releaseHeldKeysLater();
}

void MarkdownEditorPane::deliverPendingReveal() {
  // The release this queues runs from the event loop. If a new task has started by then,
  // deliverHeldKeys leaves the keys in the queue for that task.
  cancelRevealTask();
  EditorReveals& reveals = inputs_.ownSide->reveals();
  const int generation = reveals.generation();
  if (!inputs_.isActive || !canEdit() || !reveals.isPending(inputs_.fileURL)) return;
  PendingRevealDelivery::Context context;
  context.canEdit = inputs_.canEdit;
  context.reveals = &reveals;
  context.generation = generation;
  context.fileURL = inputs_.fileURL;
  context.find = inputs_.find;
  context.text = inputs_.text.get ? inputs_.text() : QString();
  context.documentID = inputs_.documentID;
  context.finished = [self = QPointer(this)] {
    if (self) self->releaseHeldKeysLater();
  };
  revealTask_ = std::make_unique<PendingRevealDelivery>(std::move(context));
  // The keys typed meanwhile land where the place puts the caret, not
  // where the opening left it.
  holdKeys();
  // Started last: should the task finish at once, its finished callback needs the key queue to
  // exist, as releaseHeldKeysLater does nothing without one.
  revealTask_->start();
}

void MarkdownEditorPane::setLinkedDocumentUnavailable(bool unavailable) {
  // A second failed link while the alert is up changes nothing, so alerts do not pile up.
  if (linkedDocumentUnavailable_ == unavailable) return;
  linkedDocumentUnavailable_ = unavailable;
  if (!unavailable) {
    // The member is emptied before the call, so whatever dismissing sets off finds no alert left
    // to dismiss.
    if (const std::function<void()> dismiss = std::exchange(dismissAlert_, {})) dismiss();
    return;
  }
  const EditorAlert alert{QCoreApplication::translate("MarkdownEditorPane", "The Operation Couldn’t Be Completed"),
                          QCoreApplication::translate("MarkdownEditorPane", "The linked document is unavailable."),
                          QCoreApplication::translate("MarkdownEditorPane", "OK")};
  // The answer resets both members directly instead of calling this setter, which would dismiss
  // the alert being answered. With the flag down again, the next unavailable link can present a
  // new one.
  std::function<void()> dismiss = EditorAlert::present(window(), alert, [pane = QPointer(this)] {
    if (!pane) return;
    pane->dismissAlert_ = {};
    pane->linkedDocumentUnavailable_ = false;
  });
  // A presenter may have been answered at once.
  if (linkedDocumentUnavailable_) dismissAlert_ = std::move(dismiss);
}

}  // namespace nv
