// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copying a file's extended attributes, POSIX access-control lists included
// (the kernel keeps them as the "system.posix_acl_access" and
// "system.posix_acl_default" attributes).
namespace nv::platform::posix {

// Copies the attributes of `fromFd` onto `toFd`: every "user." attribute and
// the POSIX ACLs. Attributes of other namespaces ("security.", "trusted.")
// belong to the system or to privileged programs and are left out. A file
// system without extended attributes lists none, so there is nothing to
// copy. Answers 0 or the errno of the first failure.
int copyExtendedAttributes(int fromFd, int toFd);

}  // namespace nv::platform::posix
