// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The object of one accepted connection: the protocol's four methods, each
// forwarded to the process's one Worker under this connection's `owner`, so
// that only this connection can cancel what it started. Any thread.

#include <cstdint>
#include <memory>
#include <string>

#include "PluginRunner/RunnerUuid.h"
#include "PluginRunner/Worker.h"

namespace nv::runner {

using HandshakeReply = OnceReply<std::string, std::int32_t>;

struct Session {
  RunnerUuid owner;
  std::shared_ptr<Worker> worker;

  // A UUID nonce comes back exactly as received with the process id; anything else as "" and 0.
  void handshake(const std::string& nonce, HandshakeReply reply) const;
  void execute(const std::string& id, std::string script, std::string input, ExecuteReply reply) const;
  void executeMarkdownCheckWasm(const std::string& id, std::string module, std::string input, ExecuteReply reply) const;
  void cancel(const std::string& id, CancelReply reply) const;
  // Cancels whatever this connection runs, telling nobody: its connection is gone.
  void cancelOwnedExecution() const;
};

}  // namespace nv::runner
