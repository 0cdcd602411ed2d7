#include "App/plugincontrol/PluginCommands.h"

#include <QCoreApplication>

namespace nv {

PluginCommands::PluginCommands(platform::OpenWindowAction openWindow) : openWindow_(std::move(openWindow)) {}

void PluginCommands::build(platform::CommandItems& items) {
  items.add(platform::CommandPlace::plugins,
            platform::CommandItem::action(QCoreApplication::translate("PluginCommands", "Plugins…"), {}, {},
                                          [open = openWindow_] {
                                            if (open) open(QStringLiteral("plugins"), {});
                                          }));
}

}  // namespace nv
