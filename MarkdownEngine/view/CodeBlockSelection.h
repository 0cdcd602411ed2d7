// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One code block the editor reports to its host, for a copy button over it:
// its identity, where it lies in the host's overlay, its fence language and
// its code.
#include <QRectF>
#include <QString>
#include <optional>

namespace nv {

struct CodeBlockSelection {
  int id = 0;
  QRectF rect;
  std::optional<QString> language;  // nothing when the fence names none
  QString code;
  friend bool operator==(const CodeBlockSelection&, const CodeBlockSelection&) = default;
};

}  // namespace nv
