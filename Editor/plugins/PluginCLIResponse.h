// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one run of the plugin developer tool answers: the process's exit
// status, the one JSON report its host prints, and what its host writes to
// standard error for the author (what a failing test case returned).
#include <QByteArray>
#include <QtGlobal>
#include <utility>

namespace nv {

struct PluginCLIResponse {
  qint32 exitCode = 0;
  QByteArray json;   // UTF-8
  QByteArray notes;  // UTF-8, empty or whole lines

  PluginCLIResponse(qint32 exitCode, QByteArray json, QByteArray notes = {})
      : exitCode(exitCode), json(std::move(json)), notes(std::move(notes)) {}

  friend bool operator==(const PluginCLIResponse&, const PluginCLIResponse&) = default;
};

}  // namespace nv
