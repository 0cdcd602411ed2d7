// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"

#include <QCoreApplication>
#include <algorithm>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace callout {

// Maps each callout kind to its name, translated title, colours and symbol, and recognises
// "[!kind]" headers. calloutHeader calls parseCalloutHeader, which isolates the letters and passes
// them in lower case to fromRawValue; that compares them with rawValue for the entries of this
// array. A new kind therefore has to be added here and in the switches, or its header is not
// recognised.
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
  // Reached only by a value outside the five enumerators, since each case returns.
  return {};
}

// The comparison is case-sensitive, so "Note" gives nothing; parseCalloutHeader lower-cases the
// typed letters before calling.
std::optional<MarkdownCallout> fromRawValue(QStringView raw) {
  for (MarkdownCallout kind : allCases()) {
    if (raw == rawValue(kind)) return kind;
  }
  return std::nullopt;
}

// Translates on each call, so the result follows the translators installed at that moment. The
// literals stand inside the translate calls so that Qt's lupdate can extract them.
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

// These values are fixed and separate from color(), which uses system colours; a change to one
// does not reach the other.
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

platform::Color color(MarkdownCallout kind) {
  using platform::SystemColor;
  switch (kind) {
    case MarkdownCallout::note:
      return platform::Color::system(SystemColor::systemBlue);
    case MarkdownCallout::tip:
      return platform::Color::system(SystemColor::systemGreen);
    case MarkdownCallout::important:
      return platform::Color::system(SystemColor::systemPurple);
    case MarkdownCallout::warning:
      return platform::Color::system(SystemColor::systemOrange);
    case MarkdownCallout::caution:
      return platform::Color::system(SystemColor::systemRed);
  }
  // A colour must be returned on this path too, so a value outside the enumerators gets the same
  // blue as a note.
  return platform::Color::system(SystemColor::systemBlue);
}

QString symbolName(MarkdownCallout kind) {
  switch (kind) {
    case MarkdownCallout::note:
      return QStringLiteral("info.circle");
    case MarkdownCallout::tip:
      return QStringLiteral("lightbulb");
    case MarkdownCallout::important:
      return QStringLiteral("exclamationmark.bubble");
    case MarkdownCallout::warning:
      return QStringLiteral("exclamationmark.triangle");
    case MarkdownCallout::caution:
      return QStringLiteral("exclamationmark.octagon");
  }
  return {};
}

}  // namespace callout

// For "> [!Tip] x" with start 2, the opening marker is at offset 2 with length 2, the letters at 4
// with length 3 and the closing marker at 7 with length 1.
std::optional<CalloutHeader> parseCalloutHeader(QStringView text, qsizetype start, qsizetype end) {
  // An end beyond the text is cut back, which keeps the index reads below within bounds.
  end = std::min(end, text.size());
  // The shortest header, such as "[!x]" in shape, takes four units. The length test stands before
  // the two reads so that they are skipped when the text is too short.
  if (start < 0 || end - start <= 3 || text[start] != u'[' || text[start + 1] != u'!') return std::nullopt;
  qsizetype i = start + 2;
  // Letters one UTF-16 unit at a time; a surrogate ends the run.
  while (i < end) {
    const char16_t u = text[i].unicode();
    if (QChar::isSurrogate(u) || !platform::charset::isLetter(u)) break;
    ++i;
  }
  // Rejects an empty name as in "[!]x", a run that reaches the end without "]", and a run stopped
  // by another character as in "[!note-]".
  if (i == start + 2 || i >= end || text[i] != u']') return std::nullopt;
  // Only this copy is lower-cased; the ranges still point at the letters as typed.
  const auto kind = callout::fromRawValue(text.sliced(start + 2, i - start - 2).toString().toLower());
  if (!kind) return std::nullopt;
  return CalloutHeader{*kind, platform::Range(start, 2), platform::Range(start + 2, i - start - 2),
                       platform::Range(i, 1)};
}

std::optional<std::pair<MarkdownCallout, QString>> calloutHeader(QStringView line) {
  const auto header = parseCalloutHeader(line, 0, line.size());
  if (!header) return std::nullopt;
  // The title: the rest, trimmed of tabs and space separators; line breaks
  // stay.
  return std::make_pair(
      header->kind,
      platform::textutil::trimmedTabsAndSpaceSeparators(line.sliced(header->closingMarker.end())).toString());
}

}  // namespace nv
