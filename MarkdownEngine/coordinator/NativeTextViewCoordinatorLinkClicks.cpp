// SPDX-License-Identifier: GPL-3.0-or-later
// Link clicks in the editor and the refresh of a wiki link's shown name.
//
// A click runs a plugin's inline command, places the caret at the outer
// edge of a link being edited, asks the host to navigate, or hands the
// link to the host's click callback on the next turn; otherwise the view
// opens the link itself. A wiki link the caret leaves shows its target's
// current name, its stored identifier kept.
#include <QCoreApplication>
#include <QWidget>

#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

namespace {

// A click this close to a link's outer edge, as a fraction of the edge
// character's width, places the caret instead; only for link runs this long.
constexpr double linkEdgeClickFraction = 0.3;
constexpr qsizetype linkEdgeMinimumRun = 3;

// Compares the exact type, because a QVariant holding a URL would also convert to a string and
// then pass for a name or a command.
bool linkClickIsString(const QVariant& value) { return value.metaType() == QMetaType::fromType<QString>(); }

}  // namespace

// Tries the possible uses of a click in a fixed order and stops at the first that applies. True
// means the click is used up; false leaves it to the view. `index` is a character offset in the
// text storage, and one outside it is refused.
bool NativeTextViewCoordinator::clickedOnLink(platform::TextView* view, const platform::AttrValue& link,
                                              qsizetype index) {
  if (!view) return false;
  auto* native = qobject_cast<NativeTextView*>(view);
  // Set before the other checks, so the view can tell that this handler ran even when it returns
  // false.
  if (native) native->linkClickDidFire = true;
  platform::TextStorage& storage = view->textStorage();
  const qsizetype length = storage.length();
  if (index < 0 || index >= length) return false;

  const QVariant command = storage.attribute(attr::markdownInlineCommand(), index);
  if (linkClickIsString(command)) {
    if (native) {
      // Records whether the host took the command, false if it has no navigation callback. The
      // click counts as handled either way, so a declined command does not fall through to the
      // link handling below.
      native->linkClickDidNavigate =
          onLinkNavigation && onLinkNavigation(MarkdownLinkReference::inlineCommand(command.toString()),
                                               MarkdownLinkOpenTarget::currentTab);
    }
    return true;
  }

  // The edge zones exist only where the text can be edited. In a read-only view a click near the
  // edge goes on to navigation like one in the middle.
  if (view->isEditable()) {
    Range run;
    const QVariant value = storage.attribute(platform::AttrKey::link, index, &run, Range(0, length));
    // Two different ranges are in play: `run` is the stretch carrying the link attribute, and the
    // token found below is the link's whole source. The click is tested against the run, but the
    // caret goes to the token's bounds, so it lands outside the markup as well. Without a token
    // the run's own bounds serve.
    if (value.isValid() && run.length >= linkEdgeMinimumRun) {
      std::optional<Range> tokenRange;
      if (const std::shared_ptr<const ParsedDocument> parsed = parseDocument(view->string())) {
        using Tag = MarkdownTokenKind::Tag;
        for (const MarkdownToken& token : parsed->tokens) {
          const Tag tag = token.kind.tag();
          if ((tag == Tag::link || tag == Tag::wikiLink) && index >= token.range.location &&
              index < token.range.end()) {
            tokenRange = token.range;
            break;
          }
        }
      }
      const std::optional<double> fraction = clickFraction(index, *view);
      // On a first character 10 wide, a click at 2 gives 0.2 and puts the caret before the link,
      // while one at 5 goes on to navigation. On the last character the zone starts at 0.7. A
      // position that cannot be measured counts as at the edge.
      if (index == run.location && (!fraction || *fraction <= linkEdgeClickFraction)) {
        view->setSelectedRange(Range(tokenRange ? tokenRange->location : index, 0));
        return true;
      }
      if (index == run.end() - 1 && (!fraction || *fraction >= 1 - linkEdgeClickFraction)) {
        view->setSelectedRange(Range(tokenRange ? tokenRange->end() : run.end(), 0));
        return true;
      }
    }
  }

  if (onLinkNavigation) {
    if (const std::optional<MarkdownLinkReference> reference = linkReference(index, *view)) {
      // A host that returns false has declined, and the click goes on to the click callback below.
      if (onLinkNavigation(*reference, MarkdownLinkOpenTarget::currentTab)) {
        if (native) native->linkClickDidNavigate = true;
        if (isWikiLinkActive.set) isWikiLinkActive(false);
        return true;
      }
    }
  }

  const std::shared_ptr<WikiLinkResolver>& resolver = configuration_.services.wikiLinks;
  // If the resolver works by name, the link's string is itself the target. In the other cases,
  // including a link value that is not a string, the identifier is looked up from the link and its
  // place in the view.
  const std::optional<QString> clicked = linkClickIsString(link) && resolver && resolver->resolvesByName()
                                             ? std::optional<QString>(link.toString())
                                             : WikiLinkService::resolveIdentifier(link, *view, index);
  // Set before the identifier is checked, so it is also true when false is returned here and the
  // view goes on to open the link.
  if (native) native->linkClickDidNavigate = true;
  if (!clicked) return false;
  if (isWikiLinkActive.set) isWikiLinkActive(false);
  scheduleLinkClick(*clicked, *view);
  return true;
}

// Tells how far across the character at `index` the current event lies, from 0 at its left side to
// 1 at its right. A character starting at 40 with width 10 and a click at 42 give 0.2. The result
// is not clamped, and it is empty when there is no event, no such character or no measurable
// segment.
std::optional<double> NativeTextViewCoordinator::clickFraction(qsizetype index, platform::TextView& view) {
  const platform::EventInfo& event = view.currentEvent();
  if (event.type == platform::EventInfo::Type::none) return std::nullopt;
  if (index < 0 || index >= view.textStorage().length()) return std::nullopt;
  // The event's position is relative to the window and has to pass through the widget and the view
  // to the text container, where the segment frames lie. If the view is itself the window, the
  // first mapping is left out.
  const QWidget* window = view.window();
  const QPointF inWidget =
      window && window != &view ? view.mapFrom(window, event.windowLocation) : event.windowLocation;
  const qreal x = view.viewFromWidget(inWidget).x() - view.textContainerOrigin().x();
  std::optional<QRectF> segment;
  view.layoutManager().enumerateSegments(Range(index, 1), platform::LayoutManager::SegmentType::standard, {},
                                         [&segment](Range, QRectF frame, qreal) {
                                           segment = frame;
                                           return false;
                                         });
  if (!segment || segment->width() <= 0) return std::nullopt;
  return (x - segment->left()) / segment->width();
}

// Replaces a wiki link's shown text with its target's current name once the caret is outside it.
// The pair holds the caret position to use afterwards and a flag that is true when the text was
// left unchanged. Failed checks return the caret as it came.
std::pair<qsizetype, bool> NativeTextViewCoordinator::refreshLinkName(const MarkdownToken& token, qsizetype caret,
                                                                      platform::TextView& view) {
  const std::pair<qsizetype, bool> unchanged{caret, true};
  // This method sets isProgrammaticEdit around its own edit, so a call made from within that edit
  // ends here instead of replacing the text a second time.
  if (isProgrammaticEdit || isWritingToolsActive_ || view.hasMarkedText()) return unchanged;
  using Tag = MarkdownTokenKind::Tag;
  if (token.kind.tag() != Tag::wikiLink && token.kind.tag() != Tag::imageEmbed) return unchanged;
  const QString text = view.string();
  const Range content = token.contentRange;
  if (content.length < 1 || content.location < 0 || content.end() > text.size()) return unchanged;
  // The end is exclusive: for content from 12 to 17, a caret at 16 is still inside and blocks the
  // refresh, and one at 17 is already outside.
  if (caret >= content.location && caret < content.end()) return unchanged;

  platform::TextStorage& storage = view.textStorage();
  const QVariant stored = storage.attribute(attr::wikiLinkID(), content.location);
  if (!linkClickIsString(stored) || stored.toString().isEmpty()) return unchanged;
  const QString storedID = stored.toString();
  const qsizetype bar = storedID.indexOf(u'|');
  // Only the part before the first bar is looked up, so "note1|Title" asks for "note1". A bar in
  // first place would leave nothing, so the whole string is used then.
  const QString identifier = bar > 0 ? storedID.left(bar) : storedID;
  const std::shared_ptr<WikiLinkResolver>& resolver = configuration_.services.wikiLinks;
  const std::optional<QString> name = resolver ? resolver->name(identifier) : std::nullopt;
  if (!name || name->isEmpty()) return unchanged;
  for (const QChar c : *name) {
    // Any of these characters inside the shown text could end the link early or split it, so such
    // a name is not written.
    if (c == u'|' || c == u']' || c == u'[' || c == u'\n' || c == u'\r') return unchanged;
  }
  // A name already shown needs no edit, and none is made, so no empty undo step appears.
  if (QStringView(text).mid(content.location, content.length) == *name) return unchanged;

  // Breaking before the edit and again after it keeps the new name from merging with the typing on
  // either side; it can be undone by itself.
  view.breakUndoCoalescing();
  isProgrammaticEdit = true;
  if (!view.shouldChangeText(content, *name)) {
    // The flag has to be cleared on this way out too. Left set, it would turn away each later
    // refresh at the first check.
    isProgrammaticEdit = false;
    return unchanged;
  }
  storage.beginEditing();
  storage.replaceCharacters(content, *name);
  // Puts the whole stored identifier, with anything behind its bar, on the new name. Later
  // refreshes and linkReference read it at the first character of the content. The range uses the
  // new length, which may differ from the old.
  storage.addAttribute(attr::wikiLinkID(), storedID, Range(content.location, name->size()));
  storage.endEditing();
  if (auto* native = qobject_cast<NativeTextView*>(&view)) native->suppressAutoRevealOnce = true;
  view.didChangeText();
  if (platform::UndoManager* undo = view.undoManager())
    undo->setActionName(QCoreApplication::translate("LinkNameRefresh", "Update Link Name", "Undo action name"));
  view.breakUndoCoalescing();
  // A caret behind the name moves with the text: when "Alpha" (5) becomes "Beta" (4), a caret at
  // 19 goes to 18. A caret before the link keeps its offset.
  if (caret >= content.end()) caret += name->size() - content.length;
  isProgrammaticEdit = false;
  return {caret, false};
}

}  // namespace nv
