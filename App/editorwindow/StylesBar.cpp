#include "App/editorwindow/StylesBar.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

#include "App/editorwindow/FormatStateModel.h"
#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"

namespace nv {

namespace {

struct StyleButton {
  const char* title;
  MarkdownFormatCommand (*command)();
  bool MarkdownFormatState::*checked;
};

const QList<StyleButton>& styleButtons() {
  static const QList<StyleButton> buttons{
      {"Bold", &MarkdownFormatCommand::bold, &MarkdownFormatState::isBold},
      {"Italic", &MarkdownFormatCommand::italic, &MarkdownFormatState::isItalic},
      {"Strikethrough", &MarkdownFormatCommand::strikethrough, &MarkdownFormatState::isStrikethrough},
      {"Highlight", &MarkdownFormatCommand::highlight, &MarkdownFormatState::isHighlight},
      {"Inline Code", &MarkdownFormatCommand::inlineCode, &MarkdownFormatState::isInlineCode},
      {"Link", [] { return MarkdownFormatCommand::link(QString()); }, &MarkdownFormatState::isLink},
  };
  return buttons;
}

}  // namespace

StylesBar::StylesBar(std::function<bool()> canEdit, FormatStateModel& model, MenuAnchor::Box& region, QWidget* parent)
    : QFrame(parent), canEdit_(std::move(canEdit)), model_(model) {
  setObjectName(QStringLiteral("stylesBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
  anchor_ = new MenuAnchor(region, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(2);
  for (const StyleButton& style : styleButtons()) {
    auto* button = new QToolButton(this);
    button->setText(tr(style.title));
    button->setToolTip(button->text());
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    const auto command = style.command;
    // The check mark follows the model, not the click.
    connect(button, &QToolButton::clicked, this, [this, command] {
      MarkdownFormatRequest::send(command());
      refresh();
    });
    layout->addWidget(button);
    buttons_.append(button);
  }
  connect(&model_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  refresh();
  adjustSize();
}

void StylesBar::refresh() {
  const bool editable = canEdit_ && canEdit_();
  const MarkdownFormatState& state = model_.state();
  for (qsizetype i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setChecked(state.*(styleButtons()[i].checked));
    buttons_[i]->setEnabled(editable);
  }
}

QToolButton* StylesBar::button(const QString& title) const {
  for (QToolButton* button : buttons_)
    if (button->text() == title) return button;
  return nullptr;
}

void StylesBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  anchor_->setGeometry(rect());
  anchor_->lower();
}

}  // namespace nv
