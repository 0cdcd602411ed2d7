// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/JSONWriter.h"

#include <algorithm>
#include <array>

namespace nv {

namespace {

// For each byte of a string's UTF-8, how many bytes more than one it takes
// when written: 0 for a byte written as it is.
using EscapeTable = std::array<unsigned char, 256>;

// Turns a JSON value tree into UTF-8 text, and computes the written size of a string without
// writing it. The writer recurses through the tree, appending to one buffer, and containers pass a
// deeper indentation level to their children. Writing and sizing share an escape table, built once
// for each slash setting, so its counts must match the escapes that writeString emits. Control
// characters are entered first at the long form's cost, then those with a short escape are
// overwritten.
EscapeTable makeEscapeTable(bool escapeSlashes) {
  EscapeTable table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 5;  // \u00XX
  for (char c : {'\b', '\f', '\n', '\r', '\t', '"', '\\'}) table[static_cast<unsigned char>(c)] = 1;
  if (escapeSlashes) table['/'] = 1;
  return table;
}

const EscapeTable& escapeTable(JSONWriteOptions options) {
  static const EscapeTable withSlashes = makeEscapeTable(true);
  static const EscapeTable withoutSlashes = makeEscapeTable(false);
  return options.escapeSlashes ? withSlashes : withoutSlashes;
}

class Writer {
 public:
  explicit Writer(JSONWriteOptions options) : options_(options) {}

  // Moves the buffer out, so it is called once, after the last write.
  QByteArray take() { return std::move(out_); }

  // `indent` is the nesting level of the line the value starts on, not a number of spaces; a
  // container's closing bracket returns to it.
  void write(const JSONValue& value, int indent) {
    switch (value.type()) {
      case JSONValue::Type::null:
        out_ += "null";
        break;
      case JSONValue::Type::boolean:
        out_ += value.toBool() ? "true" : "false";
        break;
      case JSONValue::Type::number:
        out_ += value.numberText().toLatin1();
        break;
      case JSONValue::Type::string:
        writeString(value.toString());
        break;
      case JSONValue::Type::array:
        writeArray(value, indent);
        break;
      case JSONValue::Type::object:
        writeObject(value, indent);
        break;
    }
  }

 private:
  void writeArray(const JSONValue& value, int indent) {
    out_ += '[';
    bool first = true;
    for (const JSONValue& element : value.elements()) {
      separate(first, indent + 1);
      write(element, indent + 1);
    }
    // `first` is still true when there were no elements, so an empty array is written as "[]" even
    // in pretty output.
    close(first, indent, ']');
  }

  void writeObject(const JSONValue& value, int indent) {
    // Keys are converted to UTF-8 so that sorting follows byte order. QString order compares
    // UTF-16 units and would put U+1F600 before U+FF5E; by bytes it comes after. The member
    // pointers refer into `value`, which stays unchanged meanwhile.
    std::vector<std::pair<QByteArray, const JSONMember*>> members;
    for (const JSONMember& member : value.members()) members.push_back({member.name.toUtf8(), &member});
    if (options_.sortedKeys)
      std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out_ += '{';
    bool first = true;
    for (const auto& [key, member] : members) {
      separate(first, indent + 1);
      writeString(member->name);
      out_ += options_.pretty ? " : " : ":";
      write(member->value, indent + 1);
    }
    close(first, indent, '}');
  }

  // Before an element: a comma after the previous one, and in pretty output
  // a new line with the element's indentation.
  void separate(bool& first, int indent) {
    if (!first) out_ += ',';
    first = false;
    newLine(indent);
  }

  void close(bool empty, int indent, char bracket) {
    if (!empty) newLine(indent);
    out_ += bracket;
  }

  void newLine(int indent) {
    if (!options_.pretty) return;
    out_ += '\n';
    // Two spaces a level: an element at level 2 starts after four.
    out_ += QByteArray(2 * indent, ' ');
  }

  void writeString(const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    const EscapeTable& escaped = escapeTable(options_);
    out_ += '"';
    // Runs of characters that need no escape are appended whole.
    const char* const bytes = utf8.constData();
    const qsizetype size = utf8.size();
    // Start of the run not yet copied. For a"b the scan stops at index 1, copies a, sets this to 2
    // and writes the escaped quote; the next scan reaches the end, and the append after the loop
    // copies b.
    qsizetype plain = 0;
    for (qsizetype i = 0;; ++i) {
      while (i < size && escaped[static_cast<unsigned char>(bytes[i])] == 0) ++i;
      // The inner scan stops at the end or at an escaped byte, so this test must come before the
      // byte is read.
      if (i == size) break;
      const char c = bytes[i];
      out_.append(bytes + plain, i - plain);
      plain = i + 1;
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        // Reached only when slashes are escaped; otherwise the table lets the scan pass over them.
        case '/':
          out_ += "\\/";
          break;
        default:
          out_ += "\\u00";
          // Only control bytes below 0x20 get here, so two hex digits suffice and a signed char
          // cannot give a negative index: 0x1f ends as "1f". Bytes of multi-byte characters have a
          // zero entry and are copied as they are.
          out_ += hex[c >> 4];
          out_ += hex[c & 0xF];
      }
    }
    out_.append(bytes + plain, size - plain);
    out_ += '"';
  }

  JSONWriteOptions options_;
  QByteArray out_;
};

}  // namespace

QByteArray writeJSON(const JSONValue& value, JSONWriteOptions options) {
  Writer writer(options);
  writer.write(value, 0);
  return writer.take();
}

qsizetype jsonStringSize(const QString& text, JSONWriteOptions options) {
  const QByteArray utf8 = text.toUtf8();
  const EscapeTable& escaped = escapeTable(options);
  // The two extra bytes are the quotes. For a"b the sum is 3 + 2 + 1 = 6, the length of what
  // writeString appends.
  qsizetype size = utf8.size() + 2;
  for (const char c : utf8) size += escaped[static_cast<unsigned char>(c)];
  return size;
}

}  // namespace nv
