/*
 * Builds the group for one searched document: a header row with chevron, symbol, name, optional
 * folder and hit count, above a column with one button per hit. The constructor creates the
 * widgets and ends in `applyStyle`, which runs again after a change of expansion or style, so the
 * chevron and the colours are set in one place. Clicks on the chevron and on the header both go
 * through `setExpanded`; a click on a hit button calls the given open action. Drawn symbols are
 * cached for the whole process, not per row.
 */
#include "App/find/FolderSearchFile.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/chrome/SymbolPixmap.h"
#include "App/find/FolderSearchHitButton.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/view/ElidedLabel.h"

namespace nv {

namespace {

constexpr qreal folderFileLabelPoints = 12;
constexpr qreal folderFileCountPoints = 11;
constexpr int folderFileSpacing = 5;
constexpr int folderFileSymbolPoints = 14;
constexpr int folderFileChevronPoints = 10;
// The hits line up with the name, past the chevron.
constexpr int folderFileHitIndent = 18;

QColor folderFileColor(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

// A result list holds up to thousands of rows, all drawing the same few
// symbols in the same colours: each is drawn once. Main thread only.
QString folderFileSymbolKey(QStringView name, const QColor& color, int points, qreal ratio) {
  // The key holds all that the drawing depends on, the colour with its alpha, so a new theme or
  // screen ratio gets its own entry instead of a stale picture. 14 points at ratio 2 end the key
  // in "/14/2".
  return name.toString() + u'/' + QString::number(color.rgba()) + u'/' + QString::number(points) + u'/' +
         QString::number(ratio);
}

QPixmap folderFileSymbolPixmap(QStringView name, const QColor& color, int points, qreal ratio) {
  static QHash<QString, QPixmap> drawn;
  const QString key = folderFileSymbolKey(name, color, points, ratio);
  auto found = drawn.constFind(key);
  if (found == drawn.constEnd()) found = drawn.insert(key, symbolPixmap(name, color, points, ratio));
  return found.value();
}

QIcon folderFileSymbolIcon(QStringView name, const QColor& color, int points) {
  static QHash<QString, QIcon> drawn;
  // An icon is asked for without a ratio, so a constant 0 fills that place in the key. Icons have
  // their own table, so the key cannot meet a pixmap's.
  const QString key = folderFileSymbolKey(name, color, points, 0);
  auto found = drawn.constFind(key);
  if (found == drawn.constEnd()) found = drawn.insert(key, symbolIcon(name, color, points));
  return found.value();
}

// The chevron alone, with no button face: cheaper than a style sheet on
// every row.
class FolderFileDisclosure : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  // Replaces the tool button's painting altogether, so neither hover nor press draws a frame.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    icon().paint(&painter, rect());
  }
};

}  // namespace

// `name_` and `count_` read `file_`, not the parameter, which has been moved from by then. Members
// are initialised in the order of their declaration, so `file_` must be declared before both.
FolderSearchFile::FolderSearchFile(WorkspaceSearch::FileResult file, OpenAction open, const WindowStyle& style,
                                   QWidget* parent)
    : QWidget(parent),
      file_(std::move(file)),
      style_(style),
      header_(new QWidget(this)),
      disclosure_(new FolderFileDisclosure(header_)),
      symbol_(new QLabel(header_)),
      name_(new QLabel(file_.file.name(), header_)),
      count_(new QLabel(QString::number(file_.hits.size()), header_)),
      content_(new QWidget(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QFont labelFont = font();
  labelFont.setPointSizeF(folderFileLabelPoints);
  labelFont.setWeight(QFont::Medium);
  header_->setFont(labelFont);
  // The header is a plain widget, so its presses are caught in `eventFilter`. A press on the
  // chevron is taken by that button and does not reach the header, so one click does not toggle
  // twice.
  header_->installEventFilter(this);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(0, 3, 4, 3);
  row->setSpacing(folderFileSpacing);

  disclosure_->setAutoRaise(true);
  disclosure_->setFocusPolicy(Qt::NoFocus);
  disclosure_->setIconSize(QSize(folderFileChevronPoints, folderFileChevronPoints));
  disclosure_->setFixedSize(folderFileChevronPoints, folderFileChevronPoints);
  connect(disclosure_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  row->addWidget(disclosure_);
  symbol_->setFixedSize(folderFileSymbolPoints, folderFileSymbolPoints);
  row->addWidget(symbol_);
  // A name that looks like markup, such as "<b>a</b>.md", would otherwise be shown as rich text.
  name_->setTextFormat(Qt::PlainText);
  name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  row->addWidget(name_);
  if (const QString folder = file_.file.folder(); !folder.isEmpty()) {
    // Eliding on the left keeps the end of the path, the folders nearest the document.
    folder_ = new platform::ElidedLabel(folder, Qt::ElideLeft, header_);
    row->addWidget(folder_, 1);
  }
  // One item takes the spare width in either case, the folder label or this stretch, so the count
  // stays at the right edge.
  row->addStretch(folder_ ? 0 : 1);
  QFont countFont = font();
  countFont.setPointSizeF(folderFileCountPoints);
  count_->setFont(countFont);
  row->addWidget(count_);
  column->addWidget(header_);

  auto* hitColumn = new QVBoxLayout(content_);
  hitColumn->setContentsMargins(folderFileHitIndent, 0, 4, 2);
  hitColumn->setSpacing(0);
  for (const WorkspaceSearch::Hit& hit : file_.hits) {
    auto* button = new FolderSearchHitButton(hit, style_, content_);
    // `open` and `hit` are captured by value because the parameter and the loop's reference are
    // gone when a click comes. An empty action makes the click do nothing.
    connect(button, &QAbstractButton::clicked, this, [this, open, hit] {
      if (open) open(file_.file, hit);
    });
    hitColumn->addWidget(button);
    hits_.append(button);
  }
  column->addWidget(content_);
  applyStyle();
}

void FolderSearchFile::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  // The hit buttons are only hidden, so unfolding rebuilds nothing.
  content_->setVisible(expanded_);
  applyStyle();
}

void FolderSearchFile::setStyle(const WindowStyle& style) {
  style_ = style;
  for (FolderSearchHitButton* button : hits_) button->setStyle(style_);
  applyStyle();
}

void FolderSearchFile::applyStyle() {
  // The colours are resolved here to fixed values and drawn into pixmaps and palettes, so this
  // must run again for a new style or appearance to show.
  const QColor text = folderFileColor(style_.text, this);
  const QColor secondary = folderFileColor(style_.secondaryText, this);
  disclosure_->setIcon(
      folderFileSymbolIcon(expanded_ ? u"chevron.down" : u"chevron.right", secondary, folderFileChevronPoints));
  disclosure_->setAccessibleName(QCoreApplication::translate("FolderSearch", expanded_ ? "Collapse" : "Expand"));
  symbol_->setPixmap(folderFileSymbolPixmap(u"doc.text", secondary, folderFileSymbolPoints, devicePixelRatioF()));
  for (QLabel* label : {name_, folder_, count_}) {
    // A document without a folder has no folder label.
    if (!label) continue;
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, label == name_ ? text : secondary);
    label->setPalette(colours);
  }
}

bool FolderSearchFile::eventFilter(QObject* watched, QEvent* event) {
  // A click on the row's label folds or unfolds it; it opens nothing.
  if (watched == header_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    setExpanded(!expanded_);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace nv
