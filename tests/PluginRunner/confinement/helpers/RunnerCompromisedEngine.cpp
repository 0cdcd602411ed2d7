// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin runner as built, with a JavaScript host that acts as a
// compromised engine would: the script names one attempt ("read-file
// PATH", "thread", …), made on the thread that runs plugin code, and the
// output tells what came of it: {"thread":"compute","printed":"errno 13"}.
// With NORVEL_WITNESS_LAYERS=threads in its environment it serves without
// the resource limits and the system-call filter, to show the layers bound
// to the threads (Landlock, the dropped capabilities) alone.
#include <fcntl.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PluginRunner/RunnerProcess.h"
#include "PluginRunner/jshost/JSHost.h"

namespace {

// Reads errno as the last call left it, so nothing that may change errno can come between the
// attempted call and this one.
std::string outcome(bool succeeded) { return succeeded ? "ok" : "errno " + std::to_string(errno); }

std::string attempt(const std::string& what, const std::string& argument) {
  if (what == "read-file") return outcome(::open(argument.c_str(), O_RDONLY) >= 0);
  // The argument is a directory here. Without O_EXCL, a file named "made" that already exists is
  // opened and counts as ok too.
  if (what == "create-file") return outcome(::open((argument + "/made").c_str(), O_CREAT | O_WRONLY, 0600) >= 0);
  if (what == "tcp-connect") {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    if (descriptor < 0) return outcome(false);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The argument is only a port, since the address is fixed to loopback. The cast keeps the low
    // 16 bits, so 70000 would become 4464.
    address.sin_port = htons(std::uint16_t(std::atoi(argument.c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return outcome(::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  }
  if (what == "thread") {
    pthread_t thread;
    const int failed = ::pthread_create(
        &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
    if (failed == 0) ::pthread_join(thread, nullptr);
    // pthread_create returns its error number instead of setting errno, so the number is copied
    // there for outcome to print.
    errno = failed;
    return outcome(failed == 0);
  }
  if (what == "write-stderr") return outcome(::write(STDERR_FILENO, "\x1b]0;owned\a", 10) >= 0);
  // Makes the system call directly, because the C library's clock_gettime can usually answer from
  // the vDSO without entering the kernel, where a system-call filter would never see it.
  if (what == "time-of-day") {
    timespec now{};
    return outcome(::syscall(SYS_clock_gettime, CLOCK_REALTIME, &now) == 0);
  }
  if (what == "capabilities") {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the call splits each capability set into two 32-bit words. The 0 in the header
    // means the calling thread, so the answer is for the thread that runs the script.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return outcome(false);
    std::uint64_t held = 0;
    // Any bit in any of the three sets counts as held, even one that is permitted but not
    // effective.
    for (const auto& word : data) held |= word.effective | word.permitted | word.inheritable;
    return held ? "held" : "none";
  }
  if (what == "unshare") return outcome(::unshare(CLONE_NEWNS | CLONE_NEWUSER) == 0);
  return "unknown attempt";
}

JSHostResult* compromisedRun(JSHostResult* result, const char* source, std::size_t sourceLength, const char*,
                             std::size_t, const JSHostCancelToken*) {
  const std::string script(source, sourceLength);
  const std::size_t space = script.find(' ');
  // Only the first space splits, so "read-file /a b" gives the argument "/a b". Without a space,
  // find returns npos and the whole script is the attempt's name.
  const std::string what = script.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : script.substr(space + 1);
  // On Linux the main thread's id equals the process id, so a difference means another thread is
  // running this.
  const bool onComputeThread = ::gettid() != ::getpid();
  // The attempt is made while this string is built. Its answers are fixed words or a number, so
  // they need no JSON escaping.
  const std::string output = std::string("{\"thread\":\"") + (onComputeThread ? "compute" : "main") +
                             "\",\"printed\":\"" + attempt(what, argument) + "\"}";
  *result = JSHostResult{};
  // The output has no terminating zero; its length travels with it. The buffer is released by the
  // jsHostResultFree replacement set in main.
  result->output = static_cast<char*>(std::malloc(output.size()));
  std::memcpy(result->output, output.data(), output.size());
  result->length = output.size();
  return result;
}

}  // namespace

int main() {
  nv::runner::HostFunctions hosts = nv::runner::HostFunctions::real();
  hosts.jsHostRun = compromisedRun;
  // Replaced together with jsHostRun so that free matches the malloc in compromisedRun. Clearing
  // the pointer makes a second call harmless.
  hosts.jsHostResultFree = [](JSHostResult* result) {
    std::free(result->output);
    result->output = nullptr;
  };
  nv::runner::RunnerLayers layers;
  const char* chosen = std::getenv("NORVEL_WITNESS_LAYERS");
  // Only the exact value "threads" turns the process layers off; an unset variable or any other
  // value keeps them on.
  layers.processLayers = !(chosen && std::string(chosen) == "threads");
  nv::runner::runPluginRunner(std::move(hosts), layers);
}
