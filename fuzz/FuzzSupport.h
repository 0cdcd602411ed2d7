// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: the application's registry, the checks
// whose failure is a finding, and tokens computed with no cache at all.
#include <QString>
#include <QStringView>

#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

namespace nv::fuzz {

const ExtensionRegistry& registry();
// The extensions and directives that registry is built from.
const std::vector<MarkdownExtensionRef>& extensions();
const std::vector<MarkdownDirectiveRef>& directives();

// Prints `what` and the text (its first 2000 units, percent-encoded).
void report(const char* what, QStringView text);
// Reports `what` and the text, then aborts, so libFuzzer keeps the input.
void require(bool condition, const char* what, QStringView text);

// Blocks tile the text: from 0 to its end, without gaps or overlaps.
void requireTiling(const Blocks& blocks, QStringView text);
// Every range of every token lies inside the text.
void requireInside(const MarkdownTokens& tokens, QStringView text);

// The tokens of `blocks`, each block tokenized afresh, as one plain list.
MarkdownTokens uncachedTokens(const Blocks& blocks, QStringView text);

}  // namespace nv::fuzz
