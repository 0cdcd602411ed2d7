// SPDX-License-Identifier: GPL-3.0-or-later
// Copying extended attributes: user attributes and POSIX ACLs go along,
// attributes of privileged namespaces stay behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "Platform/posix/ExtendedAttributes.h"
#include "Platform/posix/SystemCalls.h"

using namespace nv::platform::posix;

namespace {

// An access ACL in the kernel's attribute form: owner rw, user 1234 r,
// group r, mask r, others nothing.
QByteArray accessControlList() {
  QByteArray bytes;
  const auto add32 = [&](quint32 value) {
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), 4);
  };
  const auto entry = [&](quint16 tag, quint16 permissions, quint32 id) {
    add32(quint32(tag) | (quint32(permissions) << 16));
    add32(id);
  };
  add32(2);  // version
  entry(0x01, 6, 0xFFFFFFFF);
  entry(0x02, 4, 1234);
  entry(0x04, 4, 0xFFFFFFFF);
  entry(0x10, 4, 0xFFFFFFFF);
  entry(0x20, 0, 0xFFFFFFFF);
  return bytes;
}

QByteArray attribute(const QString& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
  return size < 0 ? QByteArray("<none>") : QByteArray(value, size);
}

}  // namespace

TEST(ExtendedAttributes, CopiesUserAttributesAndAccessControlLists) {
  QTemporaryDir dir;
  const QString from = dir.filePath(QStringLiteral("from"));
  const QString to = dir.filePath(QStringLiteral("to"));
  for (const QString& path : {from, to}) QFile(path).open(QIODevice::WriteOnly);
  const QByteArray fromName = QFile::encodeName(from);
  if (::setxattr(fromName.constData(), "user.norvel.tag", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "this file system has no user attributes";
  }
  const QByteArray acl = accessControlList();
  const bool acls = ::setxattr(fromName.constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) == 0;
  // Only a privileged process may set trusted attributes; none are copied.
  const bool trusted = ::setxattr(fromName.constData(), "trusted.norvel", "secret", 6, 0) == 0;

  int error = 0;
  const UniqueFd source = openFile(from, O_RDONLY, 0, error);
  const UniqueFd target = openFile(to, O_RDWR, 0, error);
  ASSERT_EQ(copyExtendedAttributes(source.get(), target.get()), 0);
  EXPECT_EQ(attribute(to, "user.norvel.tag"), "kept");
  if (acls) {
    EXPECT_EQ(attribute(to, "system.posix_acl_access"), acl);
  }
  if (trusted) {
    EXPECT_EQ(attribute(to, "trusted.norvel"), "<none>");
  }

  // A file without attributes has nothing to copy.
  const QString plain = dir.filePath(QStringLiteral("plain"));
  QFile(plain).open(QIODevice::WriteOnly);
  const UniqueFd bare = openFile(plain, O_RDONLY, 0, error);
  EXPECT_EQ(copyExtendedAttributes(bare.get(), target.get()), 0);
  EXPECT_EQ(copyExtendedAttributes(-1, target.get()), EBADF);
}
