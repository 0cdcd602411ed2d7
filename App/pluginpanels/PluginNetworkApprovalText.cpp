// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginNetworkApprovalText.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace nv {

namespace {

// Header lines ordered by the code points of the names' canonical forms, so
// an upper-case name comes before its lower-case twin.
QStringList approvalHeaderLines(const QMap<QString, QString>& headers) {
  std::vector<std::pair<QList<uint>, QString>> lines;
  lines.reserve(headers.size());
  for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
    // The code point form serves only as the sort key; the printed line keeps the name as
    // supplied. Comparing QStrings directly would order UTF-16 units, which puts characters beyond
    // U+FFFF before those from U+E000 up.
    lines.emplace_back(it.key().normalized(QString::NormalizationForm_C).toUcs4(),
                       it.key() + QStringLiteral(": ") + it.value());
  }
  // Compares names alone, so a value never affects the order: "X-A" (X is 0x58) precedes "x-a" (x
  // is 0x78). Stability leaves names with equal canonical forms in the map's order.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList result;
  result.reserve(qsizetype(lines.size()));
  for (auto& line : lines) result.append(std::move(line.second));
  return result;
}

}  // namespace

// With no headers the heading still stands, alone in its section.
QString pluginNetworkRequestText(const PluginNetworkAccess::Approval& approval) {
  QStringList headers{QCoreApplication::translate("PluginNetworkApproval", "Request Headers")};
  headers += approvalHeaderLines(approval.headers);

  QString body;
  if (!approval.body) {
    body = QCoreApplication::translate("PluginNetworkApproval", "No request body");
  } else {
    // A body that is present but empty still gets this heading, with its byte count, unlike a
    // missing one.
    body = QCoreApplication::translate("PluginNetworkApproval", "Request Body (%n byte(s))", nullptr,
                                       int(approval.bodyBytes)) +
           u'\n';
    if (approval.escapedBodyControls)
      body += QCoreApplication::translate("PluginNetworkApproval", "Control characters are shown as Unicode escapes.") +
              u'\n';
    // Appended rather than filled in through arg(), so a "%1" in the plugin's body stays as it is.
    body += *approval.body;
  }
  return approval.url + QStringLiteral("\n\n") + headers.join(u'\n') + QStringLiteral("\n\n") + body;
}

}  // namespace nv
