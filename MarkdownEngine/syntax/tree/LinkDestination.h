// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a link's destination, the text between its parentheses, addresses.
#include <QString>
#include <QStringView>

namespace nv::linkdestination {

// The text inside a destination written in angle brackets ("<My Note.md>",
// spaces around it aside), which may hold spaces and parentheses; nothing
// (a null view) for any other destination.
QStringView angleBracketed(QStringView destination);

// The address of a destination: for one in angle brackets the text inside,
// every character that a URL does not carry as it stands written as its
// UTF-8 bytes ("<My Note.md>" is "My%20Note.md", the form a link without
// brackets writes); any other destination as written.
QString address(QStringView destination);

}  // namespace nv::linkdestination
