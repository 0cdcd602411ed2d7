// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "PluginRunner/jshost/JSHost.h"
#include "PluginRunner/wasmhost/WasmHost.h"

namespace nv::bench {

namespace {

// A file that cannot be opened and an empty one both give an empty array; markdownCheck takes
// either as missing.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The corpus's notes one after another, cut to `limit` bytes at a character.
QByteArray corpusBytes(qsizetype limit) {
  QByteArray text;
  const QDir folder(QStringLiteral(NORVEL_CORPUS_DIR));
  // Whole passes over the folder are appended until the text reaches `limit`, so a small corpus is
  // repeated and the last pass usually overshoots.
  while (text.size() < limit) {
    const qsizetype before = text.size();
    for (const QString& name : folder.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
      text += readFile(folder.filePath(name));
    // A pass that added nothing means no notes or only empty ones; without this return the loop
    // would never end.
    if (text.size() == before) return {};
  }
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte that
  // starts one. If a three-byte character starts at limit - 1, the byte at `limit` is a
  // continuation, `end` becomes limit - 1 and the whole character is left out.
  qsizetype end = limit;
  while (end > 0 && (quint8(text.at(end)) & 0xC0) == 0x80) --end;
  return text.left(end);
}

// The module is driven in a fixed order: prepare_input takes the byte count and returns an
// address, the text is copied there, and check, which takes no arguments, reads it. Each iteration
// makes a new instance, so creating it and copying the text are timed too.
void markdownCheck(benchmark::State& state) {
  const QByteArray module = readFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE "/command.wasm"));
  const QByteArray text = corpusBytes(1048576);
  if (module.isEmpty() || text.isEmpty()) {
    state.SkipWithError("the module or the corpus is missing");
    return;
  }
  const wasmbox::Signature i32ToI32{{wasmbox::ValueType::i32}, {wasmbox::ValueType::i32}};
  const wasmbox::Signature noneToI32{{}, {wasmbox::ValueType::i32}};
  // Overwritten by each iteration, so the counters report the last run's fuel, not a sum or a
  // mean.
  std::uint64_t fuel = 0;
  for (auto _ : state) {
    wasmbox::Outcome outcome;
    auto instance = wasmbox::Instance::create(reinterpret_cast<const std::uint8_t*>(module.data()), module.size(),
                                              wasmhost::wasmCheckConfig(), {}, outcome);
    // Without an instance the call is replaced by an empty outcome; the condition below tests the
    // instance first, so that outcome's results are never read.
    const auto address =
        instance ? instance->call("prepare_input", i32ToI32, {wasmbox::Value::i32(text.size())}) : wasmbox::Outcome{};
    if (!instance || !address.ok() ||
        !instance->writeMemory("memory", std::uint64_t(address.results.at(0).asI32()),
                               reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
      state.SkipWithError("the module could not be given the note");
      return;
    }
    // Read after prepare_input, so the difference taken below is the fuel of check alone.
    const std::uint64_t before = instance->fuelUsed();
    const auto checked = instance->call("check", noneToI32, {});
    // A call that completes but returns zero or less counts as a failure too.
    if (!checked.ok() || checked.results.at(0).asI32() <= 0) {
      state.SkipWithError(wasmbox::statusName(checked.status));
      return;
    }
    fuel = instance->fuelUsed() - before;
  }
  state.counters["fuel"] = double(fuel);
  state.counters["fuel_per_byte"] = double(fuel) / double(text.size());
  state.counters["bytes"] = double(text.size());
}

// The snapshot is longer than the text: besides the other fields, JSON escaping writes each
// newline as two bytes. Sizes held against the input limit must therefore be taken from this
// result. The selection is empty, at the start of the text.
QByteArray chineseSnapshot(const QString& text) {
  const QJsonObject params{{QStringLiteral("space_latin"), true},
                           {QStringLiteral("fullwidth_punctuation"), true},
                           {QStringLiteral("no_space_punctuation"), true}};
  const QJsonObject selection{{QStringLiteral("start"), 0}, {QStringLiteral("end"), 0}};
  return QJsonDocument(QJsonObject{{QStringLiteral("api"), 2},
                                   {QStringLiteral("scope"), QStringLiteral("document")},
                                   {QStringLiteral("text"), text},
                                   {QStringLiteral("selection"), selection},
                                   {QStringLiteral("params"), params}})
      .toJson(QJsonDocument::Compact);
}

// One arg() call replaces every %1, so item 7 carries the number in its label and in both of its
// code spans: "第7项", `code_7` and `x[7]`.
QString itemList() {
  QString text;
  for (int i = 0; i < 2000; ++i) text += QStringLiteral("- 第%1项使用`code_%1`和`x[%1]`进行测试,结果OK.\n").arg(i);
  return text;
}

// No newline is added before the end, which keeps all 4,000 links in a single paragraph.
QString linkParagraph() {
  QString text = QStringLiteral("这是一段包含很多链接的段落");
  for (int i = 0; i < 4000; ++i) text += QStringLiteral("[链接%1](https://example.com/%1) 文字abc,").arg(i);
  return text + u'\n';
}

// Prose of Chinese and English paragraphs up to the 1 MiB input, set as the
// plugin sets it but for the last Chinese paragraph: an answer that changes
// every paragraph would be over the 1 MiB output, so the whole text is read
// and one short edit is written.
QString proseAtTheLimit() {
  const QString chinese = QStringLiteral("中文段落里有English单词和123数字,还有(括号里的中文)以及标点 。\n\n");
  const QString set = QStringLiteral("中文段落里有 English 单词和 123 数字，还有（括号里的中文）以及标点。\n\n");
  const QString english = QStringLiteral("Plain English paragraph with words (and parens) only.\n\n");
  QString text;
  while (chineseSnapshot(text + set + english + chinese).size() < 1048576 - 512) text += set + english;
  // The loop's test already counts this closing paragraph, so the finished snapshot stays below
  // 1048576 - 512 bytes. Each step serializes the whole text again, which makes this slow to
  // build; it runs before the timed loop.
  return text + chinese;
}

void chineseTypography(benchmark::State& state, const QString& text) {
  const QByteArray source = readFile(QStringLiteral(NORVEL_CHINESE_TYPOGRAPHY_PACKAGE "/command.js"));
  const QByteArray input = chineseSnapshot(text);
  for (auto _ : state) {
    // The status is copied out before the result is freed, and the free comes before the check, so
    // a failing run releases its result as well.
    JSHostResult result{};
    jsHostRun(&result, source.constData(), source.size(), input.constData(), input.size(), nullptr);
    const int32_t status = result.status;
    jsHostResultFree(&result);
    if (status != jsHostSuccess) {
      state.SkipWithError(("the run answered status " + std::to_string(status)).c_str());
      return;
    }
  }
  state.counters["input_bytes"] = double(input.size());
}

}  // namespace

void registerPluginBenchmarks() {
  benchmark::RegisterBenchmark("plugins/markdown-check/corpus-1MiB", markdownCheck)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  const std::pair<const char*, QString (*)()> notes[] = {
      {"plugins/chinese-typography/list-2000-items", itemList},
      {"plugins/chinese-typography/links-4000-in-a-paragraph", linkParagraph},
      {"plugins/chinese-typography/prose-1MiB", proseAtTheLimit},
  };
  // The benchmark runs after this function has returned, so the lambda takes its own copy of the
  // function pointer and holds nothing of the local array. The text is made when the benchmark
  // runs, not when it is registered.
  for (const auto& [name, make] : notes) {
    benchmark::RegisterBenchmark(name, [make = make](benchmark::State& state) { chineseTypography(state, make()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

}  // namespace nv::bench
