// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchTexts.h"

#include <QDir>
#include <QFile>

namespace nv::bench {

namespace {

// Prepares the benchmark inputs once and keeps them for the life of the process. The corpus files
// are joined, or a generated document is used if that gives nothing; the result is then repeated
// to this size. Each text is held both as UTF-8 and as a QString, so no benchmark has to convert
// it.
constexpr std::size_t largeSize = 10u * 1024 * 1024;

QString corpusFolder() { return QStringLiteral(NORVEL_CORPUS_DIR); }

std::string readCorpus() {
  const QDir folder(corpusFolder());
  std::string joined;
  for (const QString& name : folder.entryList({"*.md"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    // A file that cannot be opened is left out.
    if (!file.open(QIODevice::ReadOnly)) continue;
    joined += file.readAll().toStdString();
    // Without the added line end, the next file's first line would continue this one's last.
    if (!joined.empty() && joined.back() != '\n') joined += '\n';
  }
  return joined;
}

// A document of mixed constructs, about 2.3 MB.
std::string generatedDocument() {
  const std::string section =
      "# Section heading\n\nA paragraph with **bold**, *italic*, `code`, a [link](https://example.com/x) and\n"
      "an ![image](pic.png), ~~struck~~ and ==marked== text, a footnote[^1] and @color(red){colour}.\n\n"
      "- item one with $x^2$\n- item two\n  - nested [[Wiki Page]]\n\n> quoted *text*\n> more\n\n"
      "| a | b |\n|---|:-:|\n| 1 | **2** |\n\n```cpp\nint main() { return 0; }\n```\n\n$$\nE = mc^2\n$$\n\n---\n\n";
  std::string text;
  while (text.size() < 2'300'000) text += section;
  return text;
}

BenchText make(std::string name, std::string utf8) {
  BenchText text{std::move(name), std::move(utf8), {}};
  // Reads the struct's member, since the parameter has been moved from.
  text.text = QString::fromUtf8(text.utf8.data(), qsizetype(text.utf8.size()));
  return text;
}

// `base` repeated to `size` bytes, cut at a line end.
std::string repeated(const std::string& base, std::size_t size) {
  // `base` must not be empty, or the loop would not end. With "ab\nc\n" and size 7 the text grows
  // to 10 bytes, the last line end within the first 7 is at index 4, and 5 bytes remain.
  std::string text;
  text.reserve(size + base.size());
  while (text.size() < size) text += base;
  const std::size_t cut = text.rfind('\n', size - 1);
  text.resize(cut == std::string::npos ? size : cut + 1);
  return text;
}

}  // namespace

const BenchTexts& benchTexts() {
  static const BenchTexts texts = [] {
    std::string corpus = readCorpus();
    const bool fromCorpus = !corpus.empty();
    if (!fromCorpus) corpus = generatedDocument();
    // Made before `corpus` is moved into the result.
    std::string large = repeated(corpus, largeSize);
    return BenchTexts{make("corpus", std::move(corpus)), make("10MB", std::move(large)), fromCorpus};
  }();
  return texts;
}

}  // namespace nv::bench
