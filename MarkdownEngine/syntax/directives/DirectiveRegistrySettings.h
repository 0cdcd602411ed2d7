// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings of the directive registry.
#include <QString>
#include <utility>

namespace nv {

struct DirectiveRegistrySettings {
  // The marker of every directive without one of its own.
  QString defaultMarker;

  explicit DirectiveRegistrySettings(QString defaultMarker) : defaultMarker(std::move(defaultMarker)) {}

  // "@" as the default marker.
  static DirectiveRegistrySettings defaults() { return DirectiveRegistrySettings(QStringLiteral("@")); }

  friend bool operator==(const DirectiveRegistrySettings&, const DirectiveRegistrySettings&) = default;
};

}  // namespace nv
