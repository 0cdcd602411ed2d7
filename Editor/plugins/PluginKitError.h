// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error of the plugin contract: a stable code to branch on, a fixed
// English sentence, and a JSON Pointer to the offending value ("" for the
// document as a whole). Cancellation is not one of these: long operations
// throw nv::CancellationError.
#include <QByteArray>
#include <QString>
#include <exception>

namespace nv {

class PluginKitError : public std::exception {
 public:
  // `subject`: what the error is about in the user's terms (a refused
  // workspace path), for the sentence the user reads; may be empty.
  PluginKitError(QString code, QString message, QString path = {}, QString subject = {});

  const QString& code() const { return code_; }
  const QString& message() const { return message_; }
  const QString& path() const { return path_; }
  const QString& subject() const { return subject_; }
  // What the platform shows for the error: the message.
  const QString& errorDescription() const { return message_; }
  const char* what() const noexcept override { return messageUtf8_.constData(); }

  friend bool operator==(const PluginKitError& a, const PluginKitError& b) {
    return a.code_ == b.code_ && a.message_ == b.message_ && a.path_ == b.path_;
  }

 private:
  QString code_;
  QString message_;
  QString path_;
  QString subject_;
  QByteArray messageUtf8_;
};

namespace pluginkit {

// Throws the error with `code` and `message` for the document as a whole.
[[noreturn]] inline void fail(QLatin1StringView code, const QString& message) { throw PluginKitError(code, message); }

}  // namespace pluginkit

}  // namespace nv
