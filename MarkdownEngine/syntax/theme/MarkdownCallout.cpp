#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"

#include <QCoreApplication>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace callout {

const std::array<MarkdownCallout, 5>& allCases() {
  static constexpr std::array<MarkdownCallout, 5> cases = {MarkdownCallout::note, MarkdownCallout::tip,
                                                           MarkdownCallout::important, MarkdownCallout::warning,
                                                           MarkdownCallout::caution};
  return cases;
}

QString rawValue(MarkdownCallout kind) {
  switch (kind) {
    case MarkdownCallout::note:
      return QStringLiteral("note");
    case MarkdownCallout::tip:
      return QStringLiteral("tip");
    case MarkdownCallout::important:
      return QStringLiteral("important");
    case MarkdownCallout::warning:
      return QStringLiteral("warning");
    case MarkdownCallout::caution:
      return QStringLiteral("caution");
  }
  return {};
}

std::optional<MarkdownCallout> fromRawValue(QStringView raw) {
  for (MarkdownCallout kind : allCases()) {
    if (raw == rawValue(kind)) return kind;
  }
  return std::nullopt;
}

QString title(MarkdownCallout kind) {
  switch (kind) {
    case MarkdownCallout::note:
      return QCoreApplication::translate("MarkdownCallout", "Note", "Callout type");
    case MarkdownCallout::tip:
      return QCoreApplication::translate("MarkdownCallout", "Tip", "Callout type");
    case MarkdownCallout::important:
      return QCoreApplication::translate("MarkdownCallout", "Important", "Callout type");
    case MarkdownCallout::warning:
      return QCoreApplication::translate("MarkdownCallout", "Warning", "Callout type");
    case MarkdownCallout::caution:
      return QCoreApplication::translate("MarkdownCallout", "Caution", "Callout type");
  }
  return {};
}

QString cssColor(MarkdownCallout kind) {
  switch (kind) {
    case MarkdownCallout::note:
      return QStringLiteral("#0969da");
    case MarkdownCallout::tip:
      return QStringLiteral("#1a7f37");
    case MarkdownCallout::important:
      return QStringLiteral("#8250df");
    case MarkdownCallout::warning:
      return QStringLiteral("#9a6700");
    case MarkdownCallout::caution:
      return QStringLiteral("#cf222e");
  }
  return {};
}

}  // namespace callout

std::optional<std::pair<MarkdownCallout, QString>> calloutHeader(QStringView line) {
  const qsizetype n = line.size();
  if (n < 4 || line[0] != u'[' || line[1] != u'!') return std::nullopt;
  qsizetype i = 2;
  // Letters one UTF-16 unit at a time; a surrogate ends the run.
  while (i < n) {
    const char16_t u = line[i].unicode();
    if (QChar::isSurrogate(u) || !platform::charset::isLetter(u)) break;
    ++i;
  }
  if (i == 2 || i >= n || line[i] != u']') return std::nullopt;
  const auto kind = callout::fromRawValue(line.mid(2, i - 2).toString().toLower());
  if (!kind) return std::nullopt;
  // The title: the rest, trimmed of tabs and space separators; line breaks
  // stay.
  return std::make_pair(*kind, platform::textutil::trimmedTabsAndSpaceSeparators(line.mid(i + 1)).toString());
}

}  // namespace nv
