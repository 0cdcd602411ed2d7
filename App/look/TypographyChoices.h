// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven typography choices the user makes in the appearance settings.
// Each case is stored as its own name ("sfMono", "oneEm"); a stored text that
// names no case exactly (letter case included) reads as the choice's fallback,
// except for the code font, where such a text names a font family.
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace nv {

enum class EditorFont { system, serif, monospaced, rounded };                        // fallback system
enum class HeadingFontChoice { legacy, theme, system, serif, monospaced, rounded };  // fallback legacy
enum class CodeFontChoice { legacy, theme, sfMono, menlo, monaco };                  // fallback legacy
enum class LineWidth { narrow, medium, wide, window };                               // fallback medium
enum class LineSpacing { compact, standard, relaxed };                               // fallback standard
enum class FirstLineIndent { none, oneEm, twoEm };                                   // fallback none
enum class ParagraphSpacingChoice { automatic, none, small, medium, large };         // fallback automatic

namespace typography {

// Every case, in declaration order; defined for the seven choices above.
template <class Choice>
const QList<Choice>& allCases();
// The stored text: the case's name.
template <class Choice>
QString rawValue(Choice choice);
// The case whose name is exactly `raw`, or none.
template <class Choice>
std::optional<Choice> fromRawValue(QStringView raw);
// The case named `raw`, else the choice's fallback (also for no text).
template <class Choice>
Choice fromStored(const std::optional<QString>& raw);

// The font family a stored code font text names: the text itself when it is
// not empty and names no case of CodeFontChoice; else none (empty).
QString codeFamily(const std::optional<QString>& raw);

}  // namespace typography

}  // namespace nv
