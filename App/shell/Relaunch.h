#pragma once
// Reopening the application after it quits, when the settings asked for it
// (after a change of the interface language). Until a settings page asks,
// nothing is requested and relaunchIfRequested() does nothing. Main thread
// only.

namespace nv {

// Called once the application is about to end.
void relaunchIfRequested();

}  // namespace nv
