#pragma once
// The five callout kinds ("> [!NOTE] Title" headers), their titles and colours.
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

namespace nv {

enum class MarkdownCallout { note, tip, important, warning, caution };

namespace callout {

// Every kind in declaration order.
const std::array<MarkdownCallout, 5>& allCases();
// "note", "tip", "important", "warning", "caution".
QString rawValue(MarkdownCallout kind);
// Exactly one of the five raw values, or nothing.
std::optional<MarkdownCallout> fromRawValue(QStringView raw);
// The kind's title in the user's language ("Note", "Tip", ...).
QString title(MarkdownCallout kind);
// "#" and six lower-case hexadecimal digits.
QString cssColor(MarkdownCallout kind);

}  // namespace callout

// A callout header at the very start of `line` (quote markers already
// removed): "[!" letters "]" and an optional title after it, trimmed of
// horizontal white space.
std::optional<std::pair<MarkdownCallout, QString>> calloutHeader(QStringView line);

inline size_t qHash(MarkdownCallout kind, size_t seed = 0) { return ::qHash(int(kind), seed); }

}  // namespace nv

template <>
struct std::hash<nv::MarkdownCallout> {
  size_t operator()(nv::MarkdownCallout kind) const noexcept { return std::hash<int>()(int(kind)); }
};
