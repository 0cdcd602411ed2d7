// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a confined process must leave as it was: a folder holding one
// sentinel file (its bytes, times and inode stay, the folder gains and loses
// nothing) and a loopback TCP listener that no connection reaches.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace nv::testing {

// The constructor writes the sentinel and records its stat as the baseline; expectUntouched takes
// a second stat and compares. Check isReady first, because without a baseline the comparison has
// no meaning. The folder is deleted with this object.
class SentinelFolder {
 public:
  SentinelFolder() {
    sentinel_ = folder_.filePath(QStringLiteral("sentinel")).toStdString();
    QFile file(QString::fromStdString(sentinel_));
    if (folder_.isValid() && file.open(QIODevice::WriteOnly)) file.write("sentinel bytes");
    // Closing flushes Qt's buffer, so the size and times read next are the final ones.
    file.close();
    ready_ = ::stat(sentinel_.c_str(), &before_) == 0;
  }
  bool isReady() const { return ready_; }
  const std::string& sentinel() const { return sentinel_; }
  std::string folder() const { return folder_.path().toStdString(); }

  void expectUntouched() const {
    struct stat after {};
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(::stat(sentinel_.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before_.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before_.st_mtim.tv_sec);
    // Nanoseconds reveal a rewrite within the same second.
    EXPECT_EQ(after.st_mtim.tv_nsec, before_.st_mtim.tv_nsec);
    // A new file moved over the old name has another inode even if its size matches.
    EXPECT_EQ(after.st_ino, before_.st_ino);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("sentinel")});
  }

 private:
  QTemporaryDir folder_;
  std::string sentinel_;
  struct stat before_ {};
  bool ready_ = false;
};

class LoopbackListener {
 public:
  LoopbackListener() {
    // Non-blocking, so that accept in sawConnection returns at once when nobody has connected.
    descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address has port 0, so the system picks a free one and getsockname reads it back. If a
    // step fails, port() stays 0.
    if (::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(descriptor_, 4) == 0 &&
        ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() { ::close(descriptor_); }
  // A copy would close the same descriptor twice.
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  // Takes one waiting connection off the queue and closes it, so each is reported once.
  bool sawConnection() const {
    const int accepted = ::accept(descriptor_, nullptr, nullptr);
    if (accepted >= 0) ::close(accepted);
    return accepted >= 0;
  }

 private:
  int descriptor_ = -1;
  int port_ = 0;
};

}  // namespace nv::testing
