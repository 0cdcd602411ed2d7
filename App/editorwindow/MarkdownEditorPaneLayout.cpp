// SPDX-License-Identifier: GPL-3.0-or-later
// The views around the editor and where they sit: the find bar above it, the
// styles bar, the "[[" completion list and the word-count badge over it, the
// side column beside it; the models the active pane publishes to its window,
// and its toolbar items.
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/EditorFocusKeys.h"
#include "App/chrome/ThemedPage.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/OwnSideColumn.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/editorwindow/StatisticsModel.h"
#include "App/editorwindow/StylesBar.h"
#include "App/editorwindow/ToolbarSectionKeeper.h"
#include "App/editorwindow/WordCountBadge.h"
#include "App/find/FindBar.h"
#include "App/find/FindModel.h"
#include "App/notes/CompletionOfferList.h"
#include "App/notes/WikiCompletionList.h"
#include "App/notes/WikiCompletionModel.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarLayout.h"

namespace nv {

namespace {

// The least size of the page; as the splitter does not collapse its children, the side column
// cannot squeeze the editor below this width.
constexpr int minimumEditorWidth = 360;
constexpr int minimumEditorHeight = 240;
constexpr int stylesBarBottom = 14;
constexpr int badgeTrailing = 16;
// The badge's distance from the bottom in a narrow editor, where it would otherwise run into the
// centred styles bar.
constexpr int badgeBottomOverBar = 54;
constexpr int badgeBottom = 18;
// Inclusive: at a width of exactly 760 the badge is still lifted.
constexpr double narrowEditorWidth = 760;
constexpr int completionGap = 4;
constexpr int fadeMilliseconds = 150;

// Ease-out: the cubic Bézier through (0, 0), (0.58, 1).
QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

// Which pane's items the window's "editor" toolbar list holds.
const char* toolbarOwnerProperty() { return "norvelEditorToolbarPane"; }

}  // namespace

// Builds the views once, hidden where their visibility depends on state; refreshOverlays() decides
// what shows. The find row and the page are in the column layout, while the bar, the lists and the
// badge are plain children of content_ that placeOverlays() positions by hand. The view state and
// inputs_.find must exist before this runs, since the views take references to them.
void MarkdownEditorPane::buildLayout() {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  outer->addWidget(splitter);

  content_ = new QWidget(splitter);
  content_->setObjectName(QStringLiteral("editorArea"));
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  findRow_ = new QWidget(content_);
  auto* findRow = new QHBoxLayout(findRow_);
  findRow->setContentsMargins(0, 10, 14, 6);
  findRow->addStretch(1);
  findBar_ = new FindBar(*inputs_.find, findRow_);
  // The anchor is not kept in a member: placeOverlays() reaches it through findRegion_ and
  // stretches it over the whole find bar.
  new MenuAnchor(findRegion_, findBar_);
  findRow->addWidget(findBar_);
  findRow_->hide();
  column->addWidget(findRow_);
  page_ = new ThemedPage(content_);
  page_->setMinimumSize(minimumEditorWidth, minimumEditorHeight);
  column->addWidget(page_, 1);

  // The edit check is passed as a function, so it is answered when the bar asks and not fixed at
  // the time of building.
  stylesBar_ = new StylesBar([this] { return canEdit(); }, *formatState_, inputs_.fileURL, barRegion_,
                             standardDefaults(), nullptr, content_);
  // setStylesBarShown() animates this effect. At rest its opacity is 1, also while the bar is
  // hidden.
  barOpacity_ = new QGraphicsOpacityEffect(stylesBar_);
  barOpacity_->setOpacity(1);
  stylesBar_->setGraphicsEffect(barOpacity_);
  // Must agree with stylesBarShown_ starting as false, because setStylesBarShown() does nothing
  // when the state it is asked for equals the recorded one.
  stylesBar_->hide();
  completionList_ = new WikiCompletionList(
      *completion_, [this](const QuickOpenRanking::Match& match) { chooseCompletion(match); }, content_);
  completionList_->hide();
  offerList_ = new CompletionOfferList(content_);
  offerList_->hide();
  badge_ = new WordCountBadge(*statistics_, *presentation_, countRegion_, content_);
  badge_->hide();
  splitter->addWidget(content_);
  // The editor area takes the extra width when the window grows.
  splitter->setStretchFactor(0, 1);

  // A document window's pane brings its own side column; a workspace
  // window shows its side's column itself.
  ownColumn_ = std::make_unique<OwnSideColumn>(
      inputs_.side ? nullptr : inputs_.ownSide, *splitter, SideColumnInspector::outlineVisible(standardDefaults()),
      inputs_.side ? nullptr : new CurrentTheme(&lookDefaults(), nullptr, this));
  if (!inputs_.side) {
    // Holds the window's toolbar section; nothing to show on this desktop.
    sectionKeeper_ = new ToolbarSectionKeeper(this);
    // Put behind its siblings: placeOverlays() gives it the pane's whole area, so on top it would
    // lie over the editor.
    sectionKeeper_->lower();
  }
  toolbar_ = new EditorToolbar(standardDefaults(), this);
  toolbar_->setModel(formatState_.get());
  toolbar_->setCanEdit([this] { return canEdit(); });
  toolbar_->setDocumentURL(inputs_.fileURL);

  // A resize or move of one of these leads through eventFilter() back to placeOverlays(), which
  // itself moves some of them. That settles because Qt sends no event for a geometry that does not
  // change.
  for (QWidget* watched :
       {content_, static_cast<QWidget*>(findBar_), static_cast<QWidget*>(stylesBar_),
        static_cast<QWidget*>(completionList_), static_cast<QWidget*>(offerList_), static_cast<QWidget*>(badge_)})
    watched->installEventFilter(this);
  connect(completion_.get(), &platform::ObservableObject::didChange, this, [this] { refreshOverlays(); });
  // The connection is kept because the find model is an input that can be replaced, whereas
  // completion_ lives as long as the pane.
  findWatch_ = connect(inputs_.find, &platform::ObservableObject::didChange, this, [this] { refreshOverlays(); });
}

SideColumnInspector* MarkdownEditorPane::sideColumn() const { return ownColumn_ ? ownColumn_->inspector() : nullptr; }

// barFade_ turns null once the stopped animation has deleted itself, so both tests are needed.
bool MarkdownEditorPane::isStylesBarFading() const {
  return barFade_ && barFade_->state() == QAbstractAnimation::Running;
}

// Same outcome as the confirm key in handlePreviewKey(), but for the row clicked. The edit check
// is repeated here because the list may still be up when editing is no longer allowed.
void MarkdownEditorPane::chooseCompletion(const QuickOpenRanking::Match& match) {
  if (!canEdit()) return;
  setPendingReplacement(completion_->choose(match, inputs_.documentID));
}

// A pane that may not edit treats an offer as none. The anchor is kept only while the list holds
// an offer, so an old position cannot bring the list back.
void MarkdownEditorPane::showCompletionOffer(const std::optional<CompletionOffer>& offer,
                                             std::optional<QRectF> anchor) {
  offerList_->setOffer(canEdit() ? offer : std::nullopt);
  offerAnchor_ = offerList_->offer() ? anchor : std::nullopt;
  refreshOverlays();
}

// Works out the visibility of the overlays afresh from the settings, the inputs and the models, so
// it can be called after any change and as often as needed. Placing comes last, because it depends
// on stylesBarSetting_ and on what is now visible.
void MarkdownEditorPane::refreshOverlays() {
  const Settings current = settings();
  const bool active = inputs_.isActive;
  findRow_->setVisible(inputs_.find->isVisible());
  // Only a change of the setting fades the bar; activity shows it at once.
  const bool settingChanged = stylesBarSetting_ && *stylesBarSetting_ != current.stylesBarVisible;
  // Recorded after the comparison. On the first call the optional is empty, which counts as no
  // change, so the bar does not fade in when the pane opens.
  stylesBarSetting_ = current.stylesBarVisible;
  setStylesBarShown(active && current.stylesBarVisible, settingChanged && active && !current.reduceMotion);
  // Without an anchor placeOverlays() has nowhere to put the list, so it stays hidden until the
  // caret's position has arrived.
  completionList_->setVisible(active && completion_->isShowing() && completion_->anchor().has_value());
  // The "[[" completion takes precedence, so the two lists are never up together.
  offerList_->setVisible(active && offerList_->offer() && offerAnchor_ && !completion_->isShowing());
  badge_->setVisible(active && current.wordCountVisible);
  toolbar_->update(active, current.stylesBarVisible, current.outlineVisible);
  ownColumn_->update(current.reduceMotion);
  placeOverlays();
}

// stylesBarShown_ holds the state aimed at, not what is on screen during a fade. Asking again for
// the same state returns at once and lets a running fade go on.
void MarkdownEditorPane::setStylesBarShown(bool shown, bool animated) {
  if (shown == stylesBarShown_) return;
  stylesBarShown_ = shown;
  // An animation stopped before its end does not emit finished(), so an interrupted fade-out
  // cannot hide a bar that is wanted again.
  if (barFade_) barFade_->stop();
  if (!animated) {
    barOpacity_->setOpacity(1);
    stylesBar_->setVisible(shown);
    return;
  }
  // Only a bar not on screen starts from 0. One caught fading out at 0.4 keeps that value, and the
  // new fade starts there without a jump.
  if (shown && !stylesBar_->isVisible()) barOpacity_->setOpacity(0);
  stylesBar_->show();
  stylesBar_->raise();
  auto* fade = new QPropertyAnimation(barOpacity_, "opacity", stylesBar_);
  fade->setDuration(fadeMilliseconds);
  fade->setEasingCurve(easeOut());
  fade->setStartValue(barOpacity_->opacity());
  fade->setEndValue(shown ? 1.0 : 0.0);
  // After a fade-in nothing is left to do. After a fade-out the bar is really hidden, and only
  // then is the opacity set back to 1, so it does not flash.
  connect(fade, &QPropertyAnimation::finished, this, [this, shown] {
    if (shown) return;
    stylesBar_->hide();
    barOpacity_->setOpacity(1);
  });
  barFade_ = fade;
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Move and resize events can arrive before buildLayout() has made the area, hence the test.
// Positions are in the coordinates of content_, the parent of the overlays.
void MarkdownEditorPane::placeOverlays() {
  if (!content_) return;
  const QSize area = content_->size();
  editorWidth_ = area.width();
  // Where the area starts in its window; it is subtracted below from anchors given in window
  // coordinates, so it has to be current first.
  paneOrigin_ = QPointF(content_->mapTo(content_->window(), QPoint(0, 0)));
  if (QWidget* anchor = findRegion_.view()) {
    anchor->setGeometry(findBar_->rect());
    // Lowered once: a lower, as a raise, redraws even when the order stays.
    const QObjectList& siblings = anchor->parentWidget()->children();
    // The children are in stacking order, the lowest first, and include objects that are not
    // widgets, such as layouts, which are skipped.
    const auto first =
        std::find_if(siblings.begin(), siblings.end(), [](QObject* child) { return child->isWidgetType(); });
    if (first == siblings.end() || *first != anchor) anchor->lower();
  }
  if (sectionKeeper_) sectionKeeper_->setGeometry(rect());

  // The size is settled before the position that is computed from it. In an area of 1000 by 700, a
  // bar of 400 by 40 goes to x = 300 and y = 700 - 14 - 40 = 646.
  stylesBar_->adjustSize();
  stylesBar_->move((area.width() - stylesBar_->width()) / 2, area.height() - stylesBarBottom - stylesBar_->height());

  // The setting decides, not whether the bar is on screen, so the badge does not wait for a fade
  // to end. Before the first refresh it counts as off.
  const bool barSetting = stylesBarSetting_.value_or(false);
  // With the bar turned on, a width of 760 gives 54 and a width of 761 gives 18.
  const int bottom = barSetting && editorWidth_ <= narrowEditorWidth ? badgeBottomOverBar : badgeBottom;
  badge_->adjustSize();
  badge_->move(area.width() - badgeTrailing - badge_->width(), area.height() - bottom - badge_->height());
  // Reads the positions of the bar and the badge, so it has to follow both moves.
  coverEditorBottom();

  // With the anchor's left at 300 and bottom at 200 in the window and the area starting at (40,
  // 60), the list goes to (260, 144), 4 below the anchor.
  if (const std::optional<QRectF>& anchor = completion_->anchor()) {
    completionList_->move(qRound(anchor->left() - paneOrigin_.x()),
                          qRound(anchor->bottom() - paneOrigin_.y() + completionGap));
  }
  if (offerAnchor_) {
    offerList_->move(qRound(offerAnchor_->left() - paneOrigin_.x()),
                     qRound(offerAnchor_->bottom() - paneOrigin_.y() + completionGap));
  }
  // From bottom to top: the completion lists come last so that they cover the bar and the badge.
  stackOnTop({stylesBar_, badge_, completionList_, offerList_});
}

// Expects the overlays from bottom to top, all of them children of content_.
void MarkdownEditorPane::stackOnTop(std::initializer_list<QWidget*> overlays) {
  // Placing runs on every key; a raise redraws its widget and what lies
  // under it even when the order stays, so the order is only set when it differs.
  QList<QWidget*> last;
  // The last child is the topmost, so walking backwards and prepending collects the top widgets in
  // bottom-to-top order, as many as there are overlays.
  const QObjectList& siblings = content_->children();
  for (auto it = siblings.rbegin(); it != siblings.rend() && last.size() < qsizetype(overlays.size()); ++it) {
    if (auto* widget = qobject_cast<QWidget*>(*it); widget && !widget->isWindow()) last.prepend(widget);
  }
  // The four-iterator form also compares lengths, so finding fewer widgets than overlays counts as
  // a different order.
  if (std::equal(overlays.begin(), overlays.end(), last.begin(), last.end())) return;
  // Each raise puts its widget above the ones raised before, which yields the order given.
  for (QWidget* overlay : overlays) overlay->raise();
}

// Does nothing until the editor is made, as there is no scroll view to tell before that.
void MarkdownEditorPane::coverEditorBottom() {
  if (!scrollView_) return;
  // How far the shown bars reach up into the editor's clip: reveals keep the
  // caret line above them, and the overscroll leaves room to lift the last
  // line there.
  QWidget* clip = scrollView_->viewport();
  // Mapped into content_ so that it can be compared with the overlays' y.
  const int clipBottom = clip->mapTo(content_, QPoint(0, clip->height())).y();
  int covered = 0;
  // The taller reach wins, they are not added. With the clip's bottom at 700, a bar at y 646
  // covers 54 and a badge at y 626 covers 74, so the result is 74. The bar counts by the state
  // aimed at: its room is given back as soon as a fade-out begins.
  if (stylesBarShown_) covered = std::max(covered, clipBottom - stylesBar_->y());
  if (badge_->isVisibleTo(content_)) covered = std::max(covered, clipBottom - badge_->y());
  // Placing runs often; an unchanged value must not make the text view work out its overscroll
  // again.
  if (covered == qRound(scrollView_->coveredBottom())) return;
  scrollView_->setCoveredBottom(covered);
  if (NativeTextView* view = coordinator_ ? coordinator_->textView() : nullptr) {
    view->updateBottomOverscroll(scrollView_);
  }
}

// Has to run again when the chain of parents changes. The old filters are taken off first, so that
// former ancestors no longer move the overlays; the QPointers skip those destroyed in the
// meantime.
void MarkdownEditorPane::trackAncestors() {
  for (const QPointer<QWidget>& ancestor : std::as_const(trackedAncestors_))
    if (ancestor) ancestor->removeEventFilter(this);
  trackedAncestors_.clear();
  for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    ancestor->installEventFilter(this);
    trackedAncestors_.append(ancestor);
  }
}

void MarkdownEditorPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

void MarkdownEditorPane::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  placeOverlays();
}

bool MarkdownEditorPane::eventFilter(QObject* watched, QEvent* event) {
  // The overlays' sizes, the editor area's, and an ancestor's move (which
  // changes the pane's origin in its window) all move the overlays.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) placeOverlays();
  // The event is only observed, so it still reaches the widget it was sent to.
  return QWidget::eventFilter(watched, event);
}

platform::SceneWindow* MarkdownEditorPane::sceneWindow() const {
  return qobject_cast<platform::SceneWindow*>(platform::windowOf(const_cast<MarkdownEditorPane*>(this)));
}

// The same key for each pane, so the panes of a window share one list of items, and the owner
// property tells whose items it holds.
QString MarkdownEditorPane::toolbarContributor() const { return QStringLiteral("editor"); }

// Makes the window's shared values match the pane's state: an active pane sets its models, an
// inactive one takes them back. Before the pane has appeared, or without a scene window, it only
// withdraws what it published earlier.
void MarkdownEditorPane::publishFocusedValues() {
  platform::SceneWindow* window = appeared_ ? sceneWindow() : nullptr;
  // The pane has moved to another window or has none now; what it left in the former one is
  // removed before anything is published anew.
  if (publishedWindow_ && publishedWindow_ != window) withdrawFromWindow();
  if (!window) return;
  platform::FocusedValues& values = window->focusedValues();
  if (inputs_.isActive) {
    values.set(findModelKey(), inputs_.find);
    values.set(editorPresentationKey(), presentation_.get());
    values.set(documentActionsKey(), documentActions_.get());
    values.set(formatStateKey(), formatState_.get());
    publishedWindow_ = window;
    return;
  }
  // Another pane of the window may have published its own since.
  if (values.value(formatStateKey()) == formatState_.get()) {
    // The four values are set together, so the format state being this pane's stands for the
    // others too.
    values.remove(findModelKey());
    values.remove(editorPresentationKey());
    values.remove(documentActionsKey());
    values.remove(formatStateKey());
  }
}

void MarkdownEditorPane::publishToolbar() {
  platform::SceneWindow* window = appeared_ ? sceneWindow() : nullptr;
  if (!window) return;
  const QList<platform::ToolbarItem> items = toolbar_->items();
  // Equal items alone are no reason to skip: another pane may have replaced them in the window
  // since, and then this pane's must be set again.
  const bool owner = window->property(toolbarOwnerProperty()).value<QObject*>() == this;
  if (owner && items == publishedItems_) return;
  // A workspace window and a document window each have a toolbar layout of their own, looked up by
  // this name.
  const QString toolbarName = inputs_.side ? QStringLiteral("main") : QStringLiteral("document");
  window->setToolbarIdentifier(toolbarName);
  window->setToolbarLayout(&platform::ToolbarLayout::shared(toolbarName, standardDefaults()));
  window->setProperty(toolbarOwnerProperty(), QVariant::fromValue<QObject*>(this));
  window->setToolbarItems(toolbarContributor(), items);
  publishedItems_ = items;
  publishedWindow_ = window;
}

// The window is forgotten first, so a second call does nothing more. If the window was already
// destroyed, the QPointer is null and only the record of the items is cleared.
void MarkdownEditorPane::withdrawFromWindow() {
  platform::SceneWindow* window = std::exchange(publishedWindow_, nullptr);
  publishedItems_.clear();
  if (!window) return;
  platform::FocusedValues& values = window->focusedValues();
  if (values.value(formatStateKey()) == formatState_.get()) {
    values.remove(findModelKey());
    values.remove(editorPresentationKey());
    values.remove(documentActionsKey());
    values.remove(formatStateKey());
  }
  // Only the owner clears the list; otherwise a pane going away would empty the toolbar of the one
  // that took over.
  if (window->property(toolbarOwnerProperty()).value<QObject*>() == this) {
    window->setProperty(toolbarOwnerProperty(), QVariant());
    window->setToolbarItems(toolbarContributor(), {});
  }
}

}  // namespace nv
