// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WatText.h"

#include <wabt/binary-writer.h>
#include <wabt/error.h>
#include <wabt/feature.h>
#include <wabt/ir.h>
#include <wabt/resolve-names.h>
#include <wabt/stream.h>
#include <wabt/wast-lexer.h>
#include <wabt/wast-parser.h>

namespace nv::testing {

// Turns WebAssembly text into a binary in three wabt steps: parse to a module, resolve names,
// write to memory. The steps share one error list, and the first to fail ends the run with an
// empty result. `error` is written only on failure, so a caller reads it only then.
std::optional<std::vector<std::uint8_t>> watToBinary(const std::string& text, bool multiMemory, std::string& error) {
  // The features the suite's files are converted with.
  wabt::Features features;
  features.enable_tail_call();
  features.enable_extended_const();
  if (multiMemory) features.enable_multi_memory();
  wabt::Errors errors;
  // The fallback word covers a step that fails without recording a message, where `front()` on the
  // empty list would be undefined.
  auto firstError = [&] {
    error = errors.empty() ? std::string("refused") : errors.front().message;
    return std::nullopt;
  };
  std::unique_ptr<wabt::WastLexer> lexer =
      wabt::WastLexer::CreateBufferLexer("module.wat", text.data(), text.size(), &errors);
  wabt::WastParseOptions options(features);
  std::unique_ptr<wabt::Module> module;
  if (wabt::Failed(wabt::ParseWatModule(lexer.get(), &module, &errors, &options))) return firstError();
  // The binary format refers to items by index, so symbolic names must become indices before
  // writing.
  if (wabt::Failed(wabt::ResolveNamesModule(module.get(), &errors))) return firstError();
  wabt::MemoryStream stream;
  const wabt::WriteBinaryOptions writing(features, true, false, false);
  if (wabt::Failed(wabt::WriteBinaryModule(&stream, module.get(), writing))) return firstError();
  return stream.output_buffer().data;
}

}  // namespace nv::testing
