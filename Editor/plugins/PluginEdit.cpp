// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginEdit.h"

#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// Decides from the size of a set of edits whether they need a preview, and turns one edit to and
// from JSON; decode checks the field names before it reads them.
constexpr qint64 previewUnits = 2048;
constexpr qint64 previewLineBreaks = 40;

// A character (grapheme cluster) whose first scalar breaks a line.
bool startsWithLineBreak(QStringView character) {
  const char16_t first = character.front().unicode();
  return (first >= 0x0A && first <= 0x0D) || first == 0x85 || first == 0x2028 || first == 0x2029;
}

qint64 lineBreaks(QStringView text) {
  if (text.isEmpty()) return 0;
  qint64 count = 0;
  const std::vector<qsizetype> boundaries = platform::textutil::graphemeBoundaries(text);
  // Neighbouring boundaries enclose one character. The text a, CR LF, b has boundaries 0, 1, 3, 4:
  // three characters and one break. Adding 1 to i avoids a wrap for an empty list.
  for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
    if (startsWithLineBreak(text.sliced(boundaries[i], boundaries[i + 1] - boundaries[i]))) ++count;
  }
  return count;
}

}  // namespace

bool PluginEdit::requiresV1Preview(const std::vector<PluginEdit>& edits, PluginScope scope) {
  if (scope == PluginScope::document) return true;
  qint64 units = 0;
  qint64 breaks = 0;
  for (const PluginEdit& edit : edits) {
    // Replacing 10 to 30 with 5 units counts 20 + 5 = 25. Exactly 2048 units or 40 breaks still
    // pass without a preview.
    units += edit.end - edit.start + edit.text.size();
    breaks += lineBreaks(edit.text);
  }
  return units > previewUnits || breaks > previewLineBreaks;
}

JSONValue PluginEdit::toJSON() const {
  return JSONValue::object(
      {{"start", JSONValue::integer(start)}, {"end", JSONValue::integer(end)}, {"text", JSONValue::string(text)}});
}

PluginEdit PluginEdit::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"start", "end", "text"});
  return {decoder.member(u"start").integer(), decoder.member(u"end").integer(), decoder.member(u"text").string()};
}

}  // namespace nv
