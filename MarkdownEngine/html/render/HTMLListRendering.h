// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lists, from the flat items of a list node: items of one indent form a
// level, a deeper item opens a nested list inside the item before it, and a
// change between bullets and numbers at one indent starts a sibling list.
#include <QString>
#include <QStringView>
#include <vector>

#include "MarkdownEngine/html/render/HTMLRenderEnv.h"
#include "MarkdownEngine/syntax/model/ListItem.h"

namespace nv::htmlrendering {

QString listHTML(const std::vector<ListItem>& items, QStringView text, const Env& env);
// The same appended to `out`.
void appendListHTML(QString& out, const std::vector<ListItem>& items, QStringView text, const Env& env);

}  // namespace nv::htmlrendering
