// SPDX-License-Identifier: GPL-3.0-or-later
// What the coordinator observes: the host's bus names, the code
// highlighter's two notification names, and the view observers the
// embedding installs.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"

namespace nv {

using platform::Notification;
using platform::NotificationCenter;

namespace {

using BusName = std::optional<QString> MarkdownEditorBus::*;
using BusAction = void (NativeTextViewCoordinator::*)(const Notification&);

// The observed names and their actions, in the order they are installed;
// the selection-state names and findResults are posted, not observed.
struct ObservedBusName {
  // A member pointer rather than a string, because the host chooses the actual name: it is read
  // from the configured bus at installation and may be unset.
  BusName name;
  BusAction action;
};

const std::vector<ObservedBusName>& observedBusNames() {
  using C = NativeTextViewCoordinator;
  using B = MarkdownEditorBus;
  // Built on the first call and shared by all coordinators. It holds no coordinator or bus, so
  // that is possible; installObservers supplies both.
  static const std::vector<ObservedBusName> names{
      {&B::applyBoldRequest, &C::handleBoldNotification},
      {&B::applyItalicRequest, &C::handleItalicNotification},
      {&B::applyHeadingRequest, &C::handleHeadingNotification},
      {&B::applyHighlightRequest, &C::handleHighlightNotification},
      {&B::applyStrikethroughRequest, &C::handleStrikethroughNotification},
      {&B::applyInlineCodeRequest, &C::handleInlineCodeNotification},
      {&B::applyBlockquoteRequest, &C::handleBlockquoteNotification},
      {&B::applyUnorderedListRequest, &C::handleUnorderedListNotification},
      {&B::applyOrderedListRequest, &C::handleOrderedListNotification},
      {&B::applyLinkRequest, &C::handleLinkNotification},
      {&B::applyCodeBlockRequest, &C::handleCodeBlockNotification},
      {&B::applyHorizontalRuleRequest, &C::handleHorizontalRuleNotification},
      {&B::applyImageRequest, &C::handleImageNotification},
      {&B::findScrollToRange, &C::handleFindScrollToRange},
      {&B::findClearHighlights, &C::handleFindClearHighlights},
      {&B::findQuery, &C::handleFindQuery},
      {&B::replaceCurrent, &C::handleReplaceCurrent},
      {&B::replaceAll, &C::handleReplaceAll},
  };
  return names;
}

// Observes `name` for `coordinator`, held weakly, unless `name` is the one
// already registered.
void reregister(NativeTextViewCoordinator* coordinator, const std::optional<QString>& name,
                std::optional<QString>& registeredName, NotificationCenter::Token& token, BusAction action) {
  // An unchanged name keeps its registration, which makes repeated calls cheap and avoids double
  // handling. Two unset names are equal as well.
  if (registeredName == name) return;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // The old observer goes before the new one is added, so a changed name never leaves both active.
  // A token of 0 stands for no registration.
  if (token) center.removeObserver(token);
  token = 0;
  // Recorded even when the new name is unset. The next call with a real name then differs from it
  // and registers again.
  registeredName = name;
  if (name) {
    token = center.addObserver(
        *name, nullptr, [self = QPointer<NativeTextViewCoordinator>(coordinator), action](const Notification& n) {
          if (self) (self.data()->*action)(n);
        });
  }
}

}  // namespace

// Drops the bus observers it installed before and adds them anew from the current configuration.
// Calling it again therefore neither handles a request twice nor keeps listening to names of an
// earlier bus.
void NativeTextViewCoordinator::installObservers() {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  for (NotificationCenter::Token token : busObservers) center.removeObserver(token);
  busObservers.clear();
  const MarkdownEditorBus& bus = configuration_.services.bus;
  for (const ObservedBusName& observed : observedBusNames()) {
    const std::optional<QString>& name = bus.*observed.name;
    // A request the host gives no name for is not observed at all.
    if (!name) continue;
    busObservers.push_back(center.addObserver(
        *name, nullptr,
        [self = QPointer<NativeTextViewCoordinator>(this), action = observed.action](const Notification& n) {
          if (self) (self.data()->*action)(n);
        }));
  }
}

// Brings both highlighter registrations in line with the current configuration. Without a
// highlighter the name passed on is unset, which makes reregister take away the observer of an
// earlier one.
void NativeTextViewCoordinator::registerAppearanceObservers() {
  registerHighlightUpdateObserver();
  const auto& highlighter = configuration_.services.syntaxHighlighter;
  reregister(this, highlighter ? highlighter->appearanceDidChangeNotification() : std::nullopt,
             registeredAppearanceObserverName, appearanceObserver_, &NativeTextViewCoordinator::handleAppearanceChange);
}

// Handles the highlight updates alone, for callers that do not need the appearance observer
// checked as well.
void NativeTextViewCoordinator::registerHighlightUpdateObserver() {
  const auto& highlighter = configuration_.services.syntaxHighlighter;
  reregister(this, highlighter ? highlighter->highlightDidUpdateNotification() : std::nullopt,
             registeredHighlightUpdateObserverName, highlightUpdateObserver_,
             &NativeTextViewCoordinator::handleHighlightUpdate);
}

// Takes away the observers attached to the view; those of the bus and the highlighter stay.
void NativeTextViewCoordinator::removeViewObservers() {
  // Raising the ticket before anything else means that a preview refresh holding an earlier one no
  // longer has the current number, and none is left marked as pending.
  ++inlinePreviewRefreshTicket;
  pendingInlinePreviewRefreshTicket.reset();
  NotificationCenter& center = NotificationCenter::defaultCenter();
  for (NotificationCenter::Token token : viewObservers) center.removeObserver(token);
  viewObservers.clear();
}

// The arrival of the notification is the whole request; nothing in it is read.
void NativeTextViewCoordinator::handleFindClearHighlights(const Notification& /*notification*/) { clearFindMatches(); }

}  // namespace nv
