// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Highlights one piece of code: highlight.js runs in a JavaScript context of
// the renderer's own, a small function of ours reduces its result to a flat
// token list (position, length, scope names) in JSON, and the list, checked
// strictly, becomes an attributed string coloured by the palette. Anything
// inconsistent gives no result at all, so that the caller can fall back.
//
// A renderer is used by one thread at a time; making one loads the whole
// library, so it is made off the main thread.
#include <QString>
#include <optional>

#include "MarkdownEngineCodeBlocks/TokenCSSPalette.h"
#include "Platform/script/JsContext.h"
#include "Platform/text/AttributedString.h"

namespace nv {

class TokenHighlightRenderer {
 public:
  // A run of highlight.js longer than this is cut off, and gives no result.
  static constexpr double executionTimeLimit = 1.0;

  // With highlight.js and the style sheets of the resource folder that holds
  // "highlight.min.js", and the "default-light" palette. None when the
  // folder, the script, the style sheet or the context is missing or fails.
  static std::optional<TokenHighlightRenderer> make();
  // For tests: the folder's highlight.js followed by `tokenizerSource`, which
  // defines the tokenizing function in place of ours.
  static std::optional<TokenHighlightRenderer> make(const QString& bundle, const QString& tokenizerSource);

  // The resource folder, where further style sheets are found.
  const QString& bundle() const { return bundle_; }
  TokenCSSPalette& palette() { return palette_; }
  void setPalette(TokenCSSPalette palette) { palette_ = std::move(palette); }

  // The code with the palette's attributes of each token over the base ones;
  // none for a language highlight.js does not know or any inconsistency.
  // Without a language highlight.js detects it.
  std::optional<platform::AttributedString> highlight(const QString& code, const std::optional<QString>& language);

 private:
  TokenHighlightRenderer(QString bundle, platform::JsContext context, platform::JsValue tokenize,
                         TokenCSSPalette palette)
      : bundle_(std::move(bundle)),
        context_(std::move(context)),
        tokenize_(std::move(tokenize)),
        palette_(std::move(palette)) {}

  QString bundle_;
  platform::JsContext context_;
  platform::JsValue tokenize_;
  TokenCSSPalette palette_;
};

}  // namespace nv
