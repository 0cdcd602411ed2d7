#pragma once
// What the native text view asks of the coordinator that drives it. The
// view reaches its coordinator only through this interface (the coordinator
// sits above the view); a delegate that is not one gets none of these calls.
#include <QList>
#include <optional>

#include "MarkdownEngine/view/TableWidthRestyler.h"
#include "Platform/text/Range.h"

class QObject;

namespace nv {

class NativeTextViewCoordinating : public TableWidthRestyler {
 public:
  // An input method changed the text: the parse generation moves on and the
  // next text change counts code fences across the whole text.
  virtual void noteCompositionChange() = 0;
  // Restyles the paragraphs of `dirtyRanges`; styled spans meeting `editedRange` are included.
  virtual void restyleDocument(const QList<platform::Range>& dirtyRanges,
                               std::optional<platform::Range> editedRange) = 0;
  // The view's "applyMarkdownFormat" action (the view is editable): runs
  // the command when `sender` is a format request, else nothing.
  virtual void applyMarkdownFormat(QObject* sender) = 0;
};

}  // namespace nv
