// SPDX-License-Identifier: GPL-3.0-or-later
// The Markdown check's run: decode the input, run the module over its text,
// map the host's status and wrap the report.
#include "PluginRunner/MarkdownCheckJson.h"
#include "PluginRunner/RunnerErrorCodes.h"
#include "PluginRunner/Worker.h"
#include "PluginRunner/wasmhost/WasmHost.h"
#include "PluginRunner/wire/RunnerJson.h"

namespace nv::runner {

// Runs a supplied module over the text decoded from the request and wraps its report for the
// reply. Input that does not decode ends the run before the host is called; after that a nonzero
// host status becomes an error code, and a zero status still has to pass the report checks. The
// status numbers are not those of `jsHostErrorCode`: 1 means an invalid module here and an input
// limit there, so the two tables cannot be exchanged.
std::optional<std::string_view> Worker::wasmCheckErrorCode(std::uint32_t status) {
  switch (status) {
    case 0:
      return std::nullopt;
    case 1:
      return code::invalidWasm;
    case 2:
      return code::invalidInput;
    case 3:
      return code::invalidResult;
    case 4:
      return code::outputLimit;
    case 5:
      return code::memoryLimit;
    case 6:
      return code::timeout;
    case 7:
      return code::cancelled;
    default:
      return code::workerCrashed;
  }
}

Worker::Outcome Worker::runMarkdownCheckWasm(const std::string& module, const std::string& input,
                                             const JSHostCancelToken* token) {
  const std::optional<MarkdownCheckInput> decoded = MarkdownCheckInput::decode(input);
  if (!decoded) return {std::nullopt, std::string(code::invalidInput)};

  WasmCheckResult result{};
  hosts_.wasmCheckRun(&result, reinterpret_cast<const unsigned char*>(module.data()), module.size(),
                      reinterpret_cast<const unsigned char*>(decoded->text.data()), decoded->text.size(), token);
  Outcome outcome;
  if (const auto failure = wasmCheckErrorCode(result.status)) {
    outcome.error = std::string(*failure);
  } else if (!result.output || result.length > maxReportBytes ||
             !isRunnerUtf8({reinterpret_cast<const char*>(result.output), result.length})) {
    // Unlike in `runJavaScript`, a null result is refused even at length 0. The null and length
    // tests come first, so the UTF-8 check reads only a present report of at most 262144 bytes.
    outcome.error = std::string(code::invalidResult);
  } else {
    std::string encoded =
        MarkdownCheckOutput{std::string(reinterpret_cast<const char*>(result.output), result.length)}.encode();
    // The wrapped form is measured separately, because the limit above covered only the raw
    // report.
    if (encoded.size() > maxOutputBytes)
      outcome.error = std::string(code::outputLimit);
    else
      outcome.output = std::move(encoded);
  }
  hosts_.wasmCheckResultFree(&result);
  return outcome;
}

}  // namespace nv::runner
