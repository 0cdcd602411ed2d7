// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/EditorFocusKeys.h"

namespace nv {

// Each accessor owns one function-local static key, made at its first call and alive until the
// program ends, so its callers all get a reference to the same object. The string passed to each
// key differs from those of the other three.
const platform::FocusedValueKey<FindModel*>& findModelKey() {
  static const platform::FocusedValueKey<FindModel*> key(QStringLiteral("findModel"));
  return key;
}

const platform::FocusedValueKey<EditorPresentation*>& editorPresentationKey() {
  static const platform::FocusedValueKey<EditorPresentation*> key(QStringLiteral("editorPresentation"));
  return key;
}

// The document actions are a plain struct: published by address.
const platform::FocusedValueKey<DocumentActions*>& documentActionsKey() {
  static const platform::FocusedValueKey<DocumentActions*> key(QStringLiteral("documentActions"));
  return key;
}

const platform::FocusedValueKey<FormatStateModel*>& formatStateKey() {
  static const platform::FocusedValueKey<FormatStateModel*> key(QStringLiteral("formatState"));
  return key;
}

}  // namespace nv
