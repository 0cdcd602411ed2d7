// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shown, focused text view for driving with QTest events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextView.h"
#include "tests/support/EventLoopWait.h"

namespace nv::platform::testing {

inline QFont testFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  return font;
}

// Shows `view` at `size`, active and focused.
inline void showFocused(QWidget& window, QWidget& focus, QSize size = QSize(400, 300)) {
  window.resize(size);
  window.show();
  QApplication::setActiveWindow(&window);
  focus.setFocus(Qt::OtherFocusReason);
  testwait::turn();
}

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<TextView>();
    view->setTypingAttributes(AttributeDict{{AttrKey::font, testFont()}});
    showFocused(*view, *view);
  }
  void TearDown() override { view.reset(); }

  void setText(const QString& text) {
    view->setString(text);
    view->undoManager()->removeAllActions();
  }
  // Keys as separate events: each key's undo group closes before the next.
  void type(const QString& text) {
    for (QChar c : text) {
      QTest::keyClicks(view.get(), QString(c));
      testwait::turn();
    }
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view.get(), key, modifiers);
    testwait::turn();
  }
  Range selection() const { return view->selectedRange(); }
  // The attributes of every character of the view's text, in order.
  std::vector<AttributeDict> characterAttributes() const {
    std::vector<AttributeDict> all;
    for (qsizetype i = 0; i < view->textStorage().length(); ++i) all.push_back(view->textStorage().attributesAt(i));
    return all;
  }
  // The view point of the middle of character `index`'s line, `dx` right of its caret x.
  QPointF pointAt(qsizetype index, qreal dx = 0) {
    const QRectF caret = view->caretRectForLocation(index, Affinity::downstream);
    return QPointF(caret.x() + dx, caret.center().y());
  }

  std::unique_ptr<TextView> view;
};

}  // namespace nv::platform::testing

namespace nv::platform {
inline void PrintTo(const Range& range, std::ostream* out) {
  *out << "(" << range.location << ", " << range.length << ")";
}
}  // namespace nv::platform

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
