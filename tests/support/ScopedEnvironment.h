// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Environment variables set for the length of a test: `restore()` (or the
// destructor) puts back what each held before, unset ones unset.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace nv::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() { restore(); }

  void set(const char* variable, const QByteArray& value) {
    saved_.append({variable, qEnvironmentVariableIsSet(variable), qgetenv(variable)});
    qputenv(variable, value);
  }

  void restore() {
    for (auto s = saved_.crbegin(); s != saved_.crend(); ++s) {
      if (s->wasSet) {
        qputenv(s->variable, s->value);
      } else {
        qunsetenv(s->variable);
      }
    }
    saved_.clear();
  }

 private:
  struct Saved {
    const char* variable;
    bool wasSet;
    QByteArray value;
  };
  QList<Saved> saved_;
};

}  // namespace nv::testing
