// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes WebAssembly binaries byte by byte: modules at the edges of the
// sandbox's caps, and bytes a text compiler will not write. Sections come out
// in the binary format's order; nothing is validated here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nv::testing {

// Each adding method encodes its entry at once and appends it to the list of its section; bytes()
// then puts counts, sizes and section ids around the lists. An entry's index is its position in
// its list, so the order of calls decides the indexes. bytes() changes nothing and can be called
// again after more entries are added.
class WasmModuleBuilder {
 public:
  using Bytes = std::vector<std::uint8_t>;
  static constexpr std::uint8_t i32 = 0x7f, i64 = 0x7e, funcref = 0x70;

  // A function type; its index.
  std::uint32_t type(const Bytes& params, const Bytes& results) {
    // 0x60 marks a function type. Equal types are not merged: each call adds an entry and returns
    // a new index.
    Bytes entry{0x60};
    appendVector(entry, params);
    appendVector(entry, results);
    types_.push_back(entry);
    return std::uint32_t(types_.size() - 1);
  }
  void importFunction(const std::string& module, const std::string& name, std::uint32_t type) {
    Bytes entry = importHead(module, name, 0x00);
    leb(entry, type);
    imports_.push_back(entry);
    // Imported functions come first in the index space, so add them all before the first call of
    // function(). With two imports the first defined function has index 2; a third import added
    // later would make it 3, and the index already returned would be wrong.
    ++importedFunctions_;
  }
  void importGlobal(const std::string& module, const std::string& name) {
    Bytes entry = importHead(module, name, 0x03);
    // An i32 global, 0x00 for immutable.
    entry.insert(entry.end(), {i32, 0x00});
    imports_.push_back(entry);
  }
  void importTable(const std::string& module, const std::string& name) {
    Bytes entry = importHead(module, name, 0x01);
    // The 0x00 says that no maximum follows, the 0x01 is a minimum of one element.
    entry.insert(entry.end(), {funcref, 0x00, 0x01});
    imports_.push_back(entry);
  }
  void importMemory(const std::string& module, const std::string& name) {
    Bytes entry = importHead(module, name, 0x02);
    // No maximum, and a minimum of one page.
    entry.insert(entry.end(), {0x00, 0x01});
    imports_.push_back(entry);
  }
  // A function whose body (local declarations, code and the final `end`)
  // is `body`; its index among all functions.
  std::uint32_t function(std::uint32_t type, const Bytes& body) {
    functions_.push_back(type);
    Bytes sized;
    // In the code section each body is preceded by its size in bytes.
    leb(sized, std::uint32_t(body.size()));
    sized.insert(sized.end(), body.begin(), body.end());
    bodies_.push_back(sized);
    return importedFunctions_ + std::uint32_t(functions_.size() - 1);
  }
  // A body of exactly `size` bytes (at least 2) that does nothing.
  static Bytes emptyBody(std::size_t size) {
    // No local declarations, then size - 2 nops, then end: 5 gives 00 01 01 01 0b. Below 2 the
    // unsigned subtraction would wrap to a huge count.
    Bytes body{0x00};
    body.insert(body.end(), size - 2, 0x01);
    body.push_back(0x0b);
    return body;
  }
  void table(std::uint32_t initial, std::optional<std::uint32_t> max = std::nullopt) {
    Bytes entry{funcref};
    limits(entry, initial, max);
    tables_.push_back(entry);
  }
  void memory(std::uint32_t initial, std::optional<std::uint32_t> max = std::nullopt) {
    Bytes entry;
    limits(entry, initial, max);
    memories_.push_back(entry);
  }
  void global(std::int32_t value) {
    // A mutable i32 whose initial value is an expression: i32.const (0x41), the value, end (0x0b).
    Bytes entry{i32, 0x01, 0x41};
    sleb(entry, value);
    entry.push_back(0x0b);
    globals_.push_back(entry);
  }
  void exportFunction(const std::string& name, std::uint32_t index) { exportEntry(name, 0x00, index); }
  void exportMemory(const std::string& name, std::uint32_t index) { exportEntry(name, 0x02, index); }
  // The last call wins. The optional keeps index 0, a valid start function, apart from none.
  void start(std::uint32_t function) { start_ = function; }
  void activeElement(std::int32_t offset, const std::vector<std::uint32_t>& functions) {
    // Active in table 0, with the offset written as an i32.const expression.
    Bytes entry{0x00, 0x41};
    sleb(entry, offset);
    entry.push_back(0x0b);
    functionList(entry, functions);
    elements_.push_back(entry);
  }
  void passiveElement(const std::vector<std::uint32_t>& functions) {
    // 0x01 is a passive segment, the 0x00 after it says that the items are function indexes.
    Bytes entry{0x01, 0x00};
    functionList(entry, functions);
    elements_.push_back(entry);
  }
  void activeData(std::int32_t offset, const Bytes& bytes) {
    Bytes entry{0x00, 0x41};
    sleb(entry, offset);
    entry.push_back(0x0b);
    appendVector(entry, bytes);
    data_.push_back(entry);
  }
  void passiveData(const Bytes& bytes) {
    Bytes entry{0x01};
    appendVector(entry, bytes);
    data_.push_back(entry);
    // Makes bytes() write the data count section.
    hasPassiveData_ = true;
  }

  Bytes bytes() const {
    // The magic bytes "\0asm" and version 1 in little-endian order.
    Bytes out{0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};
    section(out, 1, types_);
    section(out, 2, imports_);
    Bytes functionIndexes;
    for (auto type : functions_) {
      Bytes one;
      leb(one, type);
      functionIndexes.insert(functionIndexes.end(), one.begin(), one.end());
    }
    rawSection(out, 3, std::uint32_t(functions_.size()), functionIndexes);
    section(out, 4, tables_);
    section(out, 5, memories_);
    section(out, 6, globals_);
    section(out, 7, exports_);
    // The start section holds a single index and no entry count, so rawSection, which writes a
    // count, does not fit.
    if (start_) {
      Bytes payload;
      leb(payload, *start_);
      out.push_back(8);
      leb(out, std::uint32_t(payload.size()));
      out.insert(out.end(), payload.begin(), payload.end());
    }
    section(out, 9, elements_);
    // The data count section has id 12 but belongs between elements and code: a validator reading
    // code in one pass needs the count for memory.init and data.drop.
    if (hasPassiveData_) {
      Bytes payload;
      leb(payload, std::uint32_t(data_.size()));
      out.push_back(12);
      leb(out, std::uint32_t(payload.size()));
      out.insert(out.end(), payload.begin(), payload.end());
    }
    // function() adds to functions_ and bodies_ together, so this count matches section 3, as the
    // format requires.
    section(out, 10, bodies_);
    section(out, 11, data_);
    return out;
  }

  // Unsigned LEB128: seven bits a byte, lowest first, the top bit set while more follow. 300
  // becomes ac 02, and 0 still gets one byte.
  static void leb(Bytes& out, std::uint32_t value) {
    do {
      std::uint8_t byte = value & 0x7f;
      value >>= 7;
      out.push_back(value ? byte | 0x80 : byte);
    } while (value);
  }
  static void sleb(Bytes& out, std::int32_t value) {
    bool more = true;
    while (more) {
      std::uint8_t byte = value & 0x7f;
      value >>= 7;
      // Stops once the rest is pure sign and bit 6 of this byte carries the same sign. So -1 is
      // 7f, but 64 needs c0 00, since 40 alone would be read as -64.
      more = !((value == 0 && !(byte & 0x40)) || (value == -1 && (byte & 0x40)));
      out.push_back(more ? byte | 0x80 : byte);
    }
  }

 private:
  static void appendVector(Bytes& out, const Bytes& items) {
    leb(out, std::uint32_t(items.size()));
    out.insert(out.end(), items.begin(), items.end());
  }
  static void name(Bytes& out, const std::string& text) { appendVector(out, Bytes(text.begin(), text.end())); }
  static Bytes importHead(const std::string& module, const std::string& field, std::uint8_t kind) {
    Bytes entry;
    name(entry, module);
    name(entry, field);
    entry.push_back(kind);
    return entry;
  }
  void exportEntry(const std::string& field, std::uint8_t kind, std::uint32_t index) {
    Bytes entry;
    name(entry, field);
    entry.push_back(kind);
    leb(entry, index);
    exports_.push_back(entry);
  }
  static void limits(Bytes& out, std::uint32_t initial, std::optional<std::uint32_t> max) {
    out.push_back(max ? 0x01 : 0x00);
    leb(out, initial);
    // Tests whether a maximum was given, not its value, so a maximum of 0 is written too.
    if (max) leb(out, *max);
  }
  static void functionList(Bytes& out, const std::vector<std::uint32_t>& functions) {
    leb(out, std::uint32_t(functions.size()));
    for (auto f : functions) leb(out, f);
  }
  static void rawSection(Bytes& out, std::uint8_t id, std::uint32_t count, const Bytes& items) {
    // An empty section is left out altogether.
    if (!count) return;
    Bytes payload;
    leb(payload, count);
    payload.insert(payload.end(), items.begin(), items.end());
    out.push_back(id);
    // The size covers the count as well as the items, hence the separate payload.
    leb(out, std::uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  static void section(Bytes& out, std::uint8_t id, const std::vector<Bytes>& entries) {
    Bytes items;
    for (const auto& e : entries) items.insert(items.end(), e.begin(), e.end());
    rawSection(out, id, std::uint32_t(entries.size()), items);
  }

  std::vector<Bytes> types_, imports_, tables_, memories_, globals_, exports_, elements_, bodies_, data_;
  std::vector<std::uint32_t> functions_;
  std::uint32_t importedFunctions_ = 0;
  std::optional<std::uint32_t> start_;
  bool hasPassiveData_ = false;
};

}  // namespace nv::testing
