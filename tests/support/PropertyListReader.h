// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small reader of binary property lists, for checking what the writer
// produced: the header, the trailer and every offset and reference are
// checked on the way; any fault gives nothing.
#include <QByteArray>
#include <optional>

#include "Platform/pasteboard/PropertyList.h"

namespace nv::testing {

// Turns the bytes of a binary property list back into a platform::PropertyList tree. The 32 bytes
// at the end are decoded first, since they tell where the offset table lies and how wide its
// entries and the object references are. From the top object on, an index is looked up in that
// table, and arrays and dictionaries recurse through their references.
struct PropertyListTrailer {
  int offsetSize = 0;
  int refSize = 0;
  quint64 objectCount = 0;
  quint64 topObject = 0;
  quint64 offsetTableOffset = 0;
};

class PropertyListReader {
 public:
  explicit PropertyListReader(const QByteArray& bytes) : bytes_(bytes) {}

  std::optional<PropertyListTrailer> trailer() const {
    // The reads from `at` below rely on this check: under 40 bytes, header and trailer would
    // overlap.
    if (bytes_.size() < 8 + 32 || !bytes_.startsWith("bplist00")) return std::nullopt;
    const qsizetype at = bytes_.size() - 32;
    for (int i = 0; i < 6; ++i) {
      if (bytes_[at + i] != 0) return std::nullopt;
    }
    PropertyListTrailer t;
    t.offsetSize = quint8(bytes_[at + 6]);
    t.refSize = quint8(bytes_[at + 7]);
    t.objectCount = number(at + 8, 8);
    t.topObject = number(at + 16, 8);
    t.offsetTableOffset = number(at + 24, 8);
    if (t.offsetSize < 1 || t.offsetSize > 8 || t.refSize < 1 || t.refSize > 8) return std::nullopt;
    // The table must end exactly where the trailer starts: at offset 20 with 3 entries of 1 byte,
    // the trailer starts at 23 and the list is 55 bytes long.
    if (t.offsetTableOffset + t.objectCount * t.offsetSize != quint64(at)) return std::nullopt;
    if (t.topObject >= t.objectCount) return std::nullopt;
    return t;
  }

  std::optional<platform::PropertyList> read() const {
    const auto t = trailer();
    if (!t) return std::nullopt;
    return object(*t, t->topObject, 0);
  }

 private:
  // Reads big-endian: bytes 01 02 give 258.
  quint64 number(qsizetype at, int size) const {
    quint64 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | quint8(bytes_[at + i]);
    return value;
  }

  // The count of a marker at `at`, and where the content starts.
  std::optional<std::pair<quint64, qsizetype>> count(qsizetype at) const {
    const quint8 low = quint8(bytes_[at]) & 0x0F;
    // A low nibble below 15 is the count itself: 0x53 is a string of 3 with its content at the
    // next byte. At 15 an integer object holds the count: 5F 10 14 gives 20, with the content at
    // `at` + 3.
    if (low != 0x0F) return std::pair{quint64(low), at + 1};
    const quint8 intMarker = quint8(bytes_[at + 1]);
    if ((intMarker & 0xF0) != 0x10) return std::nullopt;
    const int size = 1 << (intMarker & 0x0F);
    return std::pair{number(at + 2, size), at + 2 + size};
  }

  std::optional<platform::PropertyList> object(const PropertyListTrailer& t, quint64 index, int depth) const {
    // The depth limit ends lists whose references form a loop, such as an array that holds itself.
    if (index >= t.objectCount || depth > 32) return std::nullopt;
    const quint64 offset = number(qsizetype(t.offsetTableOffset + index * t.offsetSize), t.offsetSize);
    if (offset < 8 || offset >= t.offsetTableOffset) return std::nullopt;
    const auto at = qsizetype(offset);
    const quint8 kind = quint8(bytes_[at]) & 0xF0;
    const auto counted = count(at);
    if (!counted) return std::nullopt;
    const auto [n, start] = *counted;
    auto fits = [&](quint64 length) { return quint64(start) + length <= t.offsetTableOffset; };
    switch (kind) {
      case 0x40:
        if (!fits(n)) return std::nullopt;
        return platform::PropertyList::fromData(bytes_.mid(start, qsizetype(n)));
      case 0x50:
        if (!fits(n)) return std::nullopt;
        return platform::PropertyList::fromString(QString::fromLatin1(bytes_.mid(start, qsizetype(n))));
      case 0x60: {
        // Here `n` counts UTF-16 units of two bytes; a surrogate pair is two units, joined by
        // being appended in order.
        if (!fits(2 * n)) return std::nullopt;
        QString s;
        for (quint64 i = 0; i < n; ++i) s += QChar(char16_t(number(start + qsizetype(2 * i), 2)));
        return platform::PropertyList::fromString(s);
      }
      case 0xA0: {
        if (!fits(n * t.refSize)) return std::nullopt;
        std::vector<platform::PropertyList> members;
        for (quint64 i = 0; i < n; ++i) {
          auto member = object(t, number(start + qsizetype(i * t.refSize), t.refSize), depth + 1);
          if (!member) return std::nullopt;
          members.push_back(*member);
        }
        return platform::PropertyList::fromArray(members);
      }
      case 0xD0: {
        if (!fits(2 * n * t.refSize)) return std::nullopt;
        std::vector<std::pair<QString, platform::PropertyList>> entries;
        for (quint64 i = 0; i < n; ++i) {
          auto key = object(t, number(start + qsizetype(i * t.refSize), t.refSize), depth + 1);
          // The n key references come first, then the n values: with 2 entries and 1-byte
          // references, the second value's reference is at `start` + 3.
          auto value = object(t, number(start + qsizetype((n + i) * t.refSize), t.refSize), depth + 1);
          if (!key || !value || key->kind != platform::PropertyList::Kind::string) return std::nullopt;
          entries.emplace_back(key->string, *value);
        }
        return platform::PropertyList::fromDictionary(entries);
      }
      default:
        return std::nullopt;
    }
  }

  QByteArray bytes_;
};

}  // namespace nv::testing
