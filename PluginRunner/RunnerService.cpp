// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/RunnerService.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "PluginRunner/RunDeadlineGuard.h"
#include "PluginRunner/wire/RunnerFrameReader.h"
#include "PluginRunner/wire/RunnerMessage.h"

namespace nv::runner {

// Replies on their way back to the I/O thread; shared with every reply, so
// a reply called after the service is gone lands here and is dropped.
struct RunnerService::Inbox {
  // Guards `replies`; `wake` stays the same from construction to destruction.
  std::mutex mutex;
  std::deque<std::pair<std::uint64_t, RunnerReply>> replies;
  int wake = -1;

  // Non-blocking, so that reading the counter in drainInbox() can never hold up the I/O thread.
  Inbox() : wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake < 0) throw std::runtime_error("RunnerService: no eventfd");
  }
  ~Inbox() { close(wake); }

  // Called from whichever thread finishes the reply. The reply is queued before the wake-up is
  // written, so the I/O thread finds it once woken. The link is named by number, not by pointer,
  // because it may have ended by now.
  void post(std::uint64_t link, RunnerReply reply) {
    {
      std::lock_guard guard(mutex);
      replies.emplace_back(link, std::move(reply));
    }
    const std::uint64_t one = 1;
    (void)!write(wake, &one, sizeof one);
  }
};

// One accepted connection, touched by the I/O thread alone. The bytes of `outgoing` from `written`
// on are still to be sent.
struct RunnerService::Link {
  RunnerConnection connection;
  RunnerFrameReader reader;
  std::string outgoing;
  std::size_t written = 0;
  std::set<std::int64_t> awaiting;  // calls whose reply is not yet queued
  bool handshaken = false;          // a handshake with a valid nonce came first
};

RunnerService::RunnerService(const Listener& listener) : listener_(listener), inbox_(std::make_shared<Inbox>()) {}

RunnerService::~RunnerService() {
  for (auto& [number, link] : links_) close(link->connection.descriptor);
}

// Takes over the descriptor: it is closed here on refusal, otherwise when its link ends. The
// credentials come from the kernel, not from anything the peer sends.
bool RunnerService::offer(int descriptor) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    close(descriptor);
    return false;
  }
  return offer(descriptor, PeerCredentials{credentials.pid, credentials.uid, credentials.gid});
}

bool RunnerService::offer(int descriptor, const PeerCredentials& peer) {
  auto link = std::make_unique<Link>();
  link->connection.descriptor = descriptor;
  link->connection.peer = peer;
  if (!listener_.shouldAcceptNewConnection(link->connection)) {
    close(descriptor);
    return false;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  // Numbers are not reused, so a late reply cannot reach a newer connection.
  links_.emplace(nextNumber_++, std::move(link));
  return true;
}

void RunnerService::serve() {
  std::vector<pollfd> polled;
  std::vector<std::uint64_t> numbers;
  RunDeadlineGuard deadlines(*listener_.worker);
  while (!links_.empty()) {
    if (deadlines.shouldEnd(RunDeadlineGuard::Clock::now())) {
      // A run was abandoned and its replies are out: nobody waits for more.
      while (!links_.empty()) end(links_.begin()->first);
      return;
    }
    // Slot 0 is the inbox, so the link numbers[i] stands at polled[i + 1].
    polled.assign(1, pollfd{inbox_->wake, POLLIN, 0});
    numbers.clear();
    for (auto& [number, link] : links_) {
      short events = 0;
      // A peer that does not collect its replies is no longer read once maxQueuedReplyBytes are
      // waiting, which bounds what its further requests can add. With no events asked for, poll
      // still reports POLLERR and POLLHUP.
      if (link->outgoing.size() - link->written < maxQueuedReplyBytes) events |= POLLIN;
      if (link->written < link->outgoing.size()) events |= POLLOUT;
      polled.push_back(pollfd{link->connection.descriptor, events, 0});
      numbers.push_back(number);
    }
    if (poll(polled.data(), polled.size(), deadlines.pollTimeout(RunDeadlineGuard::Clock::now())) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("RunnerService: poll failed");
    }
    if (polled[0].revents & POLLIN) drainInbox();
    // Walks the copied numbers, not links_, because end() erases from the map.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const auto found = links_.find(numbers[i]);
      if (found == links_.end() || polled[i + 1].revents == 0) continue;
      Link& link = *found->second;
      // A hang-up counts as readable: requests sent before it are still taken in, and recv then
      // reports the end of the stream.
      const bool readable = polled[i + 1].revents & (POLLIN | POLLHUP | POLLERR);
      // The last case covers a link that is not being read: its hang-up must end it here, or poll
      // would return at once on every turn.
      if ((readable && (polled[i + 1].events & POLLIN) && !readFrom(numbers[i], link)) ||
          ((polled[i + 1].revents & POLLOUT) && !writeTo(link)) ||
          (!(polled[i + 1].events & POLLIN) && (polled[i + 1].revents & (POLLERR | POLLHUP))))
        end(numbers[i]);
    }
    // Its replies go out through the inbox on the next turns.
    if (deadlines.check(RunDeadlineGuard::Clock::now()) && nothingLeftToWrite())
      deadlines.repliesWritten(RunDeadlineGuard::Clock::now());
  }
}

// A reply waits first in the inbox, then in its link's `outgoing`, so both must be empty. Only
// this thread moves replies from one to the other, so none can slip between the two checks.
bool RunnerService::nothingLeftToWrite() {
  {
    std::lock_guard guard(inbox_->mutex);
    if (!inbox_->replies.empty()) return false;
  }
  for (const auto& [number, link] : links_)
    if (link->written < link->outgoing.size()) return false;
  return true;
}

// Resets the wake counter before taking the replies. A reply posted in between is taken now or
// leaves the counter set for the next poll; the other order could clear the wake-up of a reply
// still queued.
void RunnerService::drainInbox() {
  std::uint64_t count = 0;
  (void)!read(inbox_->wake, &count, sizeof count);
  std::deque<std::pair<std::uint64_t, RunnerReply>> replies;
  {
    std::lock_guard guard(inbox_->mutex);
    // Swapped out so that encoding happens without the lock, and posting threads do not wait for
    // it.
    replies.swap(inbox_->replies);
  }
  for (auto& [number, reply] : replies) {
    const auto found = links_.find(number);
    if (found == links_.end()) continue;  // the connection is gone: nobody to tell
    Link& link = *found->second;
    // From here on the peer may use this call number again.
    link.awaiting.erase(reply.call);
    if (link.written == link.outgoing.size()) {
      link.outgoing.clear();
      link.written = 0;
    }
    link.outgoing += runnerFrame(encodeRunnerReply(reply));
  }
}

// False means the link must end: end of stream, a socket error, a framing violation or a refused
// request. At most 64 reads of 64 KiB, 4 MiB in all, are taken each turn; what remains makes the
// next poll return at once.
bool RunnerService::readFrom(std::uint64_t number, Link& link) {
  char buffer[65536];
  // A bounded amount per turn, so one busy peer cannot starve the others.
  for (int turn = 0; turn < 64; ++turn) {
    const ssize_t got = recv(link.connection.descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0) return false;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    link.reader.append(std::string_view(buffer, static_cast<std::size_t>(got)));
    std::string frame;
    // One read may hold several frames or only part of one; the reader keeps an unfinished frame
    // for the next append.
    while (true) {
      const RunnerFrameReader::Status status = link.reader.next(frame);
      if (status == RunnerFrameReader::Status::violation) return false;
      if (status == RunnerFrameReader::Status::needMore) break;
      if (!dispatch(number, link, frame)) return false;
    }
  }
  return true;
}

bool RunnerService::dispatch(std::uint64_t number, Link& link, const std::string& frame) {
  std::optional<RunnerRequest> request = decodeRunnerRequest(frame);
  // A call number whose reply is still due cannot be used again: insert then reports false and the
  // connection ends.
  if (!request || !link.awaiting.insert(request->call).second) return false;
  const std::int64_t call = request->call;
  const std::shared_ptr<Inbox> inbox = inbox_;
  // Replies capture the inbox and plain numbers, never the service or the link, since they may run
  // on another thread after both are gone.
  const auto executeReply = [inbox, number, call] {
    return ExecuteReply(
        [inbox, number, call](std::optional<std::string> output, std::optional<std::string> error, std::string thrown) {
          RunnerReply reply{call, RunnerReply::Kind::output, {}, 0, {}, {}, {}};
          // An error takes precedence over any output; with neither, the peer gets an empty
          // output.
          if (error) {
            reply.kind = RunnerReply::Kind::error;
            reply.error = std::move(*error);
            reply.thrown = std::move(thrown);
          } else {
            reply.output = std::move(output).value_or(std::string());
          }
          inbox->post(number, std::move(reply));
        });
  };
  const Session& session = *link.connection.session;
  const bool executes = request->method == RunnerRequest::Method::execute ||
                        request->method == RunnerRequest::Method::executeMarkdownCheckWasm;
  // Nothing runs for a peer that has not proved itself with a handshake.
  if (executes && !link.handshaken) return false;
  switch (request->method) {
    case RunnerRequest::Method::handshake:
      // A later handshake with a bad nonce does not take this back.
      if (RunnerUuid::parse(request->nonce)) link.handshaken = true;
      session.handshake(
          request->nonce, HandshakeReply([inbox, number, call](std::string nonce, std::int32_t pid) {
            inbox->post(number, RunnerReply{call, RunnerReply::Kind::handshake, std::move(nonce), pid, {}, {}, {}});
          }));
      break;
    case RunnerRequest::Method::execute:
      session.execute(request->id, std::move(request->script), std::move(request->input), executeReply());
      break;
    case RunnerRequest::Method::executeMarkdownCheckWasm:
      session.executeMarkdownCheckWasm(request->id, std::move(request->module), std::move(request->input),
                                       executeReply());
      break;
    case RunnerRequest::Method::cancel:
      session.cancel(request->id, CancelReply([inbox, number, call] {
                       inbox->post(number, RunnerReply{call, RunnerReply::Kind::done, {}, 0, {}, {}, {}});
                     }));
      break;
  }
  return true;
}

// True also when the socket is full: the rest waits for POLLOUT. If 60 of 100 bytes go out,
// `written` is 60 and the next send starts there. MSG_NOSIGNAL turns a closed peer into an error
// return instead of SIGPIPE.
bool RunnerService::writeTo(Link& link) {
  while (link.written < link.outgoing.size()) {
    const ssize_t sent = send(link.connection.descriptor, link.outgoing.data() + link.written,
                              link.outgoing.size() - link.written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    link.written += static_cast<std::size_t>(sent);
  }
  link.outgoing.clear();
  link.written = 0;
  return true;
}

// The link leaves the map before its handler runs, so replies that the cancelling brings about
// find no connection and are dropped. The local pointer keeps the connection and its handler alive
// until the call returns.
void RunnerService::end(std::uint64_t number) {
  const auto found = links_.find(number);
  if (found == links_.end()) return;
  std::unique_ptr<Link> link = std::move(found->second);
  links_.erase(found);
  close(link->connection.descriptor);
  if (link->connection.invalidationHandler) link->connection.invalidationHandler();
}

}  // namespace nv::runner
