// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Configured font names to fonts. Besides the families installed, three
// names stand for the system's serif, monospaced and rounded designs; every
// place that makes a font from a configured name goes through font(), and
// falls back to systemFont() of the same size when it yields nothing.
#include <QFont>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace nv::MarkdownFont {

inline constexpr QStringView systemSerif = u"system-serif";
inline constexpr QStringView systemMonospaced = u"system-monospaced";
inline constexpr QStringView systemRounded = u"system-rounded";

// The font for a name at `size` points. The three names above (exact letter
// case) give the design fontconfig serves for "serif" or "monospace", or an
// installed rounded family; serif text falls back through serifCascade() for
// Chinese and Japanese. Any other name must be an installed family, letter
// case included. Nothing when the design or family is not installed, or the
// size is not positive.
std::optional<QFont> font(QStringView name, double size);
// The families a serif font falls back to for CJK text: Chinese serif before
// Japanese, unless the first of the user's interface languages is Japanese.
QStringList serifCascade();
QStringList serifCascade(const QStringList& preferredLanguages);
// The desktop's general font at `size` points.
QFont systemFont(double size);

}  // namespace nv::MarkdownFont
