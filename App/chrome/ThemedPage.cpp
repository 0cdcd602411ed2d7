// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/ThemedPage.h"

#include <QPainter>
#include <QVBoxLayout>

#include "App/look/ThemeLook.h"
#include "Editor/documents/ThemeFile.h"

namespace nv {

// Holds the content in a layout without margins and paints a background behind it only when the
// theme has one. The constructor makes the layout that setContent relies on. setTheme resolves the
// colour for the theme's own scheme, light when it has none, and repaints only if the result
// differs.
ThemedPage::ThemedPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("themedPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void ThemedPage::setContent(QWidget* content) { layout()->addWidget(content); }

void ThemedPage::setTheme(const ThemeFile& theme) {
  std::optional<QColor> background;
  if (theme.colors.background) {
    const std::optional<platform::Appearance> scheme = colorScheme(theme);
    background = theme.colors.background->resolved(scheme.value_or(platform::Appearance::light));
  }
  if (background == background_) return;
  background_ = background;
  update();
}

void ThemedPage::paintEvent(QPaintEvent* /*event*/) {
  if (!background_) return;
  QPainter painter(this);
  painter.fillRect(rect(), *background_);
}

}  // namespace nv
