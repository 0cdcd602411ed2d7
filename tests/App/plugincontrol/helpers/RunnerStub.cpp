// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the plugin runner that speaks its protocol on descriptor 3
// and misbehaves as its own file name says (the tests hard-link it under
// each name). It logs every request it reads as "<method> <id>" lines to
// "<its path>.log", and exits when the connection closes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "PluginRunner/wire/RunnerFrameReader.h"
#include "PluginRunner/wire/RunnerMessage.h"

namespace {

using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;

constexpr int stubSocket = 3;

void writeAll(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t sent = write(stubSocket, bytes.data() + at, bytes.size() - at);
    if (sent <= 0) _exit(0);
    at += std::size_t(sent);
  }
}

void reply(const RunnerReply& message) { writeAll(nv::runner::runnerFrame(nv::runner::encodeRunnerReply(message))); }

void pauseForever() {
  while (true) pause();
}

const char* methodName(RunnerRequest::Method method) {
  switch (method) {
    case RunnerRequest::Method::handshake:
      return "handshake";
    case RunnerRequest::Method::execute:
      return "execute";
    case RunnerRequest::Method::executeMarkdownCheckWasm:
      return "executeMarkdownCheckWasm";
    case RunnerRequest::Method::cancel:
      return "cancel";
  }
  return "?";
}

class Stub {
 public:
  explicit Stub(std::string behaviour, std::string path) : behaviour_(std::move(behaviour)), path_(std::move(path)) {}

  void handle(const RunnerRequest& request) {
    log(request);
    RunnerReply answer;
    answer.call = request.call;
    switch (request.method) {
      case RunnerRequest::Method::handshake:
        handshake(request, answer);
        return;
      case RunnerRequest::Method::execute:
      case RunnerRequest::Method::executeMarkdownCheckWasm:
        execute(request, answer);
        return;
      case RunnerRequest::Method::cancel:
        if (is("ignore-cancel")) return;
        if (executeCall_ >= 0) {
          RunnerReply cancelled;
          cancelled.call = executeCall_;
          cancelled.kind = RunnerReply::Kind::error;
          cancelled.error = "cancelled";
          reply(cancelled);
          executeCall_ = -1;
        }
        answer.kind = RunnerReply::Kind::done;
        reply(answer);
        return;
    }
  }

 private:
  bool is(const char* name) const { return behaviour_ == name; }

  void log(const RunnerRequest& request) const {
    FILE* file = std::fopen((path_ + ".log").c_str(), "a");
    if (!file) return;
    std::fprintf(file, "%s %s\n", methodName(request.method), request.id.c_str());
    std::fclose(file);
  }

  void handshake(const RunnerRequest& request, RunnerReply& answer) const {
    if (is("no-handshake")) return;
    if (is("memory-hog")) holdMemory();
    if (is("late-handshake")) std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    answer.kind = RunnerReply::Kind::handshake;
    answer.nonce = request.nonce;
    answer.pid = getpid();
    if (is("lower-nonce"))
      for (char& c : answer.nonce) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (is("wrong-pid")) answer.pid += 1;
    reply(answer);
  }

  void execute(const RunnerRequest& request, RunnerReply& answer) {
    if (is("garbage-late")) {
      writeAll(nv::runner::runnerFrame("not json"));
      return;
    }
    if (is("oversize-late")) {
      writeAll(std::string("\x00\x80\x00\x01", 4));
      return;
    }
    if (is("exit-mid-run")) _exit(0);
    if (is("memory-hog")) pauseForever();
    if (is("silent") || is("ignore-cancel") || is("cancellable")) {
      executeCall_ = request.call;
      return;
    }
    answer.kind = RunnerReply::Kind::output;
    answer.output = request.input;
    if (is("output-1048576")) answer.output.assign(1048576, 'a');
    if (is("output-1048577")) answer.output.assign(1048577, 'a');
    if (is("empty-reply")) answer.kind = RunnerReply::Kind::done;
    if (is("js-exception") || is("runner-unavailable")) {
      answer.kind = RunnerReply::Kind::error;
      answer.error = behaviour_;
    }
    reply(answer);
    if (is("reply-then-exit")) _exit(0);
  }

  // 200 MiB resident before the run starts: on a loaded machine, paging it
  // in can take longer than the run limit.
  static void holdMemory() {
    // Past the 128 MiB limit with room, and no more: on a loaded machine
    // every page costs, and the handshake must still come within the
    // start-up limit.
    constexpr std::size_t size = std::size_t(144) << 20;
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED) _exit(1);
    // Written as well, in case the mapping was not populated.
    volatile char* block = static_cast<char*>(mapped);
    for (std::size_t at = 0; at < size; at += 4096) block[at] = 1;
  }

  const std::string behaviour_;
  const std::string path_;
  std::int64_t executeCall_ = -1;
};

}  // namespace

int main(int, char** argv) {
  const std::string path = argv[0];
  const std::string behaviour = path.substr(path.rfind('/') + 1);
  if (behaviour == "garbage-first") writeAll("hello, runner");
  // As the runner does when it cannot be confined.
  if (behaviour == "unconfined") _exit(3);
  Stub stub(behaviour, path);
  nv::runner::RunnerFrameReader reader;
  char buffer[65536];
  while (true) {
    const ssize_t got = read(stubSocket, buffer, sizeof buffer);
    if (got <= 0) return 0;
    reader.append(std::string_view(buffer, std::size_t(got)));
    std::string frame;
    while (reader.next(frame) == nv::runner::RunnerFrameReader::Status::frame) {
      const std::optional<RunnerRequest> request = nv::runner::decodeRunnerRequest(frame);
      if (!request) return 1;
      stub.handle(*request);
    }
  }
}
