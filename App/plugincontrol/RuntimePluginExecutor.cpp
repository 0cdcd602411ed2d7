// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/RuntimePluginExecutor.h"

#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginExecutor.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {

// Serialises the snapshot, blocks the calling worker on a foreground run and translates runtime
// errors into the ones plugin tools expect.
QByteArray RuntimePluginExecutor::execute(const PluginPackage& package, const PluginSnapshot& snapshot,
                                          std::stop_token stop) const {
  const QByteArray input = writeJSON(snapshot.toJSON());
  try {
    return runtime_.executeBlocking(package, input, false, stop);
  } catch (const PluginRuntimeError& error) {
    // Checked first, so any runtime error after a requested stop counts as cancellation, whatever
    // its code.
    if (stop.stop_requested()) throw CancellationError();
    // Text thrown by the script selects the error type that can carry it.
    if (!error.thrown().isEmpty())
      throw PluginScriptError(error.code(), QStringLiteral("Restricted runtime failed."), error.thrown());
    throw PluginKitError(error.code(), QStringLiteral("Restricted runtime failed."), QString());
  }
}

}  // namespace nv
