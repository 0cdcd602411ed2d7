// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/TypographyChoices.h"

#include <QStringList>

namespace nv::typography {

namespace {

// Case names in declaration order; the first named case in `fallback`.
template <class Choice>
struct Names;

// A name's position is cast to the enum and back, so each list here must follow its enum exactly.
// A case inserted in only one of them would make stored texts read as a neighbouring case.
template <>
struct Names<EditorFont> {
  static QStringList list() { return {"system", "serif", "monospaced", "rounded"}; }
  static constexpr EditorFont fallback = EditorFont::system;
};
template <>
struct Names<HeadingFontChoice> {
  static QStringList list() { return {"legacy", "theme", "system", "serif", "monospaced", "rounded"}; }
  static constexpr HeadingFontChoice fallback = HeadingFontChoice::legacy;
};
template <>
struct Names<CodeFontChoice> {
  // This list also decides which stored texts are not font families: codeFamily gives nothing for
  // a text found here, so adding a name takes it away from any family spelled the same.
  static QStringList list() { return {"legacy", "theme", "sfMono", "menlo", "monaco"}; }
  static constexpr CodeFontChoice fallback = CodeFontChoice::legacy;
};
template <>
struct Names<LineWidth> {
  static QStringList list() { return {"narrow", "medium", "wide", "window"}; }
  // The fallback is named rather than taken from position 0, which would be narrow here.
  static constexpr LineWidth fallback = LineWidth::medium;
};
template <>
struct Names<LineSpacing> {
  static QStringList list() { return {"compact", "standard", "relaxed"}; }
  static constexpr LineSpacing fallback = LineSpacing::standard;
};
template <>
struct Names<FirstLineIndent> {
  static QStringList list() { return {"none", "oneEm", "twoEm"}; }
  static constexpr FirstLineIndent fallback = FirstLineIndent::none;
};
template <>
struct Names<ParagraphSpacingChoice> {
  static QStringList list() { return {"automatic", "none", "small", "medium", "large"}; }
  static constexpr ParagraphSpacingChoice fallback = ParagraphSpacingChoice::automatic;
};

template <class Choice>
const QStringList& names() {
  // Built on the first call for each choice and then shared, so the returned reference stays valid
  // after the call.
  static const QStringList list = Names<Choice>::list();
  return list;
}

}  // namespace

template <class Choice>
const QList<Choice>& allCases() {
  static const QList<Choice> cases = [] {
    QList<Choice> all;
    // The enums give no explicit values and so count from 0: for LineSpacing, positions 0, 1 and 2
    // become compact, standard and relaxed.
    for (qsizetype i = 0; i < names<Choice>().size(); ++i) all.append(static_cast<Choice>(i));
    return all;
  }();
  return cases;
}

template <class Choice>
QString rawValue(Choice choice) {
  // value() answers a position outside the list with an empty text, where indexing would be
  // invalid.
  return names<Choice>().value(static_cast<qsizetype>(choice));
}

template <class Choice>
std::optional<Choice> fromRawValue(QStringView raw) {
  // The comparison minds letter case: "oneEm" is found at 1, while "oneem" gives -1 and so none.
  const qsizetype index = names<Choice>().indexOf(raw);
  if (index < 0) return std::nullopt;
  return static_cast<Choice>(index);
}

template <class Choice>
Choice fromStored(const std::optional<QString>& raw) {
  if (!raw) return Names<Choice>::fallback;
  return fromRawValue<Choice>(*raw).value_or(Names<Choice>::fallback);
}

QString codeFamily(const std::optional<QString>& raw) {
  // A text that names a case is left to fromStored. "sfMono" gives no family here, but "sfmono" is
  // taken as a family name.
  if (!raw || raw->isEmpty() || fromRawValue<CodeFontChoice>(*raw)) return {};
  return *raw;
}

// The templates are defined in this source and only declared in the header, so each choice needs
// explicit instantiations for other sources to link. A new choice needs a Names specialization and
// a line below.
#define NV_TYPOGRAPHY_CHOICE(Choice)                                \
  template const QList<Choice>& allCases<Choice>();                 \
  template QString rawValue<Choice>(Choice);                        \
  template std::optional<Choice> fromRawValue<Choice>(QStringView); \
  template Choice fromStored<Choice>(const std::optional<QString>&);

NV_TYPOGRAPHY_CHOICE(EditorFont)
NV_TYPOGRAPHY_CHOICE(HeadingFontChoice)
NV_TYPOGRAPHY_CHOICE(CodeFontChoice)
NV_TYPOGRAPHY_CHOICE(LineWidth)
NV_TYPOGRAPHY_CHOICE(LineSpacing)
NV_TYPOGRAPHY_CHOICE(FirstLineIndent)
NV_TYPOGRAPHY_CHOICE(ParagraphSpacingChoice)

#undef NV_TYPOGRAPHY_CHOICE

}  // namespace nv::typography
