// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys under which the active editor pane publishes its models to the
// menus of its window.
#include "Platform/window/FocusedValues.h"

namespace nv {

class EditorPresentation;
class FindModel;
class FormatStateModel;
struct DocumentActions;

const platform::FocusedValueKey<FindModel*>& findModelKey();
const platform::FocusedValueKey<EditorPresentation*>& editorPresentationKey();
const platform::FocusedValueKey<DocumentActions*>& documentActionsKey();
const platform::FocusedValueKey<FormatStateModel*>& formatStateKey();

}  // namespace nv
