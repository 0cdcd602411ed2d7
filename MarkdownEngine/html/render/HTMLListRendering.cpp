// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLListRendering.h"

#include <QVarLengthArray>
#include <algorithm>

#include "MarkdownEngine/html/render/HTMLInlineRendering.h"
#include "Platform/text/HTMLEscape.h"
#include "Platform/text/StringAppend.h"

namespace nv::htmlrendering {

namespace {

enum class Kind { none, unordered, ordered };

// One level of nesting being written. Levels nest as deep as the indents
// go, so they live on an explicit stack. The HTML goes out in document
// order: an item's "</li>" waits until the next item, a nested list or the
// end of its list, since a deeper level goes inside the item before it.
struct Level {
  qint64 indent;
  Kind kind = Kind::none;
  // A list of this level is open and holds an item whose end is pending.
  bool open = false;
  // That item holds a nested list, so its end goes on a line of its own.
  bool itemNests = false;
  // Something was written at this level already: the next list or
  // stand-alone nested list goes on a new line.
  bool written = false;

  void closeItem(QString& out) const {
    platform::appendUnits(out, itemNests ? QStringView(u"\n</li>") : QStringView(u"</li>"));
  }

  void closeList(QString& out) {
    if (kind == Kind::none || !open) return;
    closeItem(out);
    platform::appendUnits(out, kind == Kind::ordered ? QStringView(u"\n</ol>") : QStringView(u"\n</ul>"));
    open = false;
  }

  // Before the item's content: "<li>" (with `itemClass`) opened, its list
  // opened when needed.
  void openItem(QString& out, Kind itemKind, const std::optional<QString>& itemClass) {
    if (kind != itemKind) {
      closeList(out);
      kind = itemKind;
    }
    if (open) {
      closeItem(out);
      platform::appendUnit(out, u'\n');
    } else {
      if (written) platform::appendUnit(out, u'\n');
      platform::appendUnits(out, kind == Kind::ordered ? QStringView(u"<ol>\n") : QStringView(u"<ul>\n"));
      open = true;
      written = true;
    }
    itemNests = false;
    if (itemClass) {
      platform::appendUnits(out, u"<li class=\"");
      appendHTMLEscaped(out, *itemClass);
      platform::appendUnits(out, u"\">");
    } else {
      platform::appendUnits(out, u"<li>");
    }
  }

  // Before a deeper level's HTML: inside the pending item, or on its own
  // when this level has none.
  void openNested(QString& out) {
    if (open) {
      if (itemNests) platform::appendUnit(out, u'\n');
      platform::appendUnit(out, u'\n');
      itemNests = true;
    } else {
      if (written) platform::appendUnit(out, u'\n');
      written = true;
    }
  }
};

void appendItemContent(QString& out, const ListItem& item, QStringView text, const Env& env) {
  if (item.checkbox) {
    platform::appendUnits(out, item.checked ? QStringView(u"<input type=\"checkbox\" checked disabled> ")
                                            : QStringView(u"<input type=\"checkbox\" disabled> "));
  }
  appendInlinesHTML(out, item.inlines.data(), item.inlines.size(), text, env, true);
}

}  // namespace

void appendListHTML(QString& out, const std::vector<ListItem>& items, QStringView text, const Env& env) {
  qint64 base = 0;
  if (!items.empty()) {
    base = std::min_element(items.begin(), items.end(), [](const ListItem& a, const ListItem& b) {
             return a.indent < b.indent;
           })->indent;
  }
  // Lists rarely nest deeper than a few levels: no allocation for those.
  QVarLengthArray<Level, 8> levels;
  levels.push_back(Level{base});
  size_t position = 0;
  for (;;) {
    Level& level = levels.back();
    if (position < items.size() && items[position].indent >= level.indent) {
      const ListItem& item = items[position];
      if (item.indent > level.indent) {
        level.openNested(out);
        levels.push_back(Level{item.indent});
        continue;
      }
      level.openItem(out, item.ordered ? Kind::ordered : Kind::unordered,
                     item.checkbox ? env.hooks.taskItemClass : std::nullopt);
      appendItemContent(out, item, text, env);
      ++position;
      continue;
    }
    // The items are used up, or the next one belongs to an outer level.
    level.closeList(out);
    levels.pop_back();
    if (levels.empty()) return;
  }
}

QString listHTML(const std::vector<ListItem>& items, QStringView text, const Env& env) {
  QString out;
  appendListHTML(out, items, text, env);
  return out;
}

}  // namespace nv::htmlrendering
