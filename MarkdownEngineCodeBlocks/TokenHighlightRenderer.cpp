// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineCodeBlocks/TokenHighlightRenderer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "Platform/script/Resources.h"
#include "Platform/text/Utf8.h"

namespace nv {

using platform::AttributedString;
using platform::JsContext;
using platform::JsData;
using platform::JsValue;

namespace {

// Highlights code by running highlight.js in a script context and colouring the answer with a
// theme palette. Making a renderer loads the library and a small tokenizer script, warms up
// language detection and only then sets the time limit. Each highlighting calls the tokenizer,
// which returns its tokens as JSON text, and checks every number against the code before it
// touches a range. Failures come back as none, never as partly coloured text.
const QString& scriptFile() {
  static const QString name = QStringLiteral("highlight.min.js");
  return name;
}

// Runs highlight.js on the code and answers the JSON text of
// {"length": n, "tokens": [position, length, "outer inner", ...]} with
// UTF-16 positions, one token per non-empty text piece inside a scope; null
// for an unknown language or a result whose pieces do not add up. Input the
// grammar forbids is shown plain: no tokens.
const QString& tokenizerSource() {
  // The walk adds up the text pieces in order, so position is also the start of the next one. If
  // "let a" has "let" in the scope "keyword", the tokens are [0, 3, "keyword"]; " a" lies in no
  // scope and only moves position to 5. concat makes a new scope list for each child, so siblings
  // do not see each other's scopes. The tree comes from the result's _emitter, an internal of
  // highlight.js, so a new library release needs checking here.
  static const QString source = QStringLiteral(R"js(
function __norvelHighlightTokens(code, language) {
  var result;
  if (language !== null && language !== undefined) {
    if (!hljs.getLanguage(language)) return null;
    result = hljs.highlight(code, { language: language, ignoreIllegals: false });
  } else {
    result = hljs.highlightAuto(code);
  }
  if (result.illegal) return JSON.stringify({ length: code.length, tokens: [] });
  var emitter = result._emitter;
  if (!emitter || !emitter.rootNode) return null;
  var tokens = [];
  var position = 0;
  function walk(node, scopes) {
    var children = node.children || [];
    for (var i = 0; i < children.length; i++) {
      var child = children[i];
      if (typeof child === "string") {
        if (child.length === 0) continue;
        if (scopes.length > 0) tokens.push(position, child.length, scopes.join(" "));
        position += child.length;
      } else if (child) {
        walk(child, child.scope ? scopes.concat([child.scope]) : scopes);
      }
    }
  }
  walk(emitter.rootNode, []);
  if (position !== code.length) return null;
  return JSON.stringify({ length: position, tokens: tokens });
}
)js");
  return source;
}

std::optional<QString> readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return platform::utf8::decode(file.readAll());
}

// A JSON number that is a whole number small enough to be exact.
std::optional<qint64> integer(const QJsonValue& value) {
  // 3.0 passes, while 3.5, "3" and 1e300 are refused. The range test must precede the cast, which
  // is undefined for a double that does not fit.
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  constexpr double exact = 9007199254740992.0;  // 2^53
  if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > exact) return std::nullopt;
  return qint64(number);
}

}  // namespace

std::optional<TokenHighlightRenderer> TokenHighlightRenderer::make() {
  const std::optional<QString> bundle =
      platform::Resources::folderHolding(QStringLiteral("MarkdownEngineCodeBlocks/highlight"), scriptFile());
  if (!bundle) return std::nullopt;
  return make(*bundle, tokenizerSource());
}

// Builds everything in local values and moves them into the renderer at the end, so a failed step
// leaves nothing half made. The script passed in must define a global named
// __norvelHighlightTokens, which is looked up by that name below.
std::optional<TokenHighlightRenderer> TokenHighlightRenderer::make(const QString& bundle,
                                                                   const QString& tokenizerSource) {
  const std::optional<QString> library = readText(QDir(bundle).filePath(scriptFile()));
  if (!library) return std::nullopt;
  std::optional<TokenCSSPalette> palette = TokenCSSPalette::make(QStringLiteral("default-light"), bundle);
  if (!palette) return std::nullopt;
  std::optional<JsContext> context = JsContext::make();
  if (!context) return std::nullopt;
  // The library goes first because the detection call below needs the hljs global it defines.
  context->evaluate(*library, QStringLiteral("highlight.min.js"));
  context->evaluate(tokenizerSource);
  // Detection compiles every grammar on first use, which takes long enough
  // to run into the limit; it is done here, where loading is not limited.
  context->evaluate(QStringLiteral("hljs.highlightAuto('');"));
  if (context->hasException()) return std::nullopt;
  JsValue tokenize = context->global(QStringLiteral("__norvelHighlightTokens"));
  // A JavaScript function is an object, so this refuses a script that did not define the global.
  if (!tokenize.isObject()) return std::nullopt;
  // Loading the library is not limited; every highlighting run is.
  context->setExecutionTimeLimit(executionTimeLimit);
  return TokenHighlightRenderer(bundle, std::move(*context), std::move(tokenize), std::move(*palette));
}

std::optional<AttributedString> TokenHighlightRenderer::highlight(const QString& code,
                                                                  const std::optional<QString>& language) {
  // Starts from a clean state, so that the check after the call sees only this call's exception.
  context_.clearException();
  // An absent language is passed as null, which sends the script to automatic detection. An
  // unknown one makes it answer null, which ends as none below.
  const JsValue answer = context_.call(tokenize_, {JsData(code), language ? JsData(*language) : JsData(nullptr)});
  const std::optional<QString> json = answer.string();
  if (context_.hasException() || !json) {
    context_.clearException();
    return std::nullopt;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject list = document.object();
  const qint64 codeLength = code.size();
  // An absent or unusable length compares unequal to any number, so this one test covers it too.
  // Both sides count UTF-16 units, as JavaScript strings and QString do.
  if (integer(list.value(QStringLiteral("length"))) != codeLength) return std::nullopt;
  const QJsonValue tokensValue = list.value(QStringLiteral("tokens"));
  if (!tokensValue.isArray()) return std::nullopt;
  const QJsonArray tokens = tokensValue.toArray();
  // The list is flat, three entries a token, so a remainder means a cut-off token.
  if (tokens.size() % 3 != 0) return std::nullopt;

  // The whole code gets the attributes for no scopes first; text outside all tokens keeps them.
  AttributedString highlighted(code, palette_.attributes({}));
  for (qsizetype index = 0; index < tokens.size(); index += 3) {
    const std::optional<qint64> position = integer(tokens.at(index));
    const std::optional<qint64> length = integer(tokens.at(index + 1));
    const QJsonValue scopes = tokens.at(index + 2);
    if (!position || !length || !scopes.isString()) return std::nullopt;
    // The position is bounded before it is subtracted, so the space left is not negative. With 10
    // units of code, position 8 and length 3 fail because only 2 are left.
    if (*position < 0 || *length < 1 || *position > codeLength || *length > codeLength - *position) return std::nullopt;
    // Splitting restores the scope list the script joined, outermost first. The palette resolves
    // the whole nesting for each token, so no token depends on another having been coloured before
    // it.
    highlighted.addAttributes(palette_.attributes(scopes.toString().split(u' ', Qt::SkipEmptyParts)),
                              {*position, *length});
  }
  return highlighted;
}

}  // namespace nv
