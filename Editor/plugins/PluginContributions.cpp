// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginContributions.h"

#include <QHashFunctions>
#include <QSet>
#include <algorithm>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginTextRules.h"
#include "Platform/text/CharacterSets.h"

namespace nv {

namespace {

using Shortcut = PluginContributions::Shortcut;
using Completion = PluginContributions::Completion;
using Block = PluginContributions::Block;
using Inline = PluginContributions::Inline;

// Builds a plugin's editor contributions and turns them into JSON and back. Each entry type has a
// make that tests its values, and its decode ends in that make, so JSON and direct callers meet
// the same rules. PluginContributions::validate then adds the rules that span entries: something
// must be contributed, the lists are bounded, and no list repeats a key. Rules tested here fail
// through requireContributions with one error and path, while field names and raw values are left
// to the decoder's helpers.
void requireContributions(bool rule) {
  if (!rule)
    throw PluginKitError(plugincode::invalidContributions, "Invalid plugin editor contributions.",
                         QStringLiteral("/contributions"));
}

constexpr QLatin1StringView blockPrefix("norvel-");

// An absent list counts as 0, the same as an empty one.
template <typename T>
size_t countOf(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

// True when no two entries share the value `keyOf` gives.
template <typename T, typename Key>
bool allDistinct(const std::optional<std::vector<T>>& list, Key keyOf) {
  if (!list) return true;
  // Keys are compared exactly, so two that differ only in case are distinct. The loop stops at the
  // first repeat.
  QSet<QString> seen;
  for (const T& entry : *list) {
    const QString& key = keyOf(entry);
    if (seen.contains(key)) return false;
    seen.insert(key);
  }
  return true;
}

template <typename T>
JSONValue arrayOf(const std::vector<T>& list) {
  JSONValue array = JSONValue::array({});
  for (const T& entry : list) array.append(entry.toJSON());
  return array;
}

}  // namespace

Shortcut Shortcut::make(QString key, std::vector<Modifier> modifiers) {
  // The size test comes first because key[0] needs a character to read. It counts UTF-16 units, so
  // a character made of a surrogate pair is refused as well.
  requireContributions(key.size() == 1 &&
                       (platform::charset::isAsciiDigit(key[0].unicode()) || isAsciiName(key, 1, {})));
  // Sorting by raw value stores the same set alike whatever order it came in, and puts repeats
  // side by side, where adjacent_find can see them.
  std::sort(modifiers.begin(), modifiers.end(), [](Modifier a, Modifier b) { return rawValue(a) < rawValue(b); });
  requireContributions(std::adjacent_find(modifiers.begin(), modifiers.end()) == modifiers.end());
  const auto has = [&](Modifier modifier) {
    return std::find(modifiers.begin(), modifiers.end(), modifier) != modifiers.end();
  };
  // Command alone is refused, and so is option or control without command; command with either of
  // them, or with both, passes.
  requireContributions(has(Modifier::command) && (has(Modifier::option) || has(Modifier::control)));
  Shortcut shortcut;
  shortcut.key_ = std::move(key);
  shortcut.modifiers_ = std::move(modifiers);
  return shortcut;
}

JSONValue Shortcut::toJSON() const {
  JSONValue names = JSONValue::array({});
  // The stored order is the sorted one, so the same shortcut gives the same array however its
  // modifiers were first listed.
  for (Modifier modifier : modifiers_) names.append(JSONValue::string(rawValue(modifier)));
  return JSONValue::object({{"key", JSONValue::string(key_)}, {"modifiers", std::move(names)}});
}

Shortcut Shortcut::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"key", "modifiers"});
  QString key = decoder.member(u"key").string();
  std::vector<Modifier> modifiers;
  for (const JSONDecoder& name : decoder.member(u"modifiers").elements())
    modifiers.push_back(decodeRawValue<Modifier>(name));
  // The array may list modifiers in any order, since make sorts them; a repeated one is refused
  // there, not dropped.
  return make(std::move(key), std::move(modifiers));
}

size_t qHash(const Shortcut& shortcut, size_t seed) {
  int modifiers = 0;  // a set: the stored list is sorted and has no repeats
  // Each modifier sets the bit of its enumerator's number: numbers 0 and 2 give 5. The numbers
  // must stay below the width of an int for the shift to hold.
  for (Shortcut::Modifier modifier : shortcut.modifiers()) modifiers |= 1 << int(modifier);
  return qHashMulti(seed, shortcut.key(), modifiers);
}

Completion Completion::make(QString trigger, QString insert, QString label) {
  // The test for ';' guards the slice after it: an empty trigger fails here and never reaches
  // sliced(1), which needs at least one character.
  requireContributions(trigger.startsWith(u';') &&
                       isAsciiName(QStringView(trigger).sliced(1), 32, QLatin1StringView("_-")));
  requireContributions(isAcceptableText(insert, 4096, true, false));
  requireContributions(isAcceptableText(label, 120, false, false));
  // The values are moved only after every rule has passed, so a Completion that breaks one is
  // never built.
  Completion completion;
  completion.trigger_ = std::move(trigger);
  completion.insert_ = std::move(insert);
  completion.label_ = std::move(label);
  return completion;
}

JSONValue Completion::toJSON() const {
  return JSONValue::object({{"trigger", JSONValue::string(trigger_)},
                            {"insert", JSONValue::string(insert_)},
                            {"label", JSONValue::string(label_)}});
}

Completion Completion::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"trigger", "insert", "label"});
  QString trigger = decoder.member(u"trigger").string();
  QString insert = decoder.member(u"insert").string();
  // Arguments of a call have no fixed order of evaluation. Reading the first two into locals fixes
  // it, so with several bad members the error is that of the first in the order trigger, insert,
  // label.
  return make(std::move(trigger), std::move(insert), decoder.member(u"label").string());
}

Block Block::make(QString language, Renderer renderer) {
  // The prefix has 7 characters, so the name tested begins at index 7. A language that is just the
  // prefix hands on an empty name. The stored language keeps its prefix.
  requireContributions(language.startsWith(blockPrefix) &&
                       isContributionName(QStringView(language).sliced(blockPrefix.size())));
  Block block;
  block.language_ = std::move(language);
  block.renderer_ = renderer;
  return block;
}

JSONValue Block::toJSON() const {
  return JSONValue::object(
      {{"language", JSONValue::string(language_)}, {"renderer", JSONValue::string(rawValue(renderer_))}});
}

Block Block::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"language", "renderer"});
  // Read into a local first, so a bad language is reported before a bad renderer.
  QString language = decoder.member(u"language").string();
  return make(std::move(language), decodeRawValue<Renderer>(decoder.member(u"renderer")));
}

Inline Inline::make(QString name, Style style) {
  // The name obeys the same rule as the part of a block's language after the prefix, but carries
  // no prefix itself.
  requireContributions(isContributionName(name));
  Inline entry;
  entry.name_ = std::move(name);
  entry.style_ = style;
  return entry;
}

JSONValue Inline::toJSON() const {
  return JSONValue::object({{"name", JSONValue::string(name_)}, {"style", JSONValue::string(rawValue(style_))}});
}

Inline Inline::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"name", "style"});
  // As with a block, the name is read before the style, which fixes which error comes first.
  QString name = decoder.member(u"name").string();
  return make(std::move(name), decodeRawValue<Style>(decoder.member(u"style")));
}

PluginContributions PluginContributions::make(std::optional<Shortcut> shortcut,
                                              std::optional<std::vector<Completion>> completions,
                                              std::optional<std::vector<Block>> blocks,
                                              std::optional<std::vector<Inline>> inline_) {
  // The entries were tested when they were made, so only the rules across them remain. If validate
  // throws, the local object is dropped and the caller gets nothing.
  PluginContributions contributions;
  contributions.shortcut_ = std::move(shortcut);
  contributions.completions_ = std::move(completions);
  contributions.blocks_ = std::move(blocks);
  contributions.inlineStyles_ = std::move(inline_);
  contributions.validate();
  return contributions;
}

void PluginContributions::validate() const {
  // Empty lists do not count as a contribution: an empty "blocks" on its own fails, but beside a
  // shortcut it passes.
  requireContributions(shortcut_ || countOf(completions_) > 0 || countOf(blocks_) > 0 || countOf(inlineStyles_) > 0);
  // The limits are inclusive, so 16 completions pass and 17 fail. Testing them first also keeps
  // the sets built below small.
  requireContributions(countOf(completions_) <= 16 && countOf(blocks_) <= 8 && countOf(inlineStyles_) <= 8);
  // Keys need to differ only within their own list; a block and an inline style are not compared
  // with each other.
  requireContributions(
      allDistinct(completions_, [](const Completion& entry) -> const QString& { return entry.trigger(); }) &&
      allDistinct(blocks_, [](const Block& entry) -> const QString& { return entry.language(); }) &&
      allDistinct(inlineStyles_, [](const Inline& entry) -> const QString& { return entry.name(); }));
}

JSONValue PluginContributions::toJSON() const {
  JSONValue object = JSONValue::object({});
  // An absent part is left out, while a list that is present but empty is written as an empty
  // array, so reading the JSON back can tell the two apart.
  if (shortcut_) object.insert("shortcut", shortcut_->toJSON());
  if (completions_) object.insert("completions", arrayOf(*completions_));
  if (blocks_) object.insert("blocks", arrayOf(*blocks_));
  if (inlineStyles_) object.insert("inline", arrayOf(*inlineStyles_));
  return object;
}

PluginContributions PluginContributions::decode(const JSONDecoder& decoder) {
  // All four members are optional, so only the known names that are there are passed on as the
  // fields to expect. For an object with "blocks" and "x" the list holds just "blocks", and "x"
  // makes the check fail.
  QStringList present;
  for (const QString& name : {QStringLiteral("shortcut"), QStringLiteral("completions"), QStringLiteral("blocks"),
                              QStringLiteral("inline")}) {
    if (decoder.optionalMember(name)) present.append(name);
  }
  checkJSONFields(decoder, present);  // fails exactly when another member is there
  // Filled in directly, not through make, so the call to validate at the end is what applies the
  // rules across entries. The count limits are therefore tested after the lists have been decoded.
  PluginContributions contributions;
  if (const auto member = decoder.optionalMember(u"shortcut")) contributions.shortcut_ = member->decode<Shortcut>();
  if (const auto member = decoder.optionalMember(u"completions"))
    contributions.completions_ = member->decodeArray<Completion>();
  if (const auto member = decoder.optionalMember(u"blocks")) contributions.blocks_ = member->decodeArray<Block>();
  if (const auto member = decoder.optionalMember(u"inline"))
    contributions.inlineStyles_ = member->decodeArray<Inline>();
  contributions.validate();
  return contributions;
}

}  // namespace nv
