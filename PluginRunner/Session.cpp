// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/Session.h"

#include <unistd.h>

namespace nv::runner {

// Answers the handshake directly and turns every other call into `Worker::start` or
// `Worker::cancel` under this session's `owner`. The two execute methods differ only in the
// payload kind, which picks the size limit and the host function that runs it.
void Session::handshake(const std::string& nonce, HandshakeReply reply) const {
  if (RunnerUuid::parse(nonce))
    reply(nonce, static_cast<std::int32_t>(getpid()));
  else
    reply(std::string(), 0);
}

void Session::execute(const std::string& id, std::string script, std::string input, ExecuteReply reply) const {
  worker->start(owner, id, Worker::Payload::javascript(std::move(script)), std::move(input), std::move(reply));
}

void Session::executeMarkdownCheckWasm(const std::string& id, std::string module, std::string input,
                                       ExecuteReply reply) const {
  worker->start(owner, id, Worker::Payload::markdownCheckWasm(std::move(module)), std::move(input), std::move(reply));
}

void Session::cancel(const std::string& id, CancelReply reply) const { worker->cancel(owner, id, std::move(reply)); }

// Without an id the owner comparison alone selects the run, so another connection's run is left
// alone.
void Session::cancelOwnedExecution() const { worker->cancel(owner, std::nullopt, std::nullopt); }

}  // namespace nv::runner
