// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Characters the TeX font does not draw, handed to the math library as
// generated commands: each becomes "{\norvelChar…}", a command registered as
// an ordinary symbol drawing that character.
#include <QString>

namespace nv {

class MathSymbolTable;

// "norvelChar" and six letters a–p per Unicode scalar of `character`: the
// scalar's hexadecimal digits from bit 20 down, 0 as "a" to 15 as "p".
QString generatedCommandName(QStringView character);

// `text` with every character the table has no symbol for replaced by its
// generated command, registered before the text goes on. Pure ASCII text,
// whitespace and CR LF pass untouched. When the table has no symbol for "/"
// (the model of the generated symbols), the input comes back unchanged.
QString replacingMissingGlyphs(const QString& text);
QString replacingMissingGlyphs(const QString& text, MathSymbolTable& table);

}  // namespace nv
