// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A formatting command on its way to the focused editor: the sender of the
// action "applyMarkdownFormat" along the focus chain. It holds no editor and
// lives only for the send.
#include <QObject>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"

namespace nv {

class MarkdownFormatRequest : public QObject {
  Q_OBJECT

 public:
  static constexpr QStringView actionName = u"applyMarkdownFormat";

  explicit MarkdownFormatRequest(MarkdownFormatCommand command) : command_(std::move(command)) {}
  const MarkdownFormatCommand& command() const { return command_; }

  // Sends `command` to the focused editor; true when an editor took it
  // (whether or not the command changed the text). Main thread.
  static bool send(const MarkdownFormatCommand& command);

 private:
  MarkdownFormatCommand command_;
};

}  // namespace nv
