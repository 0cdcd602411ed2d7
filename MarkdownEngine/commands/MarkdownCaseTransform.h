// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The letter-case changes of the selection.
namespace nv {

enum class MarkdownCaseTransform { uppercase, lowercase, capitalize };

}  // namespace nv
