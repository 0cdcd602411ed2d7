/*
 * Lays a search palette over a host widget and keeps it in step with a QuickOpenModel. Typing,
 * arrow keys and clicks call the model; its didChange comes back to modelChanged, which shows or
 * hides the overlay or rebuilds the rows. An event filter on the host keeps the overlay at the
 * host's size and notices a change of window, upon which followWindow moves the published focused
 * value along. Whether that window was key is remembered, so that losing the key state closes the
 * palette.
 */
#include "App/findnotes/QuickOpenOverlay.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "App/findnotes/QuickOpenFocus.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

// A row: the document's name and, below it when it has one, its folder in
// the secondary colour; the highlighted row on a rounded fill.
class QuickOpenRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static QFont nameFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(13);
    return font;
  }
  static QFont folderFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(11);
    return font;
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Adds up what paint lays out, so the two must change together. With line heights of 16 and
    // 13, for instance, a row takes 5 + 16 + 5 = 26 without a folder and 1 + 13 more, 40, with
    // one.
    int height = 5 + QFontMetrics(nameFont(option.font)).height() + 5;
    if (!index.data(folderRole).toString().isEmpty()) height += 1 + QFontMetrics(folderFont(option.font)).height();
    return {option.rect.width(), height};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = option.palette;
    if (option.state & QStyle::State_Selected) {
      QColor fill = colours.color(QPalette::Highlight);
      // A quarter of full strength lets the text, drawn in its usual colour, stay readable on the
      // highlight.
      fill.setAlphaF(0.25);
      painter->setPen(Qt::NoPen);
      painter->setBrush(fill);
      painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 0, -1, 0), 5, 5);
    }
    const QRect text = option.rect.adjusted(8, 5, -8, -5);
    const QFont name = nameFont(option.font);
    painter->setFont(name);
    painter->setPen(colours.color(QPalette::Text));
    const int nameHeight = QFontMetrics(name).height();
    painter->drawText(
        QRect(text.left(), text.top(), text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(name).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    const QString folder = index.data(folderRole).toString();
    if (!folder.isEmpty()) {
      const QFont small = folderFont(option.font);
      painter->setFont(small);
      painter->setPen(colours.color(QPalette::PlaceholderText));
      // The folder line loses its head rather than its tail, so the innermost folders, which tell
      // equal names apart, stay in view.
      painter->drawText(QRect(text.left(), text.top() + nameHeight + 1, text.width(), QFontMetrics(small).height()),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(small).elidedText(folder, Qt::ElideLeft, text.width()));
    }
    painter->restore();
  }

  static constexpr int folderRole = Qt::UserRole + 1;
};

// An empty query is blank too. fillRows uses this to hold back the message about missing matches
// when nothing has been asked for yet.
bool isBlankQuery(const QString& query) {
  for (const QChar c : query) {
    if (c != u' ' && c != u'\t') return false;
  }
  return true;
}

}  // namespace

QuickOpenOverlay::QuickOpenOverlay(QuickOpenModel& model, QWidget& host) : QWidget(&host), model_(model), host_(&host) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("quickOpenOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);

  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("quickOpenPanel"));
  panel_->setFrameShape(QFrame::StyledPanel);
  panel_->setAutoFillBackground(true);
  panel_->setFixedWidth(panelWidth);
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  field_ = new QLineEdit(panel_);
  field_->setObjectName(QStringLiteral("quickOpenField"));
  field_->setPlaceholderText(tr("Document name"));
  field_->setAccessibleName(tr("Open Quickly"));
  field_->setFrame(false);
  field_->setTextMargins(12, 0, 12, 0);
  field_->setFixedHeight(44);
  QFont font = field_->font();
  font.setPixelSize(17);
  field_->setFont(font);
  // The filter sees the keys before the line edit does, which lets the arrows steer the list while
  // the focus stays in the field.
  field_->installEventFilter(this);
  panel_->installEventFilter(this);
  column->addWidget(field_);

  divider_ = new QFrame(panel_);
  divider_->setFrameShape(QFrame::HLine);
  divider_->setFrameShadow(QFrame::Plain);
  column->addWidget(divider_);

  list_ = new QListWidget(panel_);
  list_->setObjectName(QStringLiteral("quickOpenList"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows with a folder are taller than rows without, so the list has to ask for each row's own
  // height.
  list_->setUniformItemSizes(false);
  list_->setItemDelegate(new QuickOpenRowDelegate(list_));
  list_->setSpacing(0);
  column->addWidget(list_);

  message_ = new QLabel(panel_);
  message_->setObjectName(QStringLiteral("quickOpenMessage"));
  message_->setContentsMargins(12, 14, 12, 14);
  message_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(message_);

  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    // The row is looked up in the matches as they are at the click; one beyond their end opens
    // nothing. The local list also keeps the match alive while open runs.
    const QList<QuickOpenRanking::Match> matches = model_.matches();
    if (row >= 0 && row < matches.size()) model_.open(matches.at(row));
  });
  connect(&model_, &platform::ObservableObject::didChange, this, &QuickOpenOverlay::modelChanged);
  connect(&platform::WindowEnvironment::shared(), &platform::WindowEnvironment::keyWindowChanged, this,
          &QuickOpenOverlay::keyWindowChanged);
  host.installEventFilter(this);
  setGeometry(host.rect());
  followWindow();
  // The model may already be visible when the overlay is built, and then no change signal would
  // come to show it.
  showOrHide();
}

QuickOpenOverlay::~QuickOpenOverlay() {
  // Both pointers turn null when their object goes, so only a living host or window is touched.
  // Removing the key stops the window from publishing a model whose overlay is gone.
  if (host_) host_->removeEventFilter(this);
  if (window_) window_->focusedValues().remove(quickOpenKey());
}

void QuickOpenOverlay::modelChanged(const QString& property) {
  if (property == QLatin1String("isVisible")) {
    showOrHide();
  } else if (isVisible()) {
    // Changes that arrive while the overlay is hidden are skipped without loss, since showOrHide
    // fills the rows again before the next show.
    fillRows();
  }
}

void QuickOpenOverlay::showOrHide() {
  if (!model_.isVisible()) {
    hide();
    return;
  }
  setGeometry(host_ ? host_->rect() : geometry());
  fillRows();
  show();
  raise();
  field_->setFocus(Qt::OtherFocusReason);
  // Starts from the window's present state: a palette shown in a window that is not key stays open
  // until that window has become key and lost it again.
  wasKey_ = window_ && window_->isKeyWindow();
}

void QuickOpenOverlay::fillRows() {
  // Writing an equal text would move the cursor to the end during typing.
  if (field_->text() != model_.query()) field_->setText(model_.query());
  const QList<QuickOpenRanking::Match>& matches = model_.matches();
  list_->clear();
  for (const QuickOpenRanking::Match& match : matches) {
    auto* item = new QListWidgetItem(match.file.name());
    item->setData(QuickOpenRowDelegate::folderRole, match.file.folder());
    item->setToolTip(match.file.url);
    list_->addItem(item);
  }
  const qsizetype selection = model_.selection();
  // Clearing the list has dropped its current row, so the model's selection is set again; one out
  // of range leaves no row highlighted.
  if (selection >= 0 && selection < matches.size()) {
    list_->setCurrentRow(int(selection));
    list_->scrollToItem(list_->item(int(selection)));
  }
  // The list is as tall as its rows up to the limit, then scrolls. Without a frame, five rows of
  // 40 give 12 + 200 = 212, while ten would give 412 and are held to 330.
  int height = 12 + 2 * list_->frameWidth();
  for (int row = 0; row < list_->count(); ++row) height += list_->sizeHintForRow(row);
  list_->setFixedHeight(std::min(height, listHeightLimit));
  list_->setVisible(!matches.isEmpty());
  // With a blank query and no loading under way, an empty list shows neither message nor divider,
  // and the panel shrinks to the field.
  const bool showsMessage = matches.isEmpty() && (model_.isLoading() || !isBlankQuery(model_.query()));
  message_->setText(model_.isLoading() ? tr("Searching…") : tr("No Matching Documents"));
  message_->setVisible(showsMessage);
  divider_->setVisible(!matches.isEmpty() || showsMessage);
  placePanel();
}

void QuickOpenOverlay::placePanel() {
  // The panel takes its new height first, as rows and message may have come or gone. It is centred
  // across: an overlay 800 wide puts it at (800 - 540) / 2 = 130.
  panel_->adjustSize();
  panel_->move((width() - panel_->width()) / 2, panelTop);
}

bool QuickOpenOverlay::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // A new parent or a show can put the overlay into another window, so the published value is
  // checked after either.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) followWindow();
  return handled;
}

bool QuickOpenOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_) {
    if (event->type() == QEvent::Resize) {
      setGeometry(host_->rect());
      placePanel();
    } else if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
      followWindow();
    }
    // The host is only watched: its events go on to it unchanged.
    return false;
  }
  // A click on the panel stays there: it never reaches the backdrop.
  if (watched == panel_) return event->type() == QEvent::MouseButtonPress;
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    // Returning true keeps a key from the line edit; letters, Left, Right and the rest fall
    // through and edit the text as usual.
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Down:
        model_.move(1);
        return true;
      case Qt::Key_Up:
        model_.move(-1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        model_.open();
        return true;
      case Qt::Key_Escape:
        model_.close();
        return true;
      default:
        break;
    }
  }
  return false;
}

void QuickOpenOverlay::mousePressEvent(QMouseEvent* event) {
  // The panel takes its own clicks; what reaches here fell on the backdrop.
  event->accept();
  model_.close();
}

void QuickOpenOverlay::followWindow() {
  // A window that is not a SceneWindow gives null here: nothing is published then, and the palette
  // counts as not in a key window.
  auto* now = qobject_cast<platform::SceneWindow*>(platform::windowOf(host_ ? host_.data() : this));
  if (now == window_) return;
  // The old window gives up the key before the new one gets it, so the model is never left
  // published in a window the overlay has left.
  if (window_) window_->focusedValues().remove(quickOpenKey());
  window_ = now;
  if (now) {
    now->focusedValues().set(quickOpenKey(), &model_);
    wasKey_ = now->isKeyWindow();
  }
}

void QuickOpenOverlay::keyWindowChanged() {
  const bool isKey = window_ && window_->isKeyWindow();
  // Only the step from key to not key closes the palette; a change between two other windows
  // leaves it open.
  if (wasKey_ && !isKey && model_.isVisible()) model_.close();
  wasKey_ = isKey;
}

}  // namespace nv
