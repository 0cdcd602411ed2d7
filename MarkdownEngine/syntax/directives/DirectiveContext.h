// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a directive is told about the place where an occurrence is styled.
#include <QFont>
#include <QString>
#include <utility>

#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"

namespace nv {

struct DirectiveContext {
  MarkdownEditorTheme theme;
  // The font in effect before the directive applies.
  QFont inheritedFont;
  // The caret is inside the occurrence, or right after its last character
  // when that is not a line break.
  bool isActive;
  // The directive's own marker, else the configured default.
  QString marker;

  DirectiveContext(MarkdownEditorTheme theme, QFont inheritedFont, bool isActive, QString marker)
      : theme(std::move(theme)),
        inheritedFont(std::move(inheritedFont)),
        isActive(isActive),
        marker(std::move(marker)) {}
};

}  // namespace nv
