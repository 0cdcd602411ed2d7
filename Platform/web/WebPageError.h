// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page that failed to load, as the web engine reports it.
#include <QString>

namespace nv::platform {

struct WebPageError {
  QString domain;
  int code = 0;
  QString description;

  bool operator==(const WebPageError&) const = default;
};

}  // namespace nv::platform
