// SPDX-License-Identifier: GPL-3.0-or-later
// The runner protocol's wire: frames, Base64 and the messages, each way.
#include <gtest/gtest.h>

#include "PluginRunner/wire/RunnerBase64.h"
#include "PluginRunner/wire/RunnerFrameReader.h"
#include "PluginRunner/wire/RunnerMessage.h"

namespace nv {
namespace {

using nv::runner::RunnerFrameReader;
using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;

// Besides the four methods, the samples hold the ends of the ranges: calls 0 and 2147483647, and
// an empty identifier, script and input. The test below picks the cancel request by its index, 4,
// so the order matters.
std::vector<RunnerRequest> everyRequest() {
  using M = RunnerRequest::Method;
  // Strings with a NUL inside are given an explicit length, or they would end at it. The input
  // also holds the byte 0xFF, which is not UTF-8, so it can only cross the wire as Base64.
  return {
      {0, M::handshake, "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", {}, {}, {}, {}},
      {2147483647, M::execute, {}, "id", "function run(s){ return \"é/\\\"\"; }", {}, std::string("{}\0\xFF", 4)},
      {7, M::executeMarkdownCheckWasm, {}, "id", {}, std::string("\0asm\1\0\0\0", 8), "{\"text\":\"\"}"},
      {8, M::execute, {}, "", "", {}, ""},
      {9, M::cancel, {}, "6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B", {}, {}, {}},
  };
}

std::vector<RunnerReply> everyReply() {
  using K = RunnerReply::Kind;
  // The two error replies differ in the thrown text: only the js-exception carries one. The first
  // reply is picked by index in the test below.
  return {{1, K::handshake, "nonce", 4242, {}, {}},
          {2, K::handshake, "", 0, {}, {}},
          {3, K::output, {}, 0, std::string("{\"a\":1}\0\x80", 9), {}},
          {4, K::output, {}, 0, "", {}},
          {5, K::error, {}, 0, {}, "busy"},
          {6, K::error, {}, 0, {}, "js-exception", "TypeError: bad (line 3)"},
          {2147483647, K::done, {}, 0, {}, {}}};
}

TEST(RunnerMessage, EveryRequestAndReplyRoundTrips) {
  // The decoded message is compared as a whole, so fields a method does not use must come back
  // empty rather than filled with something else.
  for (const RunnerRequest& request : everyRequest()) {
    const std::string text = runner::encodeRunnerRequest(request);
    EXPECT_EQ(runner::decodeRunnerRequest(text), request) << text;
  }
  for (const RunnerReply& reply : everyReply()) {
    const std::string text = runner::encodeRunnerReply(reply);
    EXPECT_EQ(runner::decodeRunnerReply(text), reply) << text;
  }
  // The exact text shows that unused fields are left out instead of being written as empty
  // members.
  EXPECT_EQ(runner::encodeRunnerRequest(everyRequest()[4]),
            R"({"call":9,"method":"cancel","id":"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"})");
  // A reply names no kind on the wire. The members present tell it: a nonce with a pid is a
  // handshake.
  EXPECT_EQ(runner::encodeRunnerReply(everyReply()[0]), R"({"call":1,"nonce":"nonce","pid":4242})");
  // Members may come in any order.
  EXPECT_EQ(runner::decodeRunnerRequest(R"({"id":"x","method":"cancel","call":3})")->id, "x");
}

TEST(RunnerMessage, ViolationsDecodeToNothing) {
  // Most of these are a valid message with a single fault, so that fault alone must cause the
  // refusal. For the Base64 ones the valid input is e30=, which is {}. In e31= the last digit is
  // 53, binary 110101, and its two lowest bits belong to no byte, so they must be zero.
  const std::vector<std::pair<std::string, const char*>> requests = {
      {"[]", "not an object"},
      {"{\"call\":1,\"method\":\"handshake\",\"nonce\":\"\xFF\"}", "invalid UTF-8"},
      {R"({"call":1,"method":"launch","nonce":""})", "an unknown method"},
      {R"({"call":1,"method":"handshake"})", "a missing member"},
      {R"({"method":"handshake","nonce":""})", "no call"},
      {R"({"call":1,"method":"handshake","nonce":"","extra":0})", "an extra member"},
      {R"({"call":1,"method":"handshake","nonce":"","nonce":""})", "a repeated member"},
      {R"({"call":"1","method":"handshake","nonce":""})", "a call that is text"},
      {R"({"call":1.0,"method":"handshake","nonce":""})", "a call with a fraction"},
      {R"({"call":1,"method":"handshake","nonce":5})", "a nonce that is a number"},
      {R"({"call":-1,"method":"handshake","nonce":""})", "call -1"},
      {R"({"call":2147483648,"method":"handshake","nonce":""})", "call 2147483648"},
      {R"({"call":1,"method":"execute","id":"i","script":"s","input":"e30"})", "Base64 without padding"},
      {R"({"call":1,"method":"execute","id":"i","script":"s","input":"e31="})", "Base64 with set bits past the data"},
      {R"({"call":1,"method":"execute","id":"i","script":"s","input":"e3 0="})", "Base64 with a space"},
      {R"({"call":1,"method":"execute","id":"i","script":"s","input":"e30=e30="})", "Base64 padding inside"},
      {R"({"call":1,"method":"executeMarkdownCheckWasm","id":"i","script":"s","input":""})", "a script for a check"},
      {R"({"call":1,"method":"cancel","id":null})", "a null identifier"},
  };
  for (const auto& [text, name] : requests) EXPECT_FALSE(runner::decodeRunnerRequest(text)) << name;
  // The kind has to be clear from the members, so a nonce without a pid, or an output beside an
  // error, is refused. A thrown text must not be empty and cannot go with an output.
  for (const char* reply :
       {R"({"call":1,"nonce":"n"})", R"({"call":1,"output":"","error":"busy"})", R"({"call":1,"pid":1})",
        R"({"call":1,"nonce":"n","pid":2147483648})", R"({"call":1,"error":1})", R"({"output":""})",
        R"({"call":1,"error":"js-exception","thrown":""})", R"({"call":1,"output":"","thrown":"x"})"})
    EXPECT_FALSE(runner::decodeRunnerReply(reply)) << reply;
}

TEST(RunnerMessage, Base64IsCanonical) {
  // Lengths 0 to 4 cover every padding: none for 0 and 3 bytes, two signs for 1 and 4, one for 2.
  // The last sample holds bytes that are not text.
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                   std::string("foob"), std::string("\0\xFF\xFE", 3)})
    EXPECT_EQ(runner::decodeBase64(runner::encodeBase64(bytes)), bytes);
  EXPECT_EQ(runner::encodeBase64("foob"), "Zm9vYg==");
  // Each byte string has exactly one accepted spelling. Zm9vYh== would decode to the same bytes as
  // Zm9vYg== if the spare bits were ignored, so it is refused, as are a line break and the - of
  // the URL alphabet.
  for (const char* text : {"Zm9vYg=", "Zm9vYh==", "Zm9vYmF=", "Z===", "====", "Zm9v\n", "Zm-v"})
    EXPECT_FALSE(runner::decodeBase64(text)) << text;
}

TEST(RunnerFrames, SplitAtEveryByteOrTogetherTheyReadAlike) {
  std::string stream;
  std::vector<std::string> messages;
  for (const RunnerRequest& request : everyRequest()) {
    messages.push_back(runner::encodeRunnerRequest(request));
    stream += runner::runnerFrame(messages.back());
  }
  // The cut runs from 0 to the full size inclusive, so it falls inside length headers, inside
  // messages, between frames, and at both ends, where one part is empty.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    RunnerFrameReader reader;
    std::vector<std::string> read;
    std::string frame;
    for (const std::string_view part :
         {std::string_view(stream).substr(0, cut), std::string_view(stream).substr(cut)}) {
      // One append can complete several frames or none, so the reader is drained after each part
      // until it has no whole frame left.
      reader.append(part);
      while (reader.next(frame) == RunnerFrameReader::Status::frame) read.push_back(frame);
    }
    ASSERT_EQ(read, messages) << cut;
    // After the last frame nothing may be left over, or the reader would take the end of the
    // stream for a message cut short.
    EXPECT_FALSE(reader.midFrame());
  }
  // With single bytes even the four-byte header arrives in pieces, so one reader has to hold its
  // state across many appends that yield no frame.
  RunnerFrameReader byByte;
  std::vector<std::string> read;
  std::string frame;
  for (const char c : stream) {
    byByte.append(std::string_view(&c, 1));
    while (byByte.next(frame) == RunnerFrameReader::Status::frame) read.push_back(frame);
  }
  EXPECT_EQ(read, messages);
}

TEST(RunnerFrames, LengthsOutsideOneTo8MiBAreViolations) {
  // The length is four bytes, highest first: 00 80 00 01 is 8388609, one more than 8 MiB. The
  // header alone is enough to refuse it, before any of the message arrives.
  for (const std::string& header : {std::string("\0\0\0\0", 4), std::string("\0\x80\0\x01", 4)}) {
    RunnerFrameReader reader;
    reader.append(header);
    std::string frame;
    EXPECT_EQ(reader.next(frame), RunnerFrameReader::Status::violation);
    // A violation lasts: asking again gives the same answer, and the reader does not go on to look
    // for a next frame.
    EXPECT_EQ(reader.next(frame), RunnerFrameReader::Status::violation);
  }
  RunnerFrameReader largest;
  // 00 80 00 00 is 8388608, the largest length allowed. The reader waits for the message and
  // counts as being inside a frame although only the header has come.
  largest.append(std::string("\0\x80\0\0", 4));
  std::string frame;
  EXPECT_EQ(largest.next(frame), RunnerFrameReader::Status::needMore);
  EXPECT_TRUE(largest.midFrame());
  largest.append(std::string(8388608, 'x'));
  EXPECT_EQ(largest.next(frame), RunnerFrameReader::Status::frame);
  EXPECT_EQ(frame.size(), 8388608u);
}

}  // namespace
}  // namespace nv
