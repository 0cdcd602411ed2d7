/*
 * Puts a find model's state into widgets and turns edits, clicks and keys into calls on that
 * model. Data goes round in one direction: a handler changes the model, the model's didChange runs
 * refresh, and refresh copies the state back into the fields and the count. The fields listen to
 * textEdited, which setText does not emit, so the copy back starts no second round.
 */
#include "App/findnotes/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/findnotes/FindModel.h"

namespace nv {

namespace {

// Without a focus policy a clicked button leaves the keyboard in the field being typed in.
QPushButton* barButton(const QString& title, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

FindBar::FindBar(FindModel& model, QWidget* parent) : QFrame(parent), model_(model) {
  setObjectName(QStringLiteral("findBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 4, 6, 4);
  column->setSpacing(4);

  auto* findRow = new QHBoxLayout;
  query_ = new QLineEdit(this);
  query_->setObjectName(QStringLiteral("findQuery"));
  query_->setPlaceholderText(tr("Find"));
  query_->setMinimumWidth(200);
  count_ = new QLabel(this);
  QPushButton* previous = barButton(tr("Previous"), this);
  QPushButton* next = barButton(tr("Next"), this);
  QPushButton* done = barButton(tr("Done"), this);
  findRow->addWidget(query_);
  findRow->addWidget(count_);
  findRow->addWidget(previous);
  findRow->addWidget(next);
  findRow->addWidget(done);
  column->addLayout(findRow);

  replaceRow_ = new QWidget(this);
  auto* replaceRow = new QHBoxLayout(replaceRow_);
  replaceRow->setContentsMargins(0, 0, 0, 0);
  replacement_ = new QLineEdit(replaceRow_);
  replacement_->setObjectName(QStringLiteral("findReplacement"));
  replacement_->setPlaceholderText(tr("Replace"));
  QPushButton* replace = barButton(tr("Replace"), replaceRow_);
  QPushButton* replaceAll = barButton(tr("Replace All"), replaceRow_);
  replaceRow->addWidget(replacement_);
  replaceRow->addWidget(replace);
  replaceRow->addWidget(replaceAll);
  column->addWidget(replaceRow_);

  connect(query_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text); });
  connect(replacement_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setReplacement(text); });
  connect(previous, &QPushButton::clicked, this, [this] { model_.findPrevious(); });
  connect(next, &QPushButton::clicked, this, [this] { model_.findNext(); });
  connect(replace, &QPushButton::clicked, this, [this] { model_.replace(); });
  connect(replaceAll, &QPushButton::clicked, this, [this] { model_.replaceAll(); });
  connect(done, &QPushButton::clicked, this, [this] { model_.endFind(true, true); });
  query_->installEventFilter(this);
  replacement_->installEventFilter(this);
  connect(&model_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  // The present request number counts as already seen, so building the bar takes no focus by
  // itself.
  focusRequest_ = model_.focusRequest();
  refresh();
}

void FindBar::refresh() {
  // setText would throw the cursor to the end, so a field that already holds the model's text is
  // left alone; otherwise each letter typed in the middle of the query would move it.
  if (query_->text() != model_.query()) query_->setText(model_.query());
  if (replacement_->text() != model_.replacement()) replacement_->setText(model_.replacement());
  replaceRow_->setVisible(model_.showsReplace());
  const int count = model_.count();
  // The order of the tests matters: a due search comes with an emptied result, which would
  // otherwise read as No Results. The index counts from 0, so index 2 among 5 matches reads "3 of
  // 5".
  count_->setText(model_.query().isEmpty() ? QString()
                  : model_.needsSearch()   ? tr("Searching\u2026")
                  : count == 0             ? tr("No Results")
                                           : tr("%1 of %2").arg(model_.index() + 1).arg(count));
  // The number is stored before the visibility test, so a request that arrives while the bar is
  // hidden is spent and takes no focus later.
  if (model_.focusRequest() != focusRequest_) {
    focusRequest_ = model_.focusRequest();
    if (isVisible()) {
      query_->setFocus(Qt::OtherFocusReason);
      query_->selectAll();
    }
  }
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    // Escape leaves the match unselected, while Done asks for it to be selected; both give the
    // focus back to the editor.
    model_.endFind(false, true);
    return true;
  }
  // Return steps forward through the matches, Shift+Return back.
  if (watched == query_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    if (key->modifiers() & Qt::ShiftModifier) {
      model_.findPrevious();
    } else {
      model_.findNext();
    }
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace nv
