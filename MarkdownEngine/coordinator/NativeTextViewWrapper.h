// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's one door for a host: a plain value carrying the host's
// bindings, configuration, font, document identity and callbacks. The host
// calls makeCoordinator() once, makeNSView() once (it answers the scroll
// view to put in a layout), and dismantleNSView() when the view leaves.
// The wrapper keeps no state: what outlives a call lives in the coordinator
// and the view stack. Every closure installed holds the views and the
// coordinator weakly. Main thread only.
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/coordinator/Binding.h"
#include "MarkdownEngine/coordinator/CompletionOffer.h"
#include "MarkdownEngine/view/CodeBlockSelection.h"
#include "Platform/text/AttributeDict.h"
#include "Platform/text/AttributedString.h"
#include "Platform/text/Range.h"

class QMenu;
class QWidget;

namespace nv {
namespace platform {
class Pasteboard;
class UndoManager;
}  // namespace platform

class ClampedScrollView;
class MarkdownEditorProxy;
class NativeTextView;
class NativeTextViewCoordinator;
struct InlineReplacementRequest;
struct InlineSelectionState;
struct MarkdownFormatState;
struct MarkdownLinkReference;
struct MarkdownOutlineItem;
struct MarkdownTextMutation;
struct MarkdownTextStatistics;
enum class InlinePreviewKey;
enum class MarkdownLinkOpenTarget;

struct NativeTextViewWrapper {
  // What makeNSView and sizeThatFits are given: the coordinator made before.
  struct Context {
    NativeTextViewCoordinator* coordinator = nullptr;
  };
  // A size proposal; an absent dimension is left to the editor.
  struct ProposedSize {
    std::optional<qreal> width;
    std::optional<qreal> height;
  };

  Binding<QString> text;
  Binding<bool> isWikiLinkActive;
  Binding<std::optional<InlineReplacementRequest>> pendingInlineReplacement;
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  QString fontName;
  double fontSize = 0;
  QString documentId;
  bool isEditable = true;
  std::function<std::optional<QString>(platform::Pasteboard&)> onPasteImage;
  std::function<void(const QList<QUrl>&)> onOpenFiles;
  std::function<void(const QString&)> onLinkClick;
  std::function<bool(const MarkdownLinkReference&, MarkdownLinkOpenTarget)> onLinkNavigation;
  std::function<bool(const MarkdownLinkReference&)> onCanNavigateLink;
  std::function<void(QRectF)> onCaretRectChange;
  std::function<void(const MarkdownTextMutation&)> onTextMutation;
  std::function<QMenu*(QMenu*, platform::Range)> onBuildContextMenu;
  std::function<void(const std::optional<InlineSelectionState>&)> onInlineSelectionChange;
  std::function<bool(InlinePreviewKey)> onInlinePreviewKey;
  std::function<void(const std::optional<CompletionOffer>&)> onCompletionOffer;
  std::function<void(const QList<CodeBlockSelection>&)> onCodeBlockSelectionChange;
  std::function<void(const MarkdownFormatState&)> onFormatStateChange;
  std::function<void(const QList<MarkdownOutlineItem>&)> onOutlineChange;
  std::function<void(std::optional<int>)> onCurrentHeadingChange;
  std::shared_ptr<MarkdownEditorProxy> editorProxy;
  std::function<void(const MarkdownTextStatistics&)> onStatisticsChange;
  std::function<void(const SpellCheckingPolicy&)> onSpellCheckingPolicyChanged;
  std::optional<platform::AttributedString> placeholder;
  QPointer<QWidget> header;
  double headerCollapsedHeight = 0;
  bool headerExpanded = true;
  std::optional<QSet<QString>> retainedScrollDocumentIds;
  std::function<void(const QString& documentId, double offset)> onPersistScrollOffset;
  std::function<std::optional<double>(const QString& documentId)> restoreScrollOffset;
  std::function<bool(QPointF)> isCursorExcluded;
  std::function<bool(QPointF)> isCursorOwnedByOverlay;
  QPointer<platform::UndoManager> undoManager;

  // The coordinator, set up from the wrapper; no view yet.
  std::unique_ptr<NativeTextViewCoordinator> makeCoordinator() const;
  // Builds the scroll view, the container and the text view, wires them to
  // the coordinator and installs the view observers. The caller owns the
  // answer (usually by putting it in a layout). `size` is the scroll view's
  // size once placed, when the host knows it: a long text is then listed
  // and estimated once, for the width it keeps.
  ClampedScrollView* makeNSView(const Context& context, std::optional<QSizeF> size = std::nullopt) const;
  // Drops a pending typography refresh, removes the view observers and the
  // highlight undo target, and hands the scroll offset to the host.
  static void dismantleNSView(ClampedScrollView* scrollView, NativeTextViewCoordinator* coordinator);
  // Only an editor that fits its content answers: the proposed width (else
  // the clip's) and the container's content height.
  std::optional<QSizeF> sizeThatFits(const ProposedSize& proposal, ClampedScrollView* scrollView,
                                     const Context& context) const;

  // --- Updates (NativeTextViewWrapperUpdate.cpp)
  // Brings the editor in line with this wrapper, acting only on what
  // differs: another document, a new text from the host, look, modes,
  // services, callbacks. Runs on every render of the host.
  void updateNSView(ClampedScrollView* scrollView, const Context& context) const;
  // The header above the text; without one any shown header goes.
  void syncHeader(NativeTextView& view, const Context& context) const;
  // Replaces a pending statistics report with one after `delay` seconds.
  static void scheduleStatisticsReport(NativeTextViewCoordinator& coordinator, double delay);
  // The callbacks a full update refreshes (and makeNSView installs).
  void copyLateCallbacks(NativeTextViewCoordinator& coordinator) const;

  // --- Typography (NativeTextViewWrapperTypography.cpp)
  // Theme, paragraph, headings and code block by value, then the code
  // highlighters' background colours.
  static bool typographyDiffers(const MarkdownEditorConfiguration& next, const MarkdownEditorConfiguration& current);
  // Changes one configuration member in the coordinator's copy (through its
  // setter) and in the view's (which re-derives the overscroll limits).
  static void copyIntoConfigurations(NativeTextViewCoordinator& coordinator, NativeTextView& view,
                                     const std::function<void(MarkdownEditorConfiguration&)>& assign);
  // Copies those members into the coordinator's and the view's
  // configurations, then sets the link attributes.
  static void applyTypography(const MarkdownEditorConfiguration& configuration, NativeTextView& view,
                              NativeTextViewCoordinator& coordinator);
  // Link colour, single underline and the pointing hand.
  static platform::AttributeDict makeLinkTextAttributes(const MarkdownEditorTheme& theme);
  // Applies typography and a font to a live editor and restyles it in place,
  // keeping the selection; nothing while an input method composes.
  static void refreshTypography(const MarkdownEditorConfiguration& configuration, const QString& fontName,
                                double fontSize, NativeTextView& view, NativeTextViewCoordinator& coordinator);
};

}  // namespace nv
