#pragma once
// Finding where a directive's argument list or body closes.
#include <QtGlobal>
#include <optional>

namespace nv {

// The position of the unit in units[start, end) that closes a group opened
// right before `start` with `open` (nesting counts), or nothing when a line
// break or `end` comes first. Quoted parts and units escaped by an odd run
// of backslashes do not count.
std::optional<qsizetype> closingGroupUnit(const char16_t* units, qsizetype start, qsizetype end, char16_t open,
                                          char16_t close);

}  // namespace nv
