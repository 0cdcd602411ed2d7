// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scripts among the math module's resources ("MarkdownEngineLatex").
#include <QString>
#include <optional>

#include "Platform/script/JsContext.h"

namespace nv::latexscript {

// A new context that ran `prelude` and then the module's script `file`; none
// when the script is missing, is not UTF-8 or throws.
std::optional<platform::JsContext> load(const QString& file, const QString& prelude = {});

}  // namespace nv::latexscript
