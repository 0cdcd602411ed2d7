// SPDX-License-Identifier: GPL-3.0-or-later
// Landlock without a single rule: every right the kernel knows how to
// refuse is handled, so the runner can open, create, change or connect to
// nothing. The constants of ABI 3 and later are not in every system's
// headers; these are the kernel's values.
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

namespace {

// The ruleset attribute as the newest kernels read it; older ones read
// only its head, of the size given.
struct RulesetAttributes {
  std::uint64_t handledAccessFS = 0;
  std::uint64_t handledAccessNet = 0;
  std::uint64_t scoped = 0;
};

constexpr std::uint64_t fsRightsOfABI1 = (1ull << 13) - 1;    // execute … make symbolic link
constexpr std::uint64_t fsRefer = 1ull << 13;                 // ABI 2
constexpr std::uint64_t fsTruncate = 1ull << 14;              // ABI 3
constexpr std::uint64_t fsIoctlDevice = 1ull << 15;           // ABI 5
constexpr std::uint64_t netBindTCP = 1ull << 0;               // ABI 4
constexpr std::uint64_t netConnectTCP = 1ull << 1;            // ABI 4
constexpr std::uint64_t scopeAbstractUnixSocket = 1ull << 0;  // ABI 6
constexpr std::uint64_t scopeSignal = 1ull << 1;              // ABI 6
constexpr unsigned createRulesetVersion = 1u << 0;

long createRuleset(const RulesetAttributes* attributes, std::size_t size, unsigned flags) {
  return ::syscall(SYS_landlock_create_ruleset, attributes, size, flags);
}

}  // namespace

int landlockABI() {
  const long abi = createRuleset(nullptr, 0, createRulesetVersion);
  return abi > 0 ? int(abi) : 0;
}

int restrictWithLandlock() {
  const int abi = landlockABI();
  if (abi == 0) return 0;
  RulesetAttributes attributes;
  attributes.handledAccessFS = fsRightsOfABI1;
  if (abi >= 2) attributes.handledAccessFS |= fsRefer;
  if (abi >= 3) attributes.handledAccessFS |= fsTruncate;
  if (abi >= 5) attributes.handledAccessFS |= fsIoctlDevice;
  std::size_t size = sizeof attributes.handledAccessFS;
  if (abi >= 4) {
    attributes.handledAccessNet = netBindTCP | netConnectTCP;
    size += sizeof attributes.handledAccessNet;
  }
  if (abi >= 6) {
    attributes.scoped = scopeAbstractUnixSocket | scopeSignal;
    size += sizeof attributes.scoped;
  }
  // The ruleset needs a descriptor of its own: made before the descriptor limit is lowered.
  const long ruleset = createRuleset(&attributes, size, 0);
  if (ruleset < 0) return -1;
  // Landlock needs no new privileges; setting it again is harmless.
  const bool restricted =
      ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::syscall(SYS_landlock_restrict_self, int(ruleset), 0u) == 0;
  ::close(int(ruleset));
  return restricted ? abi : -1;
}

}  // namespace nv::runner
