// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error of a plugin run as the application sees it: a kebab-case
// code of the plugin error vocabulary (PluginErrorCodes.h), no message.
// The codes a run ends with: cancelled, busy, input-limit,
// runner-unavailable, runner-confinement, startup-timeout, timeout, memory-limit,
// worker-crashed, output-limit, invalid-result, or a code the runner sent.
#include <QByteArray>
#include <QString>
#include <exception>

namespace nv {

class PluginRuntimeError : public std::exception {
 public:
  explicit PluginRuntimeError(QString code, QString thrown = {})
      : code_(std::move(code)), thrown_(std::move(thrown)), utf8_(code_.toUtf8()) {}
  const QString& code() const { return code_; }
  // "js-exception" only: what the script threw and its line, when the runner said.
  const QString& thrown() const { return thrown_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString code_;
  QString thrown_;
  QByteArray utf8_;
};

}  // namespace nv
