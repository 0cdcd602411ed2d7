// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/DefaultsBinding.h"

namespace nv::platform {

DefaultsBindingBase::DefaultsBindingBase(UserDefaults& suite, QString key) : suite_(&suite), key_(std::move(key)) {
  // Only once the derived binding is whole can a change reach reread().
  connect(&suite, &UserDefaults::changed, this, [this](const QString& changedKey) {
    if (changedKey == key_ && reread()) emit valueChanged();
  });
}

}  // namespace nv::platform
