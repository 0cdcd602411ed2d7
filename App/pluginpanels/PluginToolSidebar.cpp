#include "App/pluginpanels/PluginToolSidebar.h"

namespace nv {

PluginToolSidebar::PluginToolSidebar(WindowAccessor window, std::function<void()> reveal, PluginToolHost& host,
                                     QWidget* parent)
    : QWidget(parent), window_(std::move(window)), reveal_(std::move(reveal)), host_(host) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(0);
}

}  // namespace nv
