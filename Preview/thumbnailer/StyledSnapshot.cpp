// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/thumbnailer/StyledSnapshot.h"

#include <QPainter>
#include <algorithm>

#include "App/look/ExportLook.h"
#include "App/look/MarkdownExtensions.h"
#include "App/look/ThemeLook.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Preview/NoteText.h"

namespace nv::thumbnailer {

namespace {

// Where the exported page's text column starts: its margin above, and the
// width beside the reading width split on both sides.
constexpr double styledPageTop = 48;
constexpr double styledPageSide = 76;

// More than a page shows, in lines and in characters.
constexpr qsizetype styledPageLines = 200;
constexpr qsizetype styledPageCharacters = 8000;

// Code as the editor shows it until its highlighter has loaded: plain, in
// the look's code font, on the theme's code background. The highlighter
// itself would load its scripts first.
class PlainCodeOnPage final : public SyntaxHighlighter {
 public:
  PlainCodeOnPage(std::optional<QString> fontName, platform::Color background)
      : fontName_(std::move(fontName)), background_(background) {}

  QFont codeFont(double size) override {
    if (fontName_) {
      if (std::optional<QFont> font = MarkdownFont::font(*fontName_, size)) return *font;
    }
    return PlainTextSyntaxHighlighter().codeFont(size);
  }
  platform::Color backgroundColor() override { return background_; }
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }

 private:
  std::optional<QString> fontName_;
  platform::Color background_;
};

}  // namespace

QString firstPageText(const QString& text) {
  qsizetype end = std::min(text.size(), styledPageCharacters);
  qsizetype lines = 0;
  for (qsizetype at = 0; at < end; ++at) {
    if (text[at] == u'\n' && ++lines == styledPageLines) end = at + 1;
  }
  return end == text.size() ? text : repairCutNote(text.left(end));
}

QImage drawStyledPage(const QString& note, const ExportLook& look, QSize pageSize) {
  const QString text = firstPageText(note);
  const platform::Appearance scheme = colorScheme(look.theme).value_or(platform::Appearance::light);
  const platform::EffectiveAppearance::Override appearance(scheme);

  MarkdownEditorConfiguration configuration = look.config;
  configuration.theme = editorTheme(look.theme);
  configuration.extensions = markdownExtensions();
  configuration.services.syntaxHighlighter =
      std::make_shared<PlainCodeOnPage>(configuration.codeBlock.fontName, look.codeBackground());
  configuration.readingWidth.reset();
  // Hidden markers take no room at any size; at a size the font database
  // serves, finding their font does not open every installed font first.
  configuration.markers.hiddenMarkerFontSize = 1;
  configuration.heightBehavior = MarkdownEditorConfiguration::HeightBehavior::fitsContent;
  configuration.spellChecking.continuousSpellChecking = false;

  MarkdownLayoutManagerDelegate delegate;
  NativeTextView view;
  view.layoutManager().setDelegate(&delegate);
  view.setConfiguration(configuration);
  view.setEditable(false);
  view.setTextContainerInset(QSizeF(styledPageSide, styledPageTop));
  view.resize(pageSize);
  // Shown, so that it lays out what it shows, but never on a screen.
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  const auto [font, paragraphStyle] =
      baseParagraphStyle(look.typography.bodyFamily(look.theme), look.typography.fontSize, configuration);
  view.baseFont = font;
  view.setTextFont(font);
  view.setString(text);

  const ExtensionRegistry registry(configuration.extensions,
                                   DirectiveRegistry(configuration.directives, configuration.directiveSettings));
  DocumentParseState state;
  MarkdownTokenizer::update(state, text, std::nullopt, registry);
  const auto parse = state.snapshot();
  const auto bridge = std::make_shared<LayoutBridge>(&view.layoutManager());
  view.layoutBridge = bridge;
  restyleRanges(view, bridge, {platform::Range(0, text.size())}, font, paragraphStyle, -1, std::nullopt, {}, {},
                &parse.tokens, nullptr, &parse.blocks, configuration);

  QImage page(pageSize, QImage::Format_RGB32);
  page.fill(look.pageBackground().resolved(scheme));
  view.setBackgroundColor(platform::Color::clear());
  QPainter painter(&page);
  view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  return page;
}

}  // namespace nv::thumbnailer
