// SPDX-License-Identifier: GPL-3.0-or-later
// The export page: the body rendered with the page's hooks, the notice of a
// cut preview, and the skeleton around them.
#include "App/look/ExportPage.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "App/look/ExportLook.h"
#include "App/look/MarkdownExtensions.h"
#include "App/look/ThemeLook.h"
#include "Editor/documents/ExportText.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/runtime/MainThread.h"

namespace nv::ExportPage {

namespace {

using MarkdownHTMLRenderer::escape;

// What the hooks of one page share; dropped with the page.
struct ExportPageState {
  // Empty for an export, which makes the hooks work without limits.
  std::optional<PreviewBudget> budget;
  // Keyed by source text alone; that suffices because one page has one diagram appearance.
  DiagramCache diagrams;
  DiagramAppearance appearance;
  MarkdownEditorTheme mathTheme;
  std::shared_ptr<CodeHighlighterBridge> highlighter;
  // The preview writes nothing: its formulas skip the disk cache.
  MathTypesetterBridge math;
  std::optional<QString> base;

  // The pointer leads into this state, so the hooks share one set of counters; null means no
  // budget.
  PreviewBudget* budgetOrNone() { return budget ? &*budget : nullptr; }
};

QString previewNotice(const ExportLook& look) {
  return QStringLiteral("<p style=\"margin-bottom: 1.5em; padding-bottom: 0.75em; border-bottom: 1px solid ") +
         cssRGBA(look.mutedColor(), 0.45) + QStringLiteral("; color: ") + hexString(look.mutedColor()) +
         QStringLiteral("\">") + escape(ExportText::previewCut()) + QStringLiteral("</p>\n");
}

bool isURLBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

}  // namespace

// Builds the shared state, wires the hooks to it, renders the body and wraps it with document.
// Preview and export differ in the budget, the formula cache folder, the link filter and the
// placeholder for images.
QString html(const QString& markdown, const QString& title, const std::optional<QString>& documentPath,
             const ExportLook& look, bool preview, bool truncated) {
  Q_ASSERT(platform::isMainThread());
  // The hooks below capture this local and the look by reference, so they must not be kept or
  // called after this function returns. The base is the document's folder: "/notes/a.md" gives
  // "/notes".
  ExportPageState state{
      .budget = preview ? std::optional<PreviewBudget>(PreviewBudget()) : std::nullopt,
      .diagrams = {},
      .appearance = look.diagramAppearance(),
      .mathTheme = look.mathTheme(),
      .highlighter = codeHighlighter(look.theme),
      .math = MathTypesetterBridge(1.0, preview ? CachesFolderLookup([] { return std::optional<QString>(); })
                                                : CachesFolderLookup(MathTypesetterBridge::defaultCachesFolder)),
      .base = documentPath ? std::optional<QString>(QFileInfo(*documentPath).path()) : std::nullopt};

  MarkdownHTMLHooks hooks;
  hooks.taskItemClass = taskItemClass();
  hooks.codeBlock = [&](const QString& code, const std::optional<QString>& language) {
    return codeBlockHTML(
        code, language, state.diagrams, state.budgetOrNone(), state.appearance,
        [&](const QString& c, const std::optional<QString>& l) { return state.highlighter->highlightExactly(c, l); },
        [](const QString& source, const DiagramAppearance& a) { return DiagramRenderer::svg(source, a); });
  };
  hooks.math = [&](const QString& latex, bool display) {
    return mathHTML(
        latex, display, state.budgetOrNone(),
        [&](const QString& l, LatexRenderMode mode, double size, const MarkdownEditorTheme& theme) {
          return state.math.render(l, mode, size, theme);
        },
        look, state.mathTheme);
  };
  hooks.imageSource = [&](const QString& source) { return imageSource(source, state.base, state.budgetOrNone()); };
  // Only a preview has a placeholder for images and keeps links to a short list of schemes; an
  // export drops just the script schemes.
  if (preview) {
    hooks.unavailableImage = [&](const QString& alt) { return unavailableImageHTML(alt, look); };
    hooks.linkDestination = [](const QString& destination) { return previewLinkDestination(destination); };
  } else {
    hooks.linkDestination = [](const QString& destination) { return exportLinkDestination(destination); };
  }

  const bool indented = look.typography.firstLineIndent != FirstLineIndent::none;
  // The prose class is passed only when the typography indents first lines; otherwise the renderer
  // gets none.
  QString body =
      MarkdownHTMLRenderer::html(markdown, markdownExtensions(), {}, DirectiveRegistrySettings::defaults(), hooks,
                                 indented ? std::optional<QString>(QStringLiteral("norvel-prose")) : std::nullopt);
  // Added after rendering because the notice is already HTML and must not pass through the
  // Markdown renderer.
  if (preview && truncated) body.prepend(previewNotice(look));
  return document(body, title, look, preview);
}

// The body goes in as it is and must already be HTML, while the title is plain text and is escaped
// here.
QString document(const QString& body, const QString& title, const ExportLook& look, bool preview) {
  QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + pageLanguage() +
                 QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">");
  if (preview) {
    // The policy blocks scripts and every outside load, so pictures must be data URLs and styles
    // must be inline. It stands before the style element because a policy in a meta element
    // governs only what follows it.
    page += QStringLiteral(
        "\n<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; style-src "
        "'unsafe-inline'\">");
  }
  page += QStringLiteral("\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  page += escape(title);
  page += QStringLiteral("</title>\n<style>");
  page += styleSheet(look);
  page += QStringLiteral("</style>\n</head>\n<body>\n");
  page += body;
  page += QStringLiteral("\n</body>\n</html>");
  return page;
}

QString taskItemClass() { return QStringLiteral("task"); }

QString pageLanguage() {
  const QLocale::Language language = QLocale().language();
  // The C locale names no real language, so the page says "en"; a German locale gives "de".
  if (language == QLocale::C || language == QLocale::AnyLanguage) return QStringLiteral("en");
  const QString code = QLocale::languageToCode(language);
  return code.isEmpty() ? QStringLiteral("en") : code;
}

// Rebuilds the start of the destination as a browser would read it and compares that with the
// script schemes. For " Java\nScript:x" the leading space is skipped, the line feed is dropped and
// the letters are lowered, giving "javascript:", so the answer is none.
std::optional<QString> exportLinkDestination(const QString& destination) {
  QString scheme;
  qsizetype start = 0;
  while (start < destination.size() && isURLBlankOrControl(destination[start])) ++start;
  // Eleven characters are the length of "javascript:", the longer of the two prefixes. Dropped
  // tabs and line breaks do not count towards it, so padding cannot push the scheme out of reach.
  for (qsizetype i = start; i < destination.size() && scheme.size() < 11; ++i) {
    const QChar c = destination[i];
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    // Only ASCII is lowered, so no case mapping can turn another character into an ASCII letter.
    scheme += c.unicode() < 0x80 ? c.toLower() : c;
  }
  if (scheme.startsWith(u"javascript:") || scheme.startsWith(u"vbscript:")) return std::nullopt;
  // The original text is returned, not the cleaned copy, which served only for the comparison.
  return destination;
}

}  // namespace nv::ExportPage
