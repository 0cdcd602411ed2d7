// The parse cache: one parse per text state, shared by every caller, and
// the memo of the tokens whose markers a selection shows.
#include <algorithm>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/tables/TableOccurrences.h"

namespace nv {

namespace {

// "highlight" or "highlight." and one of the seven colour names.
bool parseCacheIsHighlight(const QString& id) {
  static constexpr QStringView plain = u"highlight";
  if (id == plain) return true;
  if (!id.startsWith(plain) || id.size() <= plain.size() + 1 || id.at(plain.size()) != u'.') return false;
  return highlightcolor::fromRawValue(QStringView(id).mid(plain.size() + 1)).has_value();
}

}  // namespace

std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> NativeTextViewCoordinator::parseDocument(
    const QString& text, std::optional<TextEdit> edit) {
  const qsizetype length = text.size();
  if (cachedParsedDocument && length == cachedParsedLength) {
    if (cachedParseGeneration == parseGeneration) return cachedParsedDocument;
    if (cachedParsedText && isSameTextContent(*cachedParsedText, text)) {
      cachedParseGeneration = parseGeneration;
      return cachedParsedDocument;
    }
  }

  auto parsed = std::make_shared<ParsedDocument>();
  parsed->tokens = MarkdownTokenizer::update(*parseState, text, edit, cachedExtensionRegistry);
  const qsizetype count = parsed->tokens.size();
  parsed->codeTokens.reserve(count / 2);
  parsed->latexTokens.reserve(count / 4);
  parsed->blockLatexTokens.reserve(count / 4);
  parsed->wikiLinkTokens.reserve(count / 4);
  MarkdownStyler::ClassifiedStyleTokens& classified = parsed->classified;
  using Tag = MarkdownTokenKind::Tag;
  qsizetype index = 0;
  for (const MarkdownToken& token : parsed->tokens) {
    const qsizetype i = index++;
    switch (token.kind.tag()) {
      case Tag::extensionSpan:
        if (parseCacheIsHighlight(token.kind.extensionID())) parsed->highlightTokens.append(token);
        break;
      case Tag::wikiLink:
        parsed->wikiLinkTokens.append(token);
        break;
      case Tag::codeBlock:
        parsed->codeTokens.append(token);
        parsed->codeBlockTokensWithIndices.emplace_back(i, token);
        break;
      case Tag::inlineCode:
        parsed->codeTokens.append(token);
        break;
      case Tag::blockLatex:
        parsed->blockLatexTokens.append(token);
        classified.blockLatex.emplace_back(i, token);
        break;
      case Tag::inlineLatex:
        parsed->latexTokens.append(token);
        classified.inlineLatex.emplace_back(i, token);
        break;
      case Tag::imageEmbed:
        parsed->imageEmbedTokens.append(token);
        classified.imageEmbed.emplace_back(i, token);
        break;
      case Tag::imageLink:
        classified.imageLink.emplace_back(i, token);
        break;
      case Tag::table:
        parsed->tableTokens.append(token);
        classified.table.emplace_back(i, token);
        break;
      default:
        break;
    }
  }
  parsed->version = ++parsedDocumentVersion;
  parsed->blocks = parseState->snapshot().blocks;
  std::sort(parsed->highlightTokens.begin(), parsed->highlightTokens.end(),
            [](const MarkdownToken& a, const MarkdownToken& b) { return a.range.location < b.range.location; });
  classified.tableOccurrences = std::make_shared<TableOccurrences>();
  classified.code = parsed->codeTokens;
  classified.codeBlock = parsed->codeBlockTokensWithIndices;

  cachedParsedText = text;
  cachedParsedLength = length;
  cachedParseGeneration = parseGeneration;
  if (cachedParsedDocument) retireParse(std::move(cachedParsedDocument));
  cachedParsedDocument = std::move(parsed);
  return cachedParsedDocument;
}

std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> NativeTextViewCoordinator::parseDocument(
    const QString& text) {
  return parseDocument(text, std::nullopt);
}

void NativeTextViewCoordinator::retireParse(std::shared_ptr<const ParsedDocument> parsed) {
  // Released here until width changes hand retired parses to a queue.
  parsed.reset();
}

const std::set<qsizetype>& NativeTextViewCoordinator::memoizedActiveTokenIndices(const ParsedDocument& parsed,
                                                                                 platform::Range selection,
                                                                                 QStringView text, bool suppressed) {
  if (activeTokenMemo && activeTokenMemo->version == parsed.version && activeTokenMemo->selection == selection &&
      activeTokenMemo->suppressed == suppressed)
    return activeTokenMemo->result;
  activeTokenMemo =
      ActiveTokenMemo{parsed.version, selection, suppressed,
                      MarkdownTokenizer::activeTokenIndices(selection, parsed.tokens, parsed.blocks, text, suppressed)};
  return activeTokenMemo->result;
}

}  // namespace nv
