// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor asks of its host: wiki-link targets, images for embeds,
// code highlighting, typeset math and rendered diagrams, plus the names of
// the notifications through which the host drives the editor. Every service
// has a do-nothing implementation, so an editor works, plainly styled,
// without any host. All calls happen on the main thread and answer at once.
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "MarkdownEngine/syntax/tree/ImageEmbedReference.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"
#include "Platform/text/AttributedString.h"
#include "Platform/text/Range.h"

namespace nv {

// A value standing for a service's current answers; equal values mean
// answers that can be reused.
using ServiceFingerprint = std::size_t;

struct WikiLinkResolution {
  QString id;
  bool exists = false;
  friend bool operator==(const WikiLinkResolution&, const WikiLinkResolution&) = default;
};

struct EmbeddedImageRequest {
  QString name;                          // the image reference as written
  std::optional<QString> id;             // node identifier text
  std::optional<double> requestedWidth;  // points
  // A NaN width equals nothing.
  friend bool operator==(const EmbeddedImageRequest&, const EmbeddedImageRequest&) = default;
};

// What an image embed asks of the image provider: its name, identifier and
// width.
EmbeddedImageRequest providerRequest(const ImageEmbedReference& embed);

enum class LatexRenderMode { inline_, display };

struct LatexRenderResult {
  platform::PictureRef image;
  QSizeF size;
  double baselineOffset = 0;
};

class WikiLinkResolver {
 public:
  virtual ~WikiLinkResolver() = default;
  // The target's identifier and whether it exists, for a link's display name.
  virtual std::optional<WikiLinkResolution> resolve(const QString& displayName, platform::Range range) = 0;
  // The current display name of a target.
  virtual std::optional<QString> name(const QString& /*forID*/) { return std::nullopt; }
  virtual ServiceFingerprint fingerprint() { return 0; }
  virtual bool resolvesByName() const { return false; }
};

class EmbeddedImageProvider {
 public:
  virtual ~EmbeddedImageProvider() = default;
  virtual platform::PictureRef image(const EmbeddedImageRequest& request) = 0;
  virtual ServiceFingerprint fingerprint() = 0;
  // A file on disk holding the requested image, or nothing.
  virtual std::optional<QString> fileURL(const EmbeddedImageRequest& /*request*/) { return std::nullopt; }
};

class SyntaxHighlighter {
 public:
  virtual ~SyntaxHighlighter() = default;
  virtual QFont codeFont(double size) = 0;
  virtual platform::Color backgroundColor() = 0;
  virtual std::optional<platform::AttributedString> highlight(const QString& code,
                                                              const std::optional<QString>& language) = 0;
  // The languages a shown text's code blocks name, handed over ahead of
  // their first highlight: a highlighter that sets a language up on first
  // use may do it now, away from the main thread. By default nothing.
  virtual void prepareLanguages(const QStringList& languages) { (void)languages; }
  // Another note comes into an editor in this turn: code not highlighted
  // before may be answered with nothing now and announced once coloured on
  // a later turn, so that the note shows first. Nothing by default.
  virtual void deferNewCodeThisTurn() {}
  // Posted when the highlighting has changed.
  virtual std::optional<QString> highlightDidUpdateNotification() const { return std::nullopt; }
  // Posted when the highlighter's appearance has changed.
  virtual std::optional<QString> appearanceDidChangeNotification() const = 0;
  // Posted by the text view, with itself as object, after its appearance
  // changed; a highlighter that follows the view's appearance names one.
  virtual std::optional<QString> appearanceChangeNotification() const { return std::nullopt; }
};

class LatexRenderer {
 public:
  virtual ~LatexRenderer() = default;
  virtual std::optional<LatexRenderResult> render(const QString& latex, double fontSize,
                                                  const MarkdownEditorTheme& theme) = 0;
  // The same with a mode; by default the mode is ignored.
  virtual std::optional<LatexRenderResult> render(const QString& latex, LatexRenderMode mode, double fontSize,
                                                  const MarkdownEditorTheme& theme) {
    (void)mode;
    return render(latex, fontSize, theme);
  }
};

class DiagramImageRenderer {
 public:
  virtual ~DiagramImageRenderer() = default;
  virtual platform::PictureRef render(const QString& source, const MarkdownEditorTheme& theme) = 0;
  // Whether a fenced block with this language is a diagram: "mermaid", exactly.
  virtual bool acceptsFence(const QString& language) { return language == QLatin1String("mermaid"); }
  virtual platform::PictureRef render(const QString& source, const QString& language,
                                      const MarkdownEditorTheme& theme) {
    return language == QLatin1String("mermaid") ? render(source, theme) : nullptr;
  }
  // Changes whenever the renderer's output changes.
  virtual qint64 renderToken() { return 0; }
};

// The do-nothing services.
class NoOpWikiLinkResolver final : public WikiLinkResolver {
 public:
  std::optional<WikiLinkResolution> resolve(const QString&, platform::Range) override { return std::nullopt; }
};

class NoOpEmbeddedImageProvider final : public EmbeddedImageProvider {
 public:
  platform::PictureRef image(const EmbeddedImageRequest&) override { return nullptr; }
  ServiceFingerprint fingerprint() override { return 0; }
};

class PlainTextSyntaxHighlighter final : public SyntaxHighlighter {
 public:
  // The monospaced system font of that size, regular weight.
  QFont codeFont(double size) override;
  // The text background, fully transparent.
  platform::Color backgroundColor() override;
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
};

class NoOpLatexRenderer final : public LatexRenderer {
 public:
  std::optional<LatexRenderResult> render(const QString&, double, const MarkdownEditorTheme&) override {
    return std::nullopt;
  }
  std::optional<LatexRenderResult> render(const QString&, LatexRenderMode, double,
                                          const MarkdownEditorTheme&) override {
    return std::nullopt;
  }
};

class NoOpDiagramImageRenderer final : public DiagramImageRenderer {
 public:
  using DiagramImageRenderer::render;
  platform::PictureRef render(const QString&, const MarkdownEditorTheme&) override { return nullptr; }
};

// Names of the notifications between host and editor; an absent name is
// neither observed nor posted.
struct MarkdownEditorBus {
  std::optional<QString> applyBoldRequest;
  std::optional<QString> applyItalicRequest;
  std::optional<QString> applyHeadingRequest;
  std::optional<QString> applyHighlightRequest;
  std::optional<QString> applyStrikethroughRequest;
  std::optional<QString> applyInlineCodeRequest;
  std::optional<QString> applyBlockquoteRequest;
  std::optional<QString> applyUnorderedListRequest;
  std::optional<QString> applyOrderedListRequest;
  std::optional<QString> applyLinkRequest;  // user info "url"
  std::optional<QString> applyCodeBlockRequest;
  std::optional<QString> applyHorizontalRuleRequest;
  std::optional<QString> applyImageRequest;            // user info "url"
  std::optional<QString> selectionBoldDidChange;       // posted, "isBold"
  std::optional<QString> selectionItalicDidChange;     // posted, "isItalic"
  std::optional<QString> selectionHighlightDidChange;  // posted, "isHighlight"
  std::optional<QString> findScrollToRange;
  std::optional<QString> findClearHighlights;
  std::optional<QString> findQuery;
  std::optional<QString> findResults;  // posted, "count"
  std::optional<QString> replaceCurrent;
  std::optional<QString> replaceAll;

  static const MarkdownEditorBus& defaults();
  friend bool operator==(const MarkdownEditorBus&, const MarkdownEditorBus&) = default;
};

struct MarkdownEditorServices {
  std::shared_ptr<WikiLinkResolver> wikiLinks;
  std::shared_ptr<EmbeddedImageProvider> images;
  std::shared_ptr<SyntaxHighlighter> syntaxHighlighter;
  std::shared_ptr<LatexRenderer> latex;
  std::shared_ptr<DiagramImageRenderer> diagrams;
  MarkdownEditorBus bus;

  MarkdownEditorServices(std::shared_ptr<WikiLinkResolver> wikiLinks, std::shared_ptr<EmbeddedImageProvider> images,
                         std::shared_ptr<SyntaxHighlighter> syntaxHighlighter, std::shared_ptr<LatexRenderer> latex,
                         std::shared_ptr<DiagramImageRenderer> diagrams, MarkdownEditorBus bus);

  // Every member the do-nothing implementation; built once, returned as a copy.
  static MarkdownEditorServices defaults();
};

}  // namespace nv
