// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/MarkdownCheckTexts.h"

#include <QCoreApplication>
#include <QStringList>

#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/PluginKitError.h"

namespace nv::MarkdownCheckTexts {

QString reportText(const std::vector<MarkdownCheckReport::Diagnostic>& diagnostics, bool truncated) {
  const QString separator = QStringLiteral(" \u00B7 ");
  QStringList entries{QCoreApplication::translate("MarkdownCheckTexts", "Locations refer to the Markdown source.")};
  for (const MarkdownCheckReport::Diagnostic& diagnostic : diagnostics) {
    // The first arg() fills %1 and the second %2, so a translation may put the column before the
    // line.
    const QString location = QCoreApplication::translate("MarkdownCheckTexts", "Line %1, column %2")
                                 .arg(diagnostic.line)
                                 .arg(diagnostic.column);
    entries.append(ruleCode(diagnostic.rule) + separator + location + separator + ruleMessage(diagnostic.rule));
  }
  if (diagnostics.empty())
    entries.append(QCoreApplication::translate("MarkdownCheckTexts", "No issues found in the enabled checks."));
  // The number 200 is part of the translated sentence and is not taken from the list, so it has to
  // agree with the limit at which a report counts as truncated.
  if (truncated)
    entries.append(
        QCoreApplication::translate("MarkdownCheckTexts", "Showing the first 200 issues. More issues may remain."));
  return entries.join(QStringLiteral("\n\n"));
}

// Searches the table of raw values, so the code shown is the same string that table lists for the
// rule. A rule missing from the table gives a null string.
QString ruleCode(MarkdownCheckReport::Rule rule) {
  for (const auto& [listed, code] : RawValues<MarkdownCheckReport::Rule>::cases) {
    if (listed == rule) return code;
  }
  return {};
}

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a rule is added. Until then such a rule would give an empty message.
QString ruleMessage(MarkdownCheckReport::Rule rule) {
  switch (rule) {
    case MarkdownCheckReport::Rule::headingIncrement:
      return QCoreApplication::translate("MarkdownCheckTexts",
                                         "Heading levels should increase by one level at a time.");
    case MarkdownCheckReport::Rule::emptyLink:
      return QCoreApplication::translate("MarkdownCheckTexts", "This link has an empty destination.");
    case MarkdownCheckReport::Rule::imageAlternativeText:
      return QCoreApplication::translate("MarkdownCheckTexts", "This image is missing alternative text.");
    case MarkdownCheckReport::Rule::undefinedReference:
      return QCoreApplication::translate("MarkdownCheckTexts", "This explicit reference has no definition.");
  }
  return {};
}

std::optional<QString> errorCode(std::exception_ptr error) {
  // Rethrowing a null exception pointer is undefined, so it is answered first.
  if (!error) return std::nullopt;
  try {
    // An exception pointer can't be inspected directly. Rethrowing it and catching by type is the
    // way to reach the code.
    std::rethrow_exception(error);
  } catch (const PluginRuntimeError& runtime) {
    return runtime.code();
  } catch (const PluginKitError& kit) {
    return kit.code();
  } catch (...) {
    return std::nullopt;
  }
}

QString failureMessage(std::exception_ptr error) {
  // An error without a code matches neither comparison below and gets the general sentence, and so
  // does a code not listed here.
  const std::optional<QString> code = errorCode(std::move(error));
  if (code == u"input-limit")
    return QCoreApplication::translate("MarkdownCheckTexts", "This document exceeds the 1 MiB plugin input limit.");
  if (code == u"timeout")
    return QCoreApplication::translate("MarkdownCheckTexts", "Markdown Check took too long. Run it again to continue.");
  return QCoreApplication::translate("MarkdownCheckTexts",
                                     "Markdown Check could not complete. Your document was not changed.");
}

}  // namespace nv::MarkdownCheckTexts
