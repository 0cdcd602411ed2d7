// SPDX-License-Identifier: GPL-3.0-or-later
// Links handed to the host: the link at a character, the link items of the
// context menu and the navigation they carry, and clicks delivered one main
// turn later. Anything delivered later checks first that the document, the
// generations and the text are still those it was made for.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QUrl>
#include <array>

#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/LinkContext.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/LinkStyling.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

// All that a menu item needs when it is chosen, taken when the menu is built: the callbacks, the
// reference and the state of the document at that time. `url` is filled in for Markdown links and
// stays empty for wiki links.
struct NativeTextViewCoordinator::LinkNavigation {
  LinkContext context;
  std::function<bool(const MarkdownLinkReference&, MarkdownLinkOpenTarget)> onNavigation;
  std::function<void(const QString&)> onClick;
  MarkdownLinkReference reference;
  MarkdownLinkOpenTarget target = MarkdownLinkOpenTarget::currentTab;
  Binding<bool> isWikiLinkActive;
  std::optional<QUrl> url;
};

namespace {

void clearWikiLinkActive(const Binding<bool>& binding) {
  // A binding may come without a setter, and is then left alone.
  if (binding.set) binding(false);
}

// The object names a platform menu gives its own Open Link item and Open With submenu.
bool isPlatformOpenLinkItem(const QAction* item) {
  const QString name = item->objectName();
  return name == u"_openLinkFromMenu:" || name == u"__NSTextViewContextSubmenuIdentifierOpenWith";
}

}  // namespace

// Turns the link at `index` into the reference given to the host. The first link or wiki link
// token that holds the character decides. There is no reference in raw source mode, outside the
// text or away from a link.
std::optional<MarkdownLinkReference> NativeTextViewCoordinator::linkReference(qsizetype index,
                                                                              platform::TextView& view) {
  if (configuration_.rawSourceMode) return std::nullopt;
  const QString text = view.string();
  if (index < 0 || index >= text.size()) return std::nullopt;
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  if (!parsed) return std::nullopt;
  using Tag = MarkdownTokenKind::Tag;
  for (const MarkdownToken& token : parsed->tokens) {
    const Tag tag = token.kind.tag();
    if ((tag != Tag::link && tag != Tag::wikiLink) || index < token.range.location || index >= token.range.end())
      continue;
    if (tag == Tag::link) {
      // A link without a destination ends the search, so no later token is tried for the same
      // character.
      if (!token.linkDestinationRange) return std::nullopt;
      return MarkdownLinkReference::markdown(
          text.mid(token.linkDestinationRange->location, token.linkDestinationRange->length));
    }
    const Range content = token.contentRange;
    const QString between = text.mid(content.location, content.length);
    const std::shared_ptr<WikiLinkResolver>& resolver = configuration_.services.wikiLinks;
    // A resolver that works by name needs the text between the brackets as written, so stored
    // identifiers are not consulted.
    if (resolver && resolver->resolvesByName()) return MarkdownLinkReference::wiki(between);
    if (content.location >= 0 && content.location < text.size()) {
      // Without such a resolver there are three sources, in this order: the identifier stored on
      // the first character of the content, the one remembered for the token's range, and at last
      // the visible text itself. A link that has no identifier yet therefore still gives a
      // reference.
      const QVariant id = view.textStorage().attribute(attr::wikiLinkID(), content.location);
      if (id.metaType() == QMetaType::fromType<QString>()) return MarkdownLinkReference::wiki(id.toString());
    }
    const auto entry = wikiLinkMetadata.constFind(WikiLinkService::RangeKey(token.range));
    if (entry != wikiLinkMetadata.constEnd() && entry->id) return MarkdownLinkReference::wiki(*entry->id);
    return MarkdownLinkReference::wiki(between);
  }
  return std::nullopt;
}

// Takes a snapshot of what isLinkContextCurrent later compares, including the full text. It has to
// be taken when the link is picked, not when the action runs, or the comparison would prove
// nothing.
LinkContext NativeTextViewCoordinator::captureLinkContext(platform::TextView& view) {
  return {this, &view, documentId_, linkBindingGeneration, parseGeneration, view.string()};
}

// True only if the coordinator, the view, the document, both generations and the text all match
// the snapshot. The null tests come first because the rest reads through the pointers. The text is
// compared last, so that long comparison runs only when the cheaper ones have matched.
bool NativeTextViewCoordinator::isLinkContextCurrent(const NativeTextViewCoordinator* coordinator,
                                                     const platform::TextView* view, const LinkContext& context) {
  if (!coordinator || !view || !context.coordinator || !context.textView) return false;
  return context.coordinator == coordinator && context.textView == view &&
         static_cast<const platform::TextView*>(coordinator->textView()) == view &&
         coordinator->documentId_ == context.documentId &&
         coordinator->linkBindingGeneration == context.linkBindingGeneration &&
         coordinator->parseGeneration == context.parseGeneration && view->string() == context.text;
}

void NativeTextViewCoordinator::addLinkMenuItems(QMenu* menu, qsizetype index, platform::TextView* view) {
  // Both callbacks are needed, and the host must accept this very reference. Otherwise the menu
  // keeps the platform's own link items.
  if (!menu || !view || !onLinkNavigation || !onCanNavigateLink) return;
  const std::optional<MarkdownLinkReference> reference = linkReference(index, *view);
  if (!reference || !onCanNavigateLink(*reference)) return;

  // A copy of the list, so that removing an action from the menu does not disturb the loop.
  const QList<QAction*> items = menu->actions();
  for (QAction* item : items) {
    if (isPlatformOpenLinkItem(item)) menu->removeAction(item);
  }

  std::optional<QUrl> url;
  if (reference->kind == MarkdownLinkReference::Kind::markdown) {
    // The address already attached to the text is preferred. If the attribute holds no URL, one is
    // made from the destination as written.
    const QVariant value = view->textStorage().attribute(platform::AttrKey::link, index);
    if (value.metaType() == QMetaType::fromType<QUrl>())
      url = value.toUrl();
    else
      url = MarkdownASTStyler::linkURL(reference->value);
  }

  LinkNavigation navigation{captureLinkContext(*view),          onLinkNavigation, onLinkClick, *reference,
                            MarkdownLinkOpenTarget::currentTab, isWikiLinkActive, url};
  // In a menu with items left, a separator goes on top and the new items are inserted before it,
  // which keeps their order. In an empty menu `before` is null, and the items are simply appended
  // without a separator.
  QAction* before = menu->actions().isEmpty() ? nullptr : menu->insertSeparator(menu->actions().constFirst());
  const std::array<std::pair<QString, MarkdownLinkOpenTarget>, 3> entries{{
      {QCoreApplication::translate("LinkMenu", "Open Link"), MarkdownLinkOpenTarget::currentTab},
      {QCoreApplication::translate("LinkMenu", "Open Link in New Tab"), MarkdownLinkOpenTarget::newTab},
      {QCoreApplication::translate("LinkMenu", "Open Link in New Window"), MarkdownLinkOpenTarget::newWindow},
  }};
  for (const auto& [title, target] : entries) {
    auto* action = new QAction(title, menu);
    navigation.target = target;
    // The closure copies `navigation` on each turn of the loop, so each item keeps its own target
    // although the variable is shared and changed again for the next one.
    action->setData(QVariant::fromValue(LinkNavigationClosure{[navigation] { performLinkNavigation(navigation); }}));
    // With the coordinator as context object, the connection ends when it is destroyed. The menu
    // owns the action, so the captured pointer lives as long as the signal can be sent.
    QObject::connect(action, &QAction::triggered, this, [this, action] { didChooseLinkNavigation(action); });
    menu->insertAction(before, action);
  }
}

void NativeTextViewCoordinator::didChooseLinkNavigation(QObject* sender) {
  const auto* action = qobject_cast<QAction*>(sender);
  if (!action || action->data().metaType() != QMetaType::fromType<LinkNavigationClosure>()) return;
  // Works on a copy of the closure, which stays valid while it runs even if the host's navigation
  // does away with the menu and its actions.
  const LinkNavigationClosure closure = action->data().value<LinkNavigationClosure>();
  if (closure.perform) closure.perform();
}

// Offers the chosen link to the host's navigation first. If the host declines, a wiki link goes to
// the click callback and a Markdown link to the view's opener. A menu may stay open while the
// document changes, so a snapshot that no longer matches ends the action at once.
void NativeTextViewCoordinator::performLinkNavigation(const LinkNavigation& navigation) {
  const LinkContext& context = navigation.context;
  if (!isLinkContextCurrent(context.coordinator, context.textView, context)) return;
  if (navigation.onNavigation && navigation.onNavigation(navigation.reference, navigation.target)) {
    clearWikiLinkActive(navigation.isWikiLinkActive);
    return;
  }
  // The host may have changed the document while it declined.
  if (!isLinkContextCurrent(context.coordinator, context.textView, context)) return;
  switch (navigation.reference.kind) {
    case MarkdownLinkReference::Kind::wiki: {
      clearWikiLinkActive(navigation.isWikiLinkActive);
      // Another main turn passes before the callback runs, so the context is checked a third time,
      // inside the task.
      platform::Scheduler::mainAsync([context, onClick = navigation.onClick, link = navigation.reference.value] {
        if (onClick && isLinkContextCurrent(context.coordinator, context.textView, context)) onClick(link);
      });
      break;
    }
    case MarkdownLinkReference::Kind::markdown:
      // Only through the view's own opener: the document chose this address.
      if (navigation.url) platform::TextView::openLinkURL(*navigation.url, context.textView);
      break;
    // An inline command has no fallback: if the host declines it, nothing more happens.
    case MarkdownLinkReference::Kind::inlineCommand:
      break;
  }
}

// Hands a clicked link to the host on the next main turn. The snapshot and the callback are
// captured now and checked then, so a click followed by an edit before delivery is dropped rather
// than applied to a changed document.
void NativeTextViewCoordinator::scheduleLinkClick(const QString& link, platform::TextView& view) {
  platform::Scheduler::mainAsync([context = captureLinkContext(view), onClick = onLinkClick, link] {
    if (onClick && isLinkContextCurrent(context.coordinator, context.textView, context)) onClick(link);
  });
}

}  // namespace nv
