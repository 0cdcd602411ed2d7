// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the Markdown check: the report text the panel shows and the
// user copies, each rule's code and message, and the one sentence for a
// check that failed. Rule codes and separators are never translated; every
// other text is looked up when it is read. Plain functions, main thread.
#include <QString>
#include <exception>
#include <optional>
#include <vector>

#include "Editor/plugins/MarkdownCheckReport.h"

namespace nv::MarkdownCheckTexts {

// The header, one entry per diagnostic in the given order (or the no-issues
// entry), then the truncation note; entries joined by a blank line, with no
// line feed after the last.
QString reportText(const std::vector<MarkdownCheckReport::Diagnostic>& diagnostics, bool truncated);
QString ruleCode(MarkdownCheckReport::Rule rule);
QString ruleMessage(MarkdownCheckReport::Rule rule);
// The code of a PluginRuntimeError or a PluginKitError; none for any other error.
std::optional<QString> errorCode(std::exception_ptr error);
// By code: "input-limit", "timeout", anything else (or none).
QString failureMessage(std::exception_ptr error);

}  // namespace nv::MarkdownCheckTexts
