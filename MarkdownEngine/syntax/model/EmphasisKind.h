// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strength of an emphasis pair, from the number of delimiter characters
// it uses on each side: one, two or three.
namespace nv {

enum class EmphasisKind { italic, bold, boldItalic };

}  // namespace nv
