// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages of the runner protocol, spoken over one connected AF_UNIX
// stream socket between the application and a runner it started. Each
// message is one frame (RunnerFrameReader.h) holding a JSON object in UTF-8.
//
// Requests, application to runner:
//   {"call":C,"method":"handshake","nonce":S}
//   {"call":C,"method":"execute","id":S,"script":S,"input":B}
//   {"call":C,"method":"executeMarkdownCheckWasm","id":S,"module":B,"input":B}
//   {"call":C,"method":"cancel","id":S}
// Replies, one per request, carrying its C:
//   handshake            {"call":C,"nonce":S,"pid":I}
//   execute, check       {"call":C,"output":B} or {"call":C,"error":S}
//   cancel               {"call":C}
// C is an integer 0...2147483647, unique among the sender's calls awaiting a
// reply; B is Base64 (RFC 4648, padded, canonical); I is a 32-bit integer.
// Members are written in the order above and read in any order. A missing,
// extra, repeated or mistyped member, a bad frame length, invalid UTF-8 or an
// unknown method is a violation: the runner closes the connection.
// A cancel's reply never precedes the execute reply of the execution it
// matched; replies to different calls may otherwise come in any order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nv::runner {

inline constexpr std::int64_t maxRunnerCall = 2147483647;

struct RunnerRequest {
  enum class Method { handshake, execute, executeMarkdownCheckWasm, cancel };

  std::int64_t call = 0;
  Method method = Method::handshake;
  std::string nonce;   // handshake
  std::string id;      // execute, executeMarkdownCheckWasm, cancel
  std::string script;  // execute: UTF-8
  std::string module;  // executeMarkdownCheckWasm: bytes
  std::string input;   // execute, executeMarkdownCheckWasm: bytes

  bool operator==(const RunnerRequest&) const = default;
};

struct RunnerReply {
  enum class Kind { handshake, output, error, done };

  std::int64_t call = 0;
  Kind kind = Kind::done;
  std::string nonce;     // handshake
  std::int32_t pid = 0;  // handshake
  std::string output;    // output: bytes
  std::string error;     // error: a code
  std::string thrown;    // error "js-exception": what the script threw and its line, when known

  bool operator==(const RunnerReply&) const = default;
};

// The message's JSON text, unframed.
std::string encodeRunnerRequest(const RunnerRequest& request);
std::string encodeRunnerReply(const RunnerReply& reply);
// Nullopt for a violation.
std::optional<RunnerRequest> decodeRunnerRequest(std::string_view message);
std::optional<RunnerReply> decodeRunnerReply(std::string_view message);

}  // namespace nv::runner
