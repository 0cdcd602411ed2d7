// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The appearance keys of the typography, the launch move of the font size
// out of the standard suite, and restoring the typography defaults.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace nv {

namespace platform {
class UserDefaults;
}

// "editorFont", "editorHeadingFont", "editorCodeFont", "editorFontSize",
// "editorLineWidth", "editorLineSpacing", "editorFirstLineIndent",
// "editorParagraphSpacing".
const QStringList& typographyKeys();
// "editorTheme" and the typography keys; built once, safe from any thread.
const QStringList& lookKeys();

// A stored font size that can be used as it is: a number that is not a
// Boolean, or a text that parses whole as one, finite and within 11 to 32.
// None for anything else; nothing is clamped.
std::optional<double> validFontSize(const std::optional<QVariant>& stored);

// Copies a valid "editorFontSize" of the standard suite's domain `domainName`
// into the appearance suite (as a double) when the appearance suite's domain
// holds no valid one, and removes it from the standard suite once the
// appearance suite holds a valid size. An invalid old size stays where it is.
void migrateEditorFontSize(platform::UserDefaults& standard, const QString& domainName,
                           platform::UserDefaults& appearance);

// Removes "editorFontSize" from the standard suite and every typography key
// from the appearance suite; the theme stays.
void removeTypographyKeys(platform::UserDefaults& appearance, platform::UserDefaults& standard);

}  // namespace nv
