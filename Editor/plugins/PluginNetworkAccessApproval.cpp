// SPDX-License-Identifier: GPL-3.0-or-later
#include <QChar>

#include "Editor/plugins/PluginNetworkAccess.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv::PluginNetworkAccess {

namespace {

// Controls, format characters and line or paragraph separators other than
// tab and line feed: what could hide or rearrange text the user approves.
bool isShownEscaped(char32_t scalar) {
  if (scalar == U'\t' || scalar == U'\n') return false;
  const QChar::Category category = QChar::category(scalar);
  return platform::textutil::isCcOrCf(scalar) || category == QChar::Separator_Line ||
         category == QChar::Separator_Paragraph;
}

}  // namespace

Approval PreparedRequest::approval() const {
  Approval approval;
  approval.host = QString::fromUtf8(host_);
  approval.url = QString::fromUtf8(url_);
  approval.method = QString::fromUtf8(method_);
  for (const auto& [name, value] : headers_) approval.headers.insert(QString::fromUtf8(name), QString::fromUtf8(value));
  if (!body_) return approval;
  const QString text = QString::fromUtf8(*body_);
  QString shown;
  shown.reserve(text.size());
  for (const char32_t scalar : QStringView(text).toUcs4()) {
    if (isShownEscaped(scalar)) {
      shown += QStringLiteral("\\u{%1}").arg(QString::number(uint(scalar), 16).toUpper().rightJustified(4, u'0'));
    } else {
      shown += QString::fromUcs4(&scalar, 1);
    }
  }
  approval.escapedBodyControls = shown != text;
  approval.body = std::move(shown);
  approval.bodyBytes = body_->size();
  return approval;
}

}  // namespace nv::PluginNetworkAccess
