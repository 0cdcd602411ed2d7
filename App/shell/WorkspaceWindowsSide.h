#pragma once
// What the workspace window registry does to a window's side-column model.
// Main thread only.
namespace nv {

class EditorSide;
class WorkspaceSession;
struct Placement;

namespace WorkspaceWindows {

// The window closed: the side follows no links, waits for no reveal and
// forgets the window.
void releaseSide(EditorSide& side);
// Hands the placement's reveal, if any, to the side for the session's
// document.
void deliverPlacedReveal(const Placement& placement, const WorkspaceSession& session, EditorSide* side);

}  // namespace WorkspaceWindows

}  // namespace nv
