// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/wire/RunnerMessage.h"

#include <initializer_list>

#include "PluginRunner/wire/RunnerBase64.h"
#include "PluginRunner/wire/RunnerJson.h"

namespace nv::runner {
namespace {

// Turns requests and replies into the JSON text of one message and back. Encoding starts an object
// with the call number, adds the members that belong to the method or kind, and writes it out.
// Decoding parses the text, picks the variant, checks that the member set is exactly right and
// only then reads the values. That order matters because the helpers for calls, strings and bytes
// dereference the member they look up without a null test. Both decoders hand out a struct only
// once every check has passed, and fields of other variants keep their defaults.
JsonValue runnerCallObject(std::int64_t call) {
  JsonValue object = JsonValue::makeObject();
  object.add("call", JsonValue::makeInteger(call));
  return object;
}

// Whether the object's members are exactly `names` (the reader refused repeats).
bool runnerHasExactly(const JsonValue& object, std::initializer_list<std::string_view> names) {
  // With distinct names and distinct keys, equal counts leave no room for an extra member: one
  // unknown key among three means one of the three names is missing.
  if (object.members.size() != names.size()) return false;
  for (const std::string_view name : names)
    if (!object.member(name)) return false;
  return true;
}

std::optional<std::int64_t> runnerCallOf(const JsonValue& object) {
  // Needs "call" to be present. A string, 1.0 or 1e3 yields no integer and is refused; 2147483647
  // is the last value accepted.
  const std::optional<std::int64_t> call = object.member("call")->integer();
  if (!call || *call < 0 || *call > maxRunnerCall) return std::nullopt;
  return call;
}

// The member must exist, so callers test the member set first. An empty string is accepted, and
// `out` is left alone on failure.
bool runnerStringMember(const JsonValue& object, std::string_view name, std::string& out) {
  const JsonValue* value = object.member(name);
  if (!value->isString()) return false;
  out = value->text;
  return true;
}

bool runnerBytesMember(const JsonValue& object, std::string_view name, std::string& out) {
  const JsonValue* value = object.member(name);
  if (!value->isString()) return false;
  // Decoded into a local first, so `out` changes only when the whole text is valid Base64.
  std::optional<std::string> bytes = decodeBase64(value->text);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

}  // namespace

std::string encodeRunnerRequest(const RunnerRequest& request) {
  // The call number is written unchecked; one outside 0 to maxRunnerCall would be refused by
  // decodeRunnerRequest.
  JsonValue object = runnerCallObject(request.call);
  switch (request.method) {
    case RunnerRequest::Method::handshake:
      object.add("method", JsonValue::makeString("handshake"));
      object.add("nonce", JsonValue::makeString(request.nonce));
      break;
    case RunnerRequest::Method::execute:
      object.add("method", JsonValue::makeString("execute"));
      object.add("id", JsonValue::makeString(request.id));
      object.add("script", JsonValue::makeString(request.script));
      // Input is arbitrary bytes, which a JSON string cannot carry, hence Base64; the script is
      // already UTF-8 and goes as text.
      object.add("input", JsonValue::makeString(encodeBase64(request.input)));
      break;
    case RunnerRequest::Method::executeMarkdownCheckWasm:
      object.add("method", JsonValue::makeString("executeMarkdownCheckWasm"));
      object.add("id", JsonValue::makeString(request.id));
      object.add("module", JsonValue::makeString(encodeBase64(request.module)));
      object.add("input", JsonValue::makeString(encodeBase64(request.input)));
      break;
    case RunnerRequest::Method::cancel:
      object.add("method", JsonValue::makeString("cancel"));
      object.add("id", JsonValue::makeString(request.id));
      break;
  }
  return writeRunnerJson(object);
}

std::optional<RunnerRequest> decodeRunnerRequest(std::string_view message) {
  std::optional<JsonValue> object = readRunnerJson(message);
  if (!object || !object->isObject()) return std::nullopt;
  // The method is read before the member set is checked, since it decides which set is right.
  const JsonValue* method = object->member("method");
  if (!method || !method->isString()) return std::nullopt;
  RunnerRequest request;
  if (method->text == "handshake") {
    request.method = RunnerRequest::Method::handshake;
    // The exact-set test must stay on the left of the `||`: it stops the string read from
    // dereferencing a missing "nonce".
    if (!runnerHasExactly(*object, {"call", "method", "nonce"}) || !runnerStringMember(*object, "nonce", request.nonce))
      return std::nullopt;
  } else if (method->text == "execute") {
    request.method = RunnerRequest::Method::execute;
    if (!runnerHasExactly(*object, {"call", "method", "id", "script", "input"}) ||
        !runnerStringMember(*object, "id", request.id) || !runnerStringMember(*object, "script", request.script) ||
        !runnerBytesMember(*object, "input", request.input))
      return std::nullopt;
  } else if (method->text == "executeMarkdownCheckWasm") {
    request.method = RunnerRequest::Method::executeMarkdownCheckWasm;
    if (!runnerHasExactly(*object, {"call", "method", "id", "module", "input"}) ||
        !runnerStringMember(*object, "id", request.id) || !runnerBytesMember(*object, "module", request.module) ||
        !runnerBytesMember(*object, "input", request.input))
      return std::nullopt;
  } else if (method->text == "cancel") {
    request.method = RunnerRequest::Method::cancel;
    if (!runnerHasExactly(*object, {"call", "method", "id"}) || !runnerStringMember(*object, "id", request.id))
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Every branch that gets here has confirmed "call" as part of its member set.
  const std::optional<std::int64_t> call = runnerCallOf(*object);
  if (!call) return std::nullopt;
  request.call = *call;
  return request;
}

std::string encodeRunnerReply(const RunnerReply& reply) {
  JsonValue object = runnerCallObject(reply.call);
  switch (reply.kind) {
    case RunnerReply::Kind::handshake:
      object.add("nonce", JsonValue::makeString(reply.nonce));
      object.add("pid", JsonValue::makeInteger(reply.pid));
      break;
    case RunnerReply::Kind::output:
      object.add("output", JsonValue::makeString(encodeBase64(reply.output)));
      break;
    case RunnerReply::Kind::error:
      object.add("error", JsonValue::makeString(reply.error));
      // Left out when empty, matching decodeRunnerReply, which refuses an empty "thrown".
      if (!reply.thrown.empty()) object.add("thrown", JsonValue::makeString(reply.thrown));
      break;
    case RunnerReply::Kind::done:
      break;
  }
  return writeRunnerJson(object);
}

std::optional<RunnerReply> decodeRunnerReply(std::string_view message) {
  const std::optional<JsonValue> object = readRunnerJson(message);
  if (!object || !object->isObject() || !object->member("call")) return std::nullopt;
  RunnerReply reply;
  // A reply names no kind, so its members decide. Either one selects the handshake, and
  // {"call":1,"pid":7} is then refused for its missing nonce.
  if (object->member("nonce") || object->member("pid")) {
    reply.kind = RunnerReply::Kind::handshake;
    if (!runnerHasExactly(*object, {"call", "nonce", "pid"}) || !runnerStringMember(*object, "nonce", reply.nonce))
      return std::nullopt;
    const std::optional<std::int64_t> pid = object->member("pid")->integer();
    // Compared as 64 bits before narrowing, so 2147483648 is refused instead of wrapping to a
    // negative pid.
    if (!pid || *pid < INT32_MIN || *pid > INT32_MAX) return std::nullopt;
    reply.pid = static_cast<std::int32_t>(*pid);
  } else if (object->member("output")) {
    reply.kind = RunnerReply::Kind::output;
    if (!runnerHasExactly(*object, {"call", "output"}) || !runnerBytesMember(*object, "output", reply.output))
      return std::nullopt;
  } else if (object->member("error")) {
    reply.kind = RunnerReply::Kind::error;
    // "thrown" is optional, so the expected set has two or three names depending on whether it is
    // there.
    const bool thrown = object->member("thrown") != nullptr;
    const bool shaped =
        thrown ? runnerHasExactly(*object, {"call", "error", "thrown"}) : runnerHasExactly(*object, {"call", "error"});
    if (!shaped || !runnerStringMember(*object, "error", reply.error) ||
        (thrown && (!runnerStringMember(*object, "thrown", reply.thrown) || reply.thrown.empty())))
      return std::nullopt;
  } else {
    reply.kind = RunnerReply::Kind::done;
    // Anything unrecognised also lands here: {"call":3,"thrown":"x"} has two members, not one, and
    // is refused.
    if (!runnerHasExactly(*object, {"call"})) return std::nullopt;
  }
  const std::optional<std::int64_t> call = runnerCallOf(*object);
  if (!call) return std::nullopt;
  reply.call = *call;
  return reply;
}

}  // namespace nv::runner
