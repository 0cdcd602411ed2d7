// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one run of the plugin developer tool answers: the process's exit
// status and the one JSON report its host prints.
#include <QByteArray>
#include <QtGlobal>
#include <utility>

namespace nv {

struct PluginCLIResponse {
  qint32 exitCode = 0;
  QByteArray json;  // UTF-8

  PluginCLIResponse(qint32 exitCode, QByteArray json) : exitCode(exitCode), json(std::move(json)) {}

  friend bool operator==(const PluginCLIResponse&, const PluginCLIResponse&) = default;
};

}  // namespace nv
