// SPDX-License-Identifier: GPL-3.0-or-later
// A text and a sequence of edits: after each, the incremental update of a
// parse state must hold exactly the blocks and tokens of a fresh parse.
// The edit parameters come from the end of the input, the text from the
// rest, read as UTF-8 or as raw UTF-16.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"

namespace {

// Insertions that make and break blocks and inline constructs.
constexpr std::array<const char16_t*, 40> insertions = {
    u"a",   u" ",  u"\n", u"\r\n",         u"\r",      u"\u2028", u"\t",  u"#",
    u"# ",  u">",  u"- ", u"1. ",          u"|",       u"| x |",  u"|-|", u"`",
    u"```", u"$",  u"$$", u"---",          u"---\n",   u":::",    u"*",   u"**",
    u"_",   u"~~", u"==", u"==<!--red-->", u"[",       u"]",      u"](",  u")",
    u"[^",  u"[[", u"]]", u"![",           u"@color(", u"){",     u"}",   u"\\",
};

// Single units for the rest: line and paragraph separators, both halves of
// a surrogate pair, a combining mark, a space, a digit, NUL.
constexpr std::array<char16_t, 10> units = {0x0085, 0x2029, 0xD83D, 0xDE00, 0x0301,
                                            0x00A0, 0xFEFF, 0x0661, 0x0000, 0x000B};

struct Edit {
  qsizetype position;
  qsizetype removed;
  std::uint8_t insertion;
  bool reported;
};

QString textFrom(const std::vector<std::uint8_t>& bytes, bool utf16) {
  if (!utf16) return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QString units(qsizetype(bytes.size() / 2), Qt::Uninitialized);
  if (!units.isEmpty()) std::memcpy(units.data(), bytes.data(), bytes.size() / 2 * 2);
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nv;
  FuzzedDataProvider input(data, size);
  const bool utf16 = input.ConsumeBool();
  std::vector<Edit> edits(input.ConsumeIntegralInRange<std::size_t>(1, 24));
  for (Edit& edit : edits) {
    edit.position = input.ConsumeIntegral<std::uint16_t>();
    edit.removed = input.ConsumeIntegralInRange<qsizetype>(0, 6);
    edit.insertion = input.ConsumeIntegral<std::uint8_t>();
    edit.reported = input.ConsumeIntegralInRange<int>(0, 7) != 0;
  }
  QString text = textFrom(input.ConsumeRemainingBytes<std::uint8_t>(), utf16);

  const ExtensionRegistry& registry = fuzz::registry();
  DocumentParseState state;
  MarkdownTokenizer::update(state, text, std::nullopt, registry);
  for (const Edit& edit : edits) {
    const qsizetype at = edit.position % (text.size() + 1);
    const qsizetype removed = std::min(edit.removed, text.size() - at);
    const QString inserted = edit.insertion < insertions.size() ? QString::fromUtf16(insertions[edit.insertion])
                                                                : QString(QChar(units[edit.insertion % units.size()]));
    const QString before = text;
    text.remove(at, removed).insert(at, inserted);

    std::optional<TextEdit> reported;
    if (edit.reported) reported = TextEdit{platform::Range(at, inserted.size()), inserted.size() - removed};
    const MarkdownTokens tokens = MarkdownTokenizer::update(state, text, reported, registry);

    const Blocks blocks = BlockParser::parse(text, registry);
    const MarkdownTokens fresh = fuzz::uncachedTokens(blocks, text);
    const auto snapshot = state.snapshot();
    const bool agrees = snapshot.blocks == blocks && tokens == fresh && snapshot.tokens == fresh;
    if (!agrees) {
      std::fprintf(stderr, "edit at %lld removing %lld inserting %s%s\n", static_cast<long long>(at),
                   static_cast<long long>(removed), inserted.toUtf8().toPercentEncoding().constData(),
                   reported ? "" : " (not reported)");
      fuzz::report("text before the edit", before);
      // NORVEL_FUZZ_DUMP names a file to take the whole text before the edit.
      if (const char* path = std::getenv("NORVEL_FUZZ_DUMP")) {
        if (std::FILE* file = std::fopen(path, "wb")) {
          const QByteArray utf8 = before.toUtf8();
          std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), file);
          std::fclose(file);
        }
      }
    }
    fuzz::require(agrees, "update differs from a parse", text);
  }
  return 0;
}
