// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/LatexScript.h"
#include "MarkdownEngineLatex/Mhchem.h"
#include "Platform/script/JsContext.h"

namespace nv::Mhchem {

using platform::JsContext;
using platform::JsValue;

// Loads the mhchem script and calls its toTex method. A Script keeps the context together with the
// parser object taken from it, so one pointer tells whether the script can be used. Parser::toTex
// holds the lock during both loading and calling, so threads take turns.
struct Parser::Script {
  JsContext context;
  JsValue parser;  // exports.mhchemParser
};

Parser::Parser() = default;
Parser::~Parser() = default;

Parser& Parser::shared() {
  // Never destroyed: the context stays usable until the process ends.
  static Parser* const parser = new Parser;
  return *parser;
}

std::unique_ptr<Parser::Script> Parser::load() {
  std::optional<JsContext> context =
      latexscript::load(QStringLiteral("mhchemParser.js"), QStringLiteral("var exports = {};"));
  if (!context) return nullptr;
  const JsValue exports = context->global(QStringLiteral("exports"));
  const JsValue parser = exports.property(QStringLiteral("mhchemParser"));
  if (!exports.isObject() || !parser.isObject()) return nullptr;
  return std::unique_ptr<Script>(new Script{std::move(*context), parser});
}

std::optional<QString> Parser::toTex(const QString& content, const QString& kind) {
  const std::lock_guard<std::mutex> guard(lock);
  if (!isLoaded) {
    // Set before loading, so a failed load is not tried again and later calls return none at once.
    isLoaded = true;
    mhchem = load();
  }
  if (!mhchem) return std::nullopt;
  JsContext& context = mhchem->context;
  const JsValue tex = context.callMethod(mhchem->parser, QStringLiteral("toTex"), {content, kind});
  std::optional<QString> result;
  if (!context.hasException()) result = tex.string();
  // The context is kept for later calls, whose hasException test must not see an exception from
  // this one.
  context.clearException();
  return result;
}

}  // namespace nv::Mhchem
