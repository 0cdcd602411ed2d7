// SPDX-License-Identifier: GPL-3.0-or-later
// Confines itself as the plugin runner does (or applies only the Landlock
// layer, with --landlock-only), makes the one attempt named on its command
// line and prints "ok" or "errno N". A probe the filter kills prints nothing.
//
//   runner-confinement-probe [--landlock-only] ATTEMPT [ARGUMENT]
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace {

// Standard output under a descriptor the filter lets it write: 0, 1 and 2 are refused.
int output = STDOUT_FILENO;

// Writes with write(2) alone: no stdio, which asks for file information.
void say(const std::string& text) {
  // The newline is joined on first so that the whole line goes out in one write.
  const std::string line = text + "\n";
  (void)!::write(output, line.data(), line.size());
}

// Returns 0 even when the attempt was refused: the exit status says that it was made, the printed
// line how it ended. Status 2 means a bad command line and 3 that confinement did not take hold.
int outcome(bool succeeded) {
  say(succeeded ? "ok" : "errno " + std::to_string(errno));
  return 0;
}

// Allocates `mebibytes` and touches every page.
bool allocate(long mebibytes) {
  const std::size_t size = std::size_t(mebibytes) * 1024 * 1024;
  auto* bytes = static_cast<char*>(::malloc(size));
  if (!bytes) {
    // Set here so that outcome prints ENOMEM for a refused allocation.
    errno = ENOMEM;
    return false;
  }
  // One write for each 4096-byte page, as memory from malloc is commonly backed only once it is
  // touched. For 64 mebibytes that is 67108864 bytes and 16384 writes.
  for (std::size_t at = 0; at < size; at += 4096) bytes[at] = 1;
  ::free(bytes);
  return true;
}

int attempt(const std::string& what, const char* argument) {
  // A missing argument becomes an empty string, since std::string cannot be built from a null
  // pointer.
  const std::string path = argument ? argument : "";
  if (what == "read-file") return outcome(::open(path.c_str(), O_RDONLY) >= 0);
  if (what == "create-file") return outcome(::open((path + "/made").c_str(), O_CREAT | O_WRONLY, 0600) >= 0);
  if (what == "unlink") return outcome(::unlink(path.c_str()) == 0);
  if (what == "rename") return outcome(::rename(path.c_str(), (path + ".moved").c_str()) == 0);
  if (what == "socket-inet") return outcome(::socket(AF_INET, SOCK_STREAM, 0) >= 0);
  if (what == "socket-unix") return outcome(::socket(AF_UNIX, SOCK_STREAM, 0) >= 0);
  if (what == "tcp-connect") {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    if (descriptor < 0) return outcome(false);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(path.c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return outcome(::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  }
  if (what == "execve") {
    char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
    // A successful execve replaces this program and never returns, so this line can only print an
    // error. If the call is let through, nothing is printed.
    return outcome(::execve("/bin/true", arguments, environ) == 0);
  }
  if (what == "fork") {
    const pid_t child = ::fork();
    // The child leaves at once, so that only the parent prints a result.
    if (child == 0) ::_exit(0);
    return outcome(child > 0);
  }
  if (what == "ptrace") return outcome(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0);
  // If this is permitted, the signal really is sent, so whatever started the probe must be ready
  // for SIGTERM.
  if (what == "kill-parent") return outcome(::kill(::getppid(), SIGTERM) == 0);
  if (what == "mmap-exec") {
    // mmap reports failure as MAP_FAILED, not as null. The page is asked for without write access,
    // so the executable bit alone is being tried.
    return outcome(::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED);
  }
  if (what == "raise-address-space") {
    // Both the soft and the hard limit are named. Raising a lowered hard limit takes
    // CAP_SYS_RESOURCE, without which setrlimit fails with EPERM.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    return outcome(::setrlimit(RLIMIT_AS, &unlimited) == 0);
  }
  if (what == "allocate") return outcome(allocate(std::atol(path.c_str())));
  say("unknown attempt");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the lowest free descriptor from 3 up. This is done before confinement and before the
  // first say, so every message uses the copy; close-on-exec keeps it out of a program started by
  // execve.
  output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  int at = 1;
  // The option is recognised only as the first argument; after it, at points to the attempt's
  // name.
  const bool landlockOnly = at < argc && std::strcmp(argv[at], "--landlock-only") == 0;
  if (landlockOnly) ++at;
  if (at >= argc) {
    say("usage: runner-confinement-probe [--landlock-only] ATTEMPT [ARGUMENT]");
    return 2;
  }
  // Any layer that does not take hold ends the probe with status 3 before the attempt, so an "ok"
  // from an unconfined process cannot pass for a result. In the full case the thread step comes
  // first, and the process step is skipped if it fails.
  if (landlockOnly) {
    if (nv::runner::restrictWithLandlock() <= 0) {
      say("no landlock");
      return 3;
    }
  } else if (nv::runner::confineRunnerThreads() != nv::runner::ConfinementFailure::none ||
             nv::runner::confineRunnerProcess(nv::runner::RunnerSandboxPolicy::defaults()) !=
                 nv::runner::ConfinementFailure::none) {
    say("not confined");
    return 3;
  }
  return attempt(argv[at], at + 1 < argc ? argv[at + 1] : nullptr);
}
