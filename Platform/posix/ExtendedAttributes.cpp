// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/posix/ExtendedAttributes.h"

#include <sys/xattr.h>

#include <QByteArray>
#include <QByteArrayView>
#include <cerrno>

namespace nv::platform::posix {

namespace {

// Names from other namespaces are skipped: "user.comment" is copied, "security.selinux" is not.
bool isCopied(QByteArrayView name) { return name.startsWith("user.") || name.startsWith("system.posix_acl_"); }

// A sized call retried while the attribute grows between asking and reading.
template <class Call>
int readSized(QByteArray& out, Call call) {
  for (;;) {
    // With a size of 0 the call reports the space needed and writes nothing.
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return errno;
    out.resize(size);
    if (size == 0) return 0;
    const ssize_t got = call(out.data(), size_t(size));
    if (got >= 0) {
      // The attribute may have shrunk since it was measured, so the buffer is cut to what was
      // read.
      out.resize(got);
      return 0;
    }
    // ERANGE means that it outgrew the buffer; the loop then measures again.
    if (errno != ERANGE) return errno;
  }
}

}  // namespace

int copyExtendedAttributes(int fromFd, int toFd) {
  QByteArray names;
  if (const int error = readSized(names, [&](char* list, size_t size) { return ::flistxattr(fromFd, list, size); })) {
    // A source without attribute support has nothing to copy, which counts as success.
    return error == ENOTSUP ? 0 : error;
  }
  for (const QByteArray& key : names.split('\0')) {
    // Each listed name ends in a NUL, so the split leaves an empty last piece.
    if (key.isEmpty() || !isCopied(key)) continue;
    QByteArray value;
    const int error =
        readSized(value, [&](char* data, size_t size) { return ::fgetxattr(fromFd, key.constData(), data, size); });
    if (error == ENODATA) continue;  // removed since it was listed
    if (error) return error;
    // Flags of 0 create the attribute or replace it. An error ends the copy, and attributes
    // already set stay on the target.
    if (::fsetxattr(toFd, key.constData(), value.constData(), size_t(value.size()), 0) != 0) return errno;
  }
  return 0;
}

}  // namespace nv::platform::posix
