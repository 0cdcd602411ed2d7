#pragma once
// The letter-case changes of the selection.
namespace nv {

enum class MarkdownCaseTransform { uppercase, lowercase, capitalize };

}  // namespace nv
