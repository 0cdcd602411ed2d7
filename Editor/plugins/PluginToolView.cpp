// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginToolView.h"

#include <QSet>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginTextRules.h"

namespace nv {

namespace {

// Builds, checks and converts the view a plugin run can answer with. make() fills a view from
// given parts and decode() from JSON; both then run validate(), so the limits on counts, lengths
// and ids live in one place and a breach ends as the same error. The JSON helpers deal only with
// shape. toJSON() writes the same member names and kind words that decode() reads, so a change to
// one side needs the other.
void requireView(bool rule) {
  if (!rule) throw PluginKitError(plugincode::invalidView, "Invalid plugin tool view.");
}

enum class SectionKind { text, table, action };

}  // namespace

// Stands outside the unnamed namespace because a specialisation must be declared in a namespace
// that encloses its template; it also has to come before decodeSection uses it.
template <>
struct RawValues<SectionKind> {
  static constexpr std::pair<SectionKind, QLatin1StringView> cases[] = {
      {SectionKind::text, QLatin1StringView("text")},
      {SectionKind::table, QLatin1StringView("table")},
      {SectionKind::action, QLatin1StringView("action")},
  };
};

namespace {

bool isOneLine(const QString& text, qsizetype bytes) { return isAcceptableText(text, bytes, false, false); }

void checkTable(const PluginToolView::Table& table) {
  requireView(!table.columns.isEmpty() && table.columns.size() <= 8 && table.rows.size() <= 64);
  for (const QString& column : table.columns) requireView(isOneLine(column, 120));
  for (const QStringList& row : table.rows) {
    // With three columns, a row of two cells fails; short rows are not padded.
    requireView(row.size() == table.columns.size());
    for (const QString& cell : row) requireView(isAcceptableText(cell, 512, false, true));
  }
}

JSONValue stringArray(const QStringList& strings) {
  JSONValue array = JSONValue::array({});
  for (const QString& string : strings) array.append(JSONValue::string(string));
  return array;
}

QStringList decodeStrings(const JSONDecoder& decoder) {
  QStringList strings;
  for (const JSONDecoder& element : decoder.elements()) strings.append(element.string());
  return strings;
}

JSONValue sectionJSON(const PluginToolView::Section& section) {
  if (const auto* text = std::get_if<PluginToolView::Text>(&section))
    return JSONValue::object({{"kind", JSONValue::string("text")}, {"text", JSONValue::string(text->text)}});
  if (const auto* table = std::get_if<PluginToolView::Table>(&section)) {
    JSONValue rows = JSONValue::array({});
    for (const QStringList& row : table->rows) rows.append(stringArray(row));
    return JSONValue::object(
        {{"kind", JSONValue::string("table")}, {"columns", stringArray(table->columns)}, {"rows", std::move(rows)}});
  }
  // Action is the alternative left over. A fourth section type would still compile here and throw
  // std::bad_variant_access when run, as in validate().
  const auto& action = std::get<PluginToolView::Action>(section);
  return JSONValue::object({{"kind", JSONValue::string("action")},
                            {"id", JSONValue::string(action.id)},
                            {"label", JSONValue::string(action.label)}});
}

PluginToolView::Section decodeSection(const JSONDecoder& decoder) {
  // The kind is read first because it decides which field list applies to the rest of the object.
  switch (decodeRawValue<SectionKind>(decoder.member(u"kind"))) {
    case SectionKind::text:
      checkJSONFields(decoder, {"kind", "text"});
      return PluginToolView::Text{decoder.member(u"text").string()};
    case SectionKind::table: {
      checkJSONFields(decoder, {"kind", "columns", "rows"});
      PluginToolView::Table table{decodeStrings(decoder.member(u"columns")), {}};
      // Rows of unequal length are taken as they come; checkTable refuses them once the view is
      // complete.
      for (const JSONDecoder& row : decoder.member(u"rows").elements()) table.rows.push_back(decodeStrings(row));
      return table;
    }
    case SectionKind::action:
      checkJSONFields(decoder, {"kind", "id", "label"});
      return PluginToolView::Action{decoder.member(u"id").string(), decoder.member(u"label").string()};
  }
  // Reached only when no case returned, such as for a new SectionKind without a branch above.
  decoder.throwShapeError();
}

}  // namespace

PluginToolView PluginToolView::make(QString title, std::optional<Placement> placement, std::vector<Section> sections) {
  PluginToolView view;
  view.title_ = std::move(title);
  view.placement_ = placement;
  view.sections_ = std::move(sections);
  view.validate();
  return view;
}

void PluginToolView::validate() const {
  // The title limit counts UTF-8 bytes: 60 letters of two bytes each fill it, and a 61st fails.
  requireView(isOneLine(title_, 120) && !sections_.empty() && sections_.size() <= 16);
  QSet<QString> actionIds;
  for (const Section& section : sections_) {
    if (const auto* text = std::get_if<Text>(&section)) {
      requireView(isAcceptableText(text->text, 16384, true, false));
    } else if (const auto* table = std::get_if<Table>(&section)) {
      checkTable(*table);
    } else {
      const auto& action = std::get<Action>(section);
      // The id is tested before it is added, so in "open", "save", "open" the third fails. The set
      // spans the whole view, not one section.
      requireView(isContributionName(action.id) && !actionIds.contains(action.id) && isOneLine(action.label, 120));
      actionIds.insert(action.id);
    }
  }
}

JSONValue PluginToolView::toJSON() const {
  JSONValue sections = JSONValue::array({});
  for (const Section& section : sections_) sections.append(sectionJSON(section));
  JSONValue object = JSONValue::object({{"title", JSONValue::string(title_)}});
  // Without a placement the member is left out, which is how decode() tells the two field lists
  // apart.
  if (placement_) object.insert("placement", JSONValue::string(rawValue(*placement_)));
  object.insert("sections", std::move(sections));
  return object;
}

PluginToolView PluginToolView::decode(const JSONDecoder& decoder) {
  const bool placed = decoder.optionalMember(u"placement").has_value();
  checkJSONFields(decoder, placed ? QStringList{"title", "placement", "sections"} : QStringList{"title", "sections"});
  PluginToolView view;
  view.title_ = decoder.member(u"title").string();
  if (placed) view.placement_ = decodeRawValue<Placement>(decoder.member(u"placement"));
  for (const JSONDecoder& section : decoder.member(u"sections").elements())
    view.sections_.push_back(decodeSection(section));
  view.validate();
  return view;
}

}  // namespace nv
