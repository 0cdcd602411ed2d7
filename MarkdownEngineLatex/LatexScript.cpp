// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/LatexScript.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include "Platform/script/Resources.h"
#include "Platform/text/Utf8.h"

namespace nv::latexscript {

// Reads and decodes the script before a context is made, so a missing or badly encoded file never
// costs one. Prelude and script run in the same context, in that order, so the script finds the
// globals the prelude set.
std::optional<platform::JsContext> load(const QString& file, const QString& prelude) {
  const std::optional<QString> folder = platform::Resources::folder(QStringLiteral("MarkdownEngineLatex"));
  if (!folder) return std::nullopt;
  QFile script(QDir(*folder).filePath(file));
  if (!script.open(QIODevice::ReadOnly)) return std::nullopt;
  const std::optional<QString> source = platform::utf8::decode(script.readAll());
  if (!source) return std::nullopt;
  std::optional<platform::JsContext> context = platform::JsContext::make();
  if (!context) return std::nullopt;
  if (!prelude.isEmpty()) context->evaluate(prelude);
  // The file's URL goes along as the source's name.
  context->evaluate(*source, QUrl::fromLocalFile(script.fileName()).toString());
  if (context->hasException()) return std::nullopt;
  return context;
}

}  // namespace nv::latexscript
