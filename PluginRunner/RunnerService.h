// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runner's connection machinery: one I/O thread polls its connections
// and an eventfd through which replies come back from any thread (the
// compute thread's included, which therefore never waits on a peer). It
// decodes each frame into a Session call, writes each connection's replies
// in the order they were given, and ends a connection on end of file, a
// socket error or a protocol violation (an execute before a handshake is
// one): it closes it first, then calls its invalidation handler. Offer connections before `serve`, on its thread.
// A run past the worker's hard deadline is answered "timeout"
// from here, and serving ends soon after (RunDeadlineGuard).

#include <cstdint>
#include <map>
#include <memory>

#include "PluginRunner/Listener.h"

namespace nv::runner {

class RunnerService {
 public:
  // Replies held for a peer that does not read; past this, its requests wait.
  static constexpr std::size_t maxQueuedReplyBytes = 16u << 20;

  explicit RunnerService(const Listener& listener);
  ~RunnerService();
  RunnerService(const RunnerService&) = delete;
  RunnerService& operator=(const RunnerService&) = delete;

  // Takes the descriptor, a connected AF_UNIX stream socket: a rejected one
  // is closed before anything is read from it. The peer's credentials come
  // from SO_PEERCRED unless given.
  bool offer(int descriptor);
  bool offer(int descriptor, const PeerCredentials& peer);
  // Serves until no connection is left, or until a run was abandoned and
  // its replies were written a moment ago.
  void serve();

 private:
  struct Inbox;
  struct Link;

  void drainInbox();
  bool readFrom(std::uint64_t number, Link& link);
  bool dispatch(std::uint64_t number, Link& link, const std::string& frame);
  bool writeTo(Link& link);
  void end(std::uint64_t number);
  bool nothingLeftToWrite();

  const Listener& listener_;
  std::shared_ptr<Inbox> inbox_;
  std::map<std::uint64_t, std::unique_ptr<Link>> links_;
  std::uint64_t nextNumber_ = 1;
};

}  // namespace nv::runner
