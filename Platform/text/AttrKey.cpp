// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/AttrKey.h"

#include <QHash>
#include <mutex>
#include <vector>

namespace nv::platform {

namespace {

// The two containers are inverse maps, names[ids[n]] == n, guarded by one mutex. Entries are only
// added, so an id keeps its meaning for the whole process.
struct KeyTable {
  std::mutex mutex;
  QHash<QString, int> ids;
  std::vector<QString> names;

  KeyTable() {
    // The order must match the constants in the header: "Font" gets 0 and "ToolTip" 14. A name put
    // in between would make named("Link") differ from AttrKey::link.
    for (const char* name : {"Font", "ForegroundColor", "BackgroundColor", "ParagraphStyle", "Kern", "ZeroAdvance",
                             "Link", "UnderlineStyle", "UnderlineColor", "StrikethroughStyle", "StrikethroughColor",
                             "Attachment", "SpellingState", "Cursor", "ToolTip"}) {
      ids.insert(QString::fromLatin1(name), int(names.size()));
      names.push_back(QString::fromLatin1(name));
    }
  }
};

KeyTable& table() {
  static KeyTable instance;
  return instance;
}

}  // namespace

AttrKey AttrKey::named(QStringView name) {
  KeyTable& t = table();
  std::lock_guard lock(t.mutex);
  const QString key = name.toString();
  auto it = t.ids.constFind(key);
  if (it != t.ids.constEnd()) return AttrKey(*it);
  // Ids are positions in `names`, so the first key added after the built-in ones gets 15.
  const int id = int(t.names.size());
  t.ids.insert(key, id);
  t.names.push_back(key);
  return AttrKey(id);
}

QString AttrKey::name() const {
  if (id_ < 0) return {};
  KeyTable& t = table();
  std::lock_guard lock(t.mutex);
  return id_ < int(t.names.size()) ? t.names[size_t(id_)] : QString();
}

}  // namespace nv::platform
