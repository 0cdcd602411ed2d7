// SPDX-License-Identifier: GPL-3.0-or-later
#include "Competitors.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <md4c-html.h>
#include <md4c.h>

namespace nv::bench {

namespace {

// Runs md4c and cmark-gfm over the same kind of input, once for parsing alone and once through to
// HTML. md4c reports to callbacks and builds no tree, whereas cmark-gfm returns a tree that must
// be freed. Both md4c functions share these flags so that they parse the same dialect.
constexpr unsigned md4cFlags = MD_DIALECT_GITHUB;

// Zero tells md4c to go on; any other value would abort the parse.
int ignoreBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int ignoreSpan(MD_SPANTYPE, void*, void*) { return 0; }
int ignoreText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; }

// md4c hands over the HTML in many pieces, so each is added to the string behind `userdata`.
void appendOutput(const MD_CHAR* text, MD_SIZE size, void* userdata) {
  static_cast<std::string*>(userdata)->append(text, size);
}

// A parser with the four extensions attached; the caller frees it.
cmark_parser* newCmarkParser() {
  // Must come before the lookups below, which find only registered extensions.
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser, extension);
    }
  }
  return parser;
}

}  // namespace

void md4cParse(std::string_view markdown) {
  // Zeroed, because md4c expects its version field to be 0 and treats the unset debug callback as
  // absent.
  MD_PARSER parser{};
  parser.flags = md4cFlags;
  parser.enter_block = ignoreBlock;
  parser.leave_block = ignoreBlock;
  parser.enter_span = ignoreSpan;
  parser.leave_span = ignoreSpan;
  parser.text = ignoreText;
  md_parse(markdown.data(), MD_SIZE(markdown.size()), &parser, nullptr);
}

std::string md4cHTML(std::string_view markdown) {
  std::string html;
  // Room for a quarter more than the input, 5000 bytes for 4000, to spare reallocations while
  // appending.
  html.reserve(markdown.size() + markdown.size() / 4);
  md_html(markdown.data(), MD_SIZE(markdown.size()), appendOutput, &html, md4cFlags, 0);
  return html;
}

void cmarkParse(std::string_view markdown) {
  cmark_parser* parser = newCmarkParser();
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* document = cmark_parser_finish(parser);
  cmark_node_free(document);
  cmark_parser_free(parser);
}

std::string cmarkHTML(std::string_view markdown) {
  cmark_parser* parser = newCmarkParser();
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* document = cmark_parser_finish(parser);
  // The extension list belongs to the parser, so the parser is freed only after rendering.
  char* rendered = cmark_render_html(document, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
  std::string html(rendered);
  // The rendered string came from cmark's allocator and goes back to it once copied.
  cmark_get_default_mem_allocator()->free(rendered);
  cmark_node_free(document);
  cmark_parser_free(parser);
  return html;
}

}  // namespace nv::bench
