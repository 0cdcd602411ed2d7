#pragma once
// The list handler's measure of how deep a list line is nested, shared by
// the list styling and the list typing rules.
#include <QStringView>
#include <QtGlobal>

namespace nv::MarkdownListHandler {

// The nesting level of a line's leading white space: its tabs plus half its
// spaces, rounded down ("\t\t", "    " and "\t   " are all 2).
qsizetype indentLevel(QStringView leadingWhiteSpace);

}  // namespace nv::MarkdownListHandler
