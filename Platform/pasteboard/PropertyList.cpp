// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pasteboard/PropertyList.h"

#include <QHash>

namespace nv::platform {

PropertyList PropertyList::fromString(QString string) {
  PropertyList value;
  value.kind = Kind::string;
  value.string = std::move(string);
  return value;
}

PropertyList PropertyList::fromData(QByteArray data) {
  PropertyList value;
  value.kind = Kind::data;
  value.data = std::move(data);
  return value;
}

PropertyList PropertyList::fromArray(std::vector<PropertyList> array) {
  PropertyList value;
  value.kind = Kind::array;
  value.array = std::move(array);
  return value;
}

PropertyList PropertyList::fromDictionary(std::vector<std::pair<QString, PropertyList>> dictionary) {
  PropertyList value;
  value.kind = Kind::dictionary;
  value.dictionary = std::move(dictionary);
  return value;
}

// The first match wins when a key occurs twice. The pointer reaches into this value's own
// dictionary, so changing or destroying that dictionary invalidates it.
const PropertyList* PropertyList::value(const QString& key) const {
  for (const auto& [name, value] : dictionary) {
    if (name == key) return &value;
  }
  return nullptr;
}

namespace binarypropertylist {
namespace {

// Objects in the order they are numbered; a container refers to its members
// by these numbers.
struct Flattened {
  // The value pointers borrow from the tree given to add, which must stay alive and unchanged
  // until the objects are written.
  struct Object {
    const PropertyList* value = nullptr;  // null for a dictionary key
    QString key;
    std::vector<quint64> refs;  // arrays: members; dictionaries: keys, then values
  };
  std::vector<Object> objects;
  QHash<QString, quint64> strings;

  // Gives a repeated string its first number, whether it was met as a key or as a value. A string
  // first met as a key keeps its null value pointer, and write then takes the text from key.
  quint64 addString(const QString& string, const PropertyList* value) {
    if (auto it = strings.constFind(string); it != strings.cend()) return *it;
    const quint64 index = objects.size();
    objects.push_back({value, string, {}});
    strings.insert(string, index);
    return index;
  }

  // Numbers the value and everything below it without recursion.
  quint64 add(const PropertyList& root) {
    struct Pending {
      const PropertyList* value;
      quint64 parent;  // object whose refs slot is filled
      std::size_t slot;
      bool hasParent;
    };
    // Pending values live on this heap-allocated stack, so deep nesting does not use up the call
    // stack. Each entry remembers which slot of its parent waits for its number.
    std::vector<Pending> stack{{&root, 0, 0, false}};
    quint64 rootIndex = 0;
    while (!stack.empty()) {
      const Pending pending = stack.back();
      stack.pop_back();
      quint64 index;
      const PropertyList& value = *pending.value;
      if (value.kind == PropertyList::Kind::string) {
        index = addString(value.string, &value);
      } else {
        index = objects.size();
        objects.push_back({&value, {}, {}});
        if (value.kind == PropertyList::Kind::array) {
          // The slots are sized now and filled as the members are popped. Parents are remembered
          // by index because growing objects may move its elements.
          objects[index].refs.resize(value.array.size());
          // Pushed last to first, so the first member is popped and numbered first.
          for (std::size_t i = value.array.size(); i-- > 0;) stack.push_back({&value.array[i], index, i, true});
        } else if (value.kind == PropertyList::Kind::dictionary) {
          const std::size_t count = value.dictionary.size();
          // Keys fill the first half and values the second. As the root, {"a": "x", "b": "a"}
          // becomes object 0, its keys 1 and 2 and "x" 3; the value "a" shares number 1, so refs
          // ends as 1, 2, 3, 1.
          objects[index].refs.resize(count * 2);
          for (std::size_t i = 0; i < count; ++i) {
            // addString may reallocate objects. The right side of an assignment is evaluated first
            // since C++17, so the slot is looked up after any such move.
            objects[index].refs[i] = addString(value.dictionary[i].first, nullptr);
          }
          for (std::size_t i = count; i-- > 0;) {
            stack.push_back({&value.dictionary[i].second, index, count + i, true});
          }
        }
      }
      if (pending.hasParent) {
        objects[pending.parent].refs[pending.slot] = index;
      } else {
        rootIndex = index;
      }
    }
    return rootIndex;
  }
};

// The narrowest of the four integer widths that holds the value: 255 takes one byte, 256 takes
// two.
int byteCount(quint64 value) {
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFFull) return 4;
  return 8;
}

void appendBigEndian(QByteArray& out, quint64 value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xFF));
}

// A marker byte with a count in its low four bits, or 0xF and the count as
// a following integer object.
void appendMarker(QByteArray& out, quint8 kind, quint64 count) {
  // With kind 0x50, a count of 3 gives the single byte 53, while 20 gives 5F 10 14. A count of 15
  // needs the long form too, since 0xF in the low bits announces it.
  if (count < 15) {
    out.append(char(kind | count));
    return;
  }
  out.append(char(kind | 0x0F));
  const int bytes = byteCount(count);
  // The integer's marker holds the width as a power of two, so 1, 2, 4 and 8 bytes become 0 to 3.
  const quint8 power = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
  out.append(char(0x10 | power));
  appendBigEndian(out, count, bytes);
}

bool isASCII(const QString& string) {
  for (QChar c : string) {
    if (c.unicode() > 0x7F) return false;
  }
  return true;
}

void appendString(QByteArray& out, const QString& string) {
  if (isASCII(string)) {
    appendMarker(out, 0x50, string.size());
    out.append(string.toLatin1());
    return;
  }
  // The count is in UTF-16 units, not bytes, so a character written as a surrogate pair counts as
  // two.
  appendMarker(out, 0x60, string.size());
  for (QChar c : string) appendBigEndian(out, c.unicode(), 2);
}

}  // namespace

// Objects are numbered first because the width of a reference depends on how many there are. For
// the lone string "hi" the result is the 8-byte header, 52 68 69 at offset 8, a one-byte offset
// table holding 08 at offset 11, and the 32-byte trailer: 44 bytes in all.
QByteArray write(const PropertyList& root) {
  Flattened flat;
  const quint64 top = flat.add(root);
  const quint64 count = flat.objects.size();
  // The count is one more than the largest object number, so a width that holds it holds each
  // reference.
  const int refSize = byteCount(count);

  QByteArray out("bplist00");
  std::vector<quint64> offsets;
  offsets.reserve(count);
  for (const auto& object : flat.objects) {
    // Offsets count from the start of the header and are stored in object-number order, which is
    // how a reader turns a reference into a position.
    offsets.push_back(out.size());
    if (!object.value) {
      appendString(out, object.key);
      continue;
    }
    switch (object.value->kind) {
      case PropertyList::Kind::string:
        appendString(out, object.value->string);
        break;
      case PropertyList::Kind::data:
        appendMarker(out, 0x40, object.value->data.size());
        out.append(object.value->data);
        break;
      case PropertyList::Kind::array:
        appendMarker(out, 0xA0, object.refs.size());
        for (quint64 ref : object.refs) appendBigEndian(out, ref, refSize);
        break;
      case PropertyList::Kind::dictionary:
        // refs holds a key and a value for each entry, while the marker counts entries.
        appendMarker(out, 0xD0, object.refs.size() / 2);
        for (quint64 ref : object.refs) appendBigEndian(out, ref, refSize);
        break;
    }
  }

  const quint64 tableOffset = out.size();
  // The table lies after the objects, so the width that holds its position also holds each of
  // their offsets.
  const int offsetSize = byteCount(tableOffset);
  for (quint64 offset : offsets) appendBigEndian(out, offset, offsetSize);

  // Trailer: five unused bytes, the sort version, the two sizes, then the
  // object count, the top object and the offset table's position.
  out.append(QByteArray(6, '\0'));
  out.append(char(offsetSize));
  out.append(char(refSize));
  appendBigEndian(out, count, 8);
  appendBigEndian(out, top, 8);
  appendBigEndian(out, tableOffset, 8);
  return out;
}

}  // namespace binarypropertylist
}  // namespace nv::platform
