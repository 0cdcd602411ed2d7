// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One highlighting theme read from its style sheet: the class-selector rules
// of a small CSS subset, and the text attributes they give a token by the
// names of the scopes around it (outermost first).
#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "Platform/text/AttributeDict.h"

namespace nv {

class TokenCSSPalette {
 public:
  struct Rule {
    // The selector's compound parts, outermost first; each the set of class
    // names it requires.
    std::vector<QSet<QString>> chain;
    // Property name in lower case to its trimmed value.
    QHash<QString, QString> properties;

    friend bool operator==(const Rule&, const Rule&) = default;
  };

  // The style sheet `<theme>.css` of the folder `bundle`. None when it is
  // missing, not UTF-8, or has no rule for the class "hljs" alone with a
  // "color", or when the theme is no plain file name.
  static std::optional<TokenCSSPalette> make(const QString& theme, const QString& bundle);

  // The usable rules in the order they apply: by the number of classes they
  // name, then in the order of the file.
  const std::vector<Rule>& rules() const { return rules_; }
  const QFont& font() const { return font_; }

  // Foreground colour, font and paragraph style, and the background colour
  // when the theme gives one, for a token inside `scopes`; no scopes give
  // the attributes of the whole code. Remembered per scope list.
  platform::AttributeDict attributes(const QStringList& scopes);

 private:
  TokenCSSPalette(std::vector<Rule> rules, QFont font) : rules_(std::move(rules)), font_(std::move(font)) {}

  std::vector<Rule> rules_;
  QHash<QString, platform::AttributeDict> cached_;
  QFont font_;
};

}  // namespace nv
