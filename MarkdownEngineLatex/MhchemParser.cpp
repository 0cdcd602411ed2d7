#include <QDir>
#include <QFile>
#include <QUrl>

#include "MarkdownEngineLatex/Mhchem.h"
#include "Platform/script/JsContext.h"
#include "Platform/script/Resources.h"
#include "Platform/text/Utf8.h"

namespace nv::Mhchem {

using platform::JsContext;
using platform::JsValue;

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
  const std::optional<QString> folder = platform::Resources::folder(QStringLiteral("MarkdownEngineLatex"));
  if (!folder) return nullptr;
  QFile file(QDir(*folder).filePath(QStringLiteral("mhchemParser.js")));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const std::optional<QString> source = platform::utf8::decode(file.readAll());
  if (!source) return nullptr;

  std::optional<JsContext> context = JsContext::make();
  if (!context) return nullptr;
  context->evaluate(QStringLiteral("var exports = {};"));
  context->evaluate(*source, QUrl::fromLocalFile(file.fileName()).toString());
  if (context->hasException()) return nullptr;
  const JsValue exports = context->global(QStringLiteral("exports"));
  const JsValue parser = exports.property(QStringLiteral("mhchemParser"));
  if (!exports.isObject() || !parser.isObject()) return nullptr;
  return std::unique_ptr<Script>(new Script{std::move(*context), parser});
}

std::optional<QString> Parser::toTex(const QString& content, const QString& kind) {
  const std::lock_guard<std::mutex> guard(lock);
  if (!isLoaded) {
    isLoaded = true;
    mhchem = load();
  }
  if (!mhchem) return std::nullopt;
  JsContext& context = mhchem->context;
  const JsValue tex = context.callMethod(mhchem->parser, QStringLiteral("toTex"), {content, kind});
  std::optional<QString> result;
  if (!context.hasException()) result = tex.string();
  context.clearException();
  return result;
}

}  // namespace nv::Mhchem
