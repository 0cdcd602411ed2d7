// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/MarkdownCheckJson.h"

#include "PluginRunner/wire/RunnerJson.h"

namespace nv::runner {

// Turns the check's input bytes into its text and its report into reply bytes, both through the
// runner's JSON reader and writer.
std::optional<MarkdownCheckInput> MarkdownCheckInput::decode(std::string_view bytes) {
  std::optional<JsonValue> document = readRunnerJson(bytes);
  if (!document || !document->isObject()) return std::nullopt;
  const JsonValue* text = document->member("text");
  // An empty string passes; only a missing member or one of another type is refused.
  if (!text || !text->isString()) return std::nullopt;
  return MarkdownCheckInput{text->text};
}

std::string MarkdownCheckOutput::encode() const {
  JsonValue object = JsonValue::makeObject();
  object.add("kind", JsonValue::makeString("text"));
  object.add("text", JsonValue::makeString(text));
  return writeRunnerJson(object);
}

}  // namespace nv::runner
