/*
 * Defines the two side-column hooks with empty bodies, so calling either changes nothing.
 */
#include "App/shell/WorkspaceWindowsSide.h"

#include "App/shell/WorkspacePlacement.h"

namespace nv::WorkspaceWindows {

void releaseSide(EditorSide&) {}
void deliverPlacedReveal(const Placement&, const WorkspaceSession&, EditorSide*) {}

}  // namespace nv::WorkspaceWindows
