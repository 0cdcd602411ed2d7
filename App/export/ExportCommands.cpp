#include "App/export/ExportCommands.h"

namespace nv {

void ExportCommands::build(platform::CommandItems&) {}

}  // namespace nv
