// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Access to a folder the user chose, held for the length of a scope. Linux
// grants it through ordinary permissions, so starting never fails and
// stopping does nothing; the bracket marks where access would be needed.
#include <QString>

namespace nv {

class SecurityScopedAccess {
 public:
  explicit SecurityScopedAccess(const QString& folder) : started_(!folder.isEmpty()) {}
  ~SecurityScopedAccess() = default;
  SecurityScopedAccess(const SecurityScopedAccess&) = delete;
  SecurityScopedAccess& operator=(const SecurityScopedAccess&) = delete;

  bool started() const { return started_; }

 private:
  bool started_;
};

}  // namespace nv
