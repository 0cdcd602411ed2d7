// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"

#include "Platform/runtime/ActionRouter.h"

namespace nv {

// Wraps the command in a request on the stack, sends it under `actionName` and returns the
// router's answer.
bool MarkdownFormatRequest::send(const MarkdownFormatCommand& command) {
  MarkdownFormatRequest request(command);
  return platform::actionrouter::send(actionName.toString(), &request);
}

}  // namespace nv
