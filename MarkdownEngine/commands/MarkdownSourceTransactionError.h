// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a source transaction could not be captured, validated or applied.
// Hosts word their own messages.
namespace nv {

enum class MarkdownSourceTransactionError {
  unavailable,         // no usable editor
  expired,             // the editor changed since the capture
  consumed,            // already applied or cancelled
  invalidRange,        // outside the text, or splitting a surrogate or CR LF pair
  overlappingEdits,    // two edits share a start or overlap
  unsupportedMapping,  // the shown text cannot be related to the stored source
  undoUnavailable,     // no undo registration possible now
  editRejected,        // the text view refused the change
};

}  // namespace nv
