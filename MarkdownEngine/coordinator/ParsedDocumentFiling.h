// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files the tokens of one parse into the lists by kind that styling and
// commands read.
#include <memory>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"

namespace nv::parsedfiling {

// Fills the lists of `parsed` from its tokens. With `previous`, the parse
// `parsed` followed, the entries of the blocks both share are carried over
// (those after the change moved by its change in length) and only the
// tokens of the changed blocks are looked at; the lists come out the same
// as without it.
void fileTokens(NativeTextViewCoordinator::ParsedDocument& parsed,
                const NativeTextViewCoordinator::ParsedDocument* previous);

// The same lists, made by changing those of `previous` in place: only the
// entries of the changed blocks are replaced and those after them moved, so
// that a key costs no copy of every list. `previous` is left without lists;
// nothing else may be reading it.
void fileTokensTakingOver(NativeTextViewCoordinator::ParsedDocument& parsed,
                          NativeTextViewCoordinator::ParsedDocument& previous);

// A finished parse filed into its lists, as a ParsedDocument, made beside a
// background pre-parse (ParsePrefetch's follow-up) so that opening a long
// note files nothing on the main thread; null for an invalid state.
std::shared_ptr<const void> fileParse(const DocumentParseState& state);

}  // namespace nv::parsedfiling
