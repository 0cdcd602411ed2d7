// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MathJax.h"

#include <memory>

#include "MarkdownEngineLatex/LatexScript.h"
#include "Platform/script/JsContext.h"

namespace nv::mathjax {

namespace {

using platform::JsContext;
using platform::JsData;
using platform::JsValue;

std::unique_ptr<JsContext> load() {
  std::optional<JsContext> context = latexscript::load(QStringLiteral("mathjax-tex-svg.js"));
  if (!context || !context->global(QStringLiteral("norvelTexToSvg")).isFunction()) return nullptr;
  return std::make_unique<JsContext>(std::move(*context));
}

// The context, loaded on first use; null when the script could not be
// loaded. The caller holds the library lock.
JsContext* context() {
  // Never destroyed: the context stays usable until the process ends.
  static JsContext* const loaded = load().release();
  return loaded;
}

// The global function `name` called with `arguments`; none when the script
// is missing or the call threw. The exception is cleared.
std::optional<JsValue> call(const QString& name, const std::vector<JsData>& arguments) {
  const std::lock_guard guard(libraryLock());
  JsContext* js = context();
  if (!js) return std::nullopt;
  JsValue result = js->call(js->global(name), arguments);
  if (js->hasException()) {
    js->clearException();
    return std::nullopt;
  }
  return result;
}

}  // namespace

std::recursive_mutex& libraryLock() {
  static std::recursive_mutex* const lock = new std::recursive_mutex;
  return *lock;
}

std::optional<QString> texToSvg(const QString& tex, bool display) {
  const std::lock_guard guard(libraryLock());
  const std::optional<JsValue> svg = call(QStringLiteral("norvelTexToSvg"), {tex, display});
  return svg ? svg->string() : std::nullopt;
}

bool defineMacro(const QString& name, const QString& body) {
  const std::lock_guard guard(libraryLock());
  return call(QStringLiteral("norvelDefineMacro"), {name, body}).has_value();
}

bool knowsCommand(const QString& name) {
  const std::lock_guard guard(libraryLock());
  const std::optional<JsValue> known = call(QStringLiteral("norvelKnowsCommand"), {name});
  return known && known->toBoolean();
}

bool hasGlyph(char32_t codePoint) {
  const std::lock_guard guard(libraryLock());
  const std::optional<JsValue> drawn = call(QStringLiteral("norvelHasGlyph"), {double(codePoint)});
  return drawn && drawn->toBoolean();
}

std::optional<CommandAtom> commandAtom(const QString& name) {
  const std::lock_guard guard(libraryLock());
  const std::optional<JsValue> atom = call(QStringLiteral("norvelCommandAtom"), {name});
  if (!atom || !atom->isObject()) return std::nullopt;
  return CommandAtom{int(atom->property(QStringLiteral("texClass")).toNumber()),
                     atom->property(QStringLiteral("text")).string().value_or(QString()),
                     atom->property(QStringLiteral("limits")).toBoolean()};
}

}  // namespace nv::mathjax
