// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editable text of a view: an AttributedString that records every change
// and announces it once per editing batch.
//
// Each writer records an edit (mask, range in final coordinates, change in
// length). Outside a batch the edit is processed at once; inside nested
// beginEditing/endEditing pairs the edits accumulate (union of the ranges,
// sum of the length changes, union of the masks) and are processed once at
// the outermost endEditing. Processing calls, in this order: the attached
// clients (layout managers, the view's selection mapping) in attachment
// order, the didProcessEditing signal, then the notification centre's
// "TextStorageDidProcessEditing" with the storage as object (only for a
// storage of the main thread: a worker's private storage would reach the
// main thread's observers after it is gone). editedRange(),
// changeInLength() and editedMask() describe the edit while it is processed.
// Edits made while processing are processed right after, as their own edit.
// A storage is used only on the thread that created it.
#include <QObject>
#include <QStringView>
#include <vector>

#include "Platform/text/AttributedString.h"

namespace nv::platform {

class TextStorage;

// Told of every processed edit before anyone else.
class StorageClient {
 public:
  virtual ~StorageClient() = default;
  virtual void processEditing(TextStorage& /*storage*/) {}
};

class TextStorage : public QObject, private AttributedString {
  Q_OBJECT

 public:
  using EditMask = unsigned;
  static constexpr EditMask EditedAttributes = 1;
  static constexpr EditMask EditedCharacters = 2;
  static constexpr QStringView DidProcessEditingNotification = u"TextStorageDidProcessEditing";

  explicit TextStorage(QObject* parent = nullptr);
  explicit TextStorage(const AttributedString& text, QObject* parent = nullptr);
  ~TextStorage() override;

  // Reading, as on any attributed string.
  using AttributedString::attribute;
  using AttributedString::attributesAt;
  using AttributedString::attributeValue;
  using AttributedString::enumerateAttribute;
  using AttributedString::enumerateAttributes;
  using AttributedString::EnumerationOption;
  using AttributedString::EnumerationOptions;
  using AttributedString::length;
  using AttributedString::runs;
  using AttributedString::string;
  using AttributedString::substring;
  // A snapshot of the whole text (shares the storage until either changes).
  const AttributedString& attributedString() const { return *this; }

  // Writing: each records its edit.
  void setAttributes(const AttributeDict& attributes, Range range);
  void addAttribute(AttrKey key, const QVariant& value, Range range);
  void addAttributes(const AttributeDict& attributes, Range range);
  void removeAttribute(AttrKey key, Range range);
  void replaceCharacters(Range range, const QString& text);
  void replaceCharacters(Range range, const AttributedString& text);
  void setAttributedString(const AttributedString& text);

  void beginEditing();
  void endEditing();
  int editingLevel() const { return editingLevel_; }

  // Announces a change over `range` (final coordinates) whose length changed
  // by `delta`; anyone who wants the layout over a range dropped without
  // changing anything calls it.
  void edited(EditMask mask, Range range, qsizetype delta);

  // The edit being processed; NotFound, 0 and 0 outside processing.
  Range editedRange() const { return current_.range; }
  qsizetype changeInLength() const { return current_.delta; }
  EditMask editedMask() const { return current_.mask; }
  // Whether the edit being processed only wrote attributes through the
  // writers above (no characters, no announcement of edited): a paragraph
  // whose text and attributes came out as they were may keep its layout.
  bool isAttributeWriteOnly() const { return current_.attributeWriteOnly; }
  // The ranges of an edit that changed attributes alone, in order and apart
  // (two far places restyled in one batch; past a few, the nearest ones
  // joined); empty when characters changed, and editedRange() stands for them.
  std::vector<Range> editedAttributeRanges() const;
  bool isProcessingEditing() const { return processing_; }

  // Clients are called in the order they were added; a client is added once.
  void addClient(StorageClient* client);
  void removeClient(StorageClient* client);

 signals:
  void didProcessEditing(nv::platform::TextStorage* storage);

 private:
  struct Edit {
    Range range = Range::notFound();
    qsizetype delta = 0;
    EditMask mask = 0;
    bool attributeWriteOnly = false;
    // Attribute edits' own ranges while every edit was one (a few at most).
    std::vector<Range> attributeParts;
    bool isPending() const { return mask != 0; }
  };
  bool validRange(Range range, const char* operation) const;
  void record(EditMask mask, Range range, qsizetype delta, bool attributeWrite);
  void processEditing();

  int editingLevel_ = 0;
  bool processing_ = false;
  Edit pending_;
  Edit current_;
  std::vector<StorageClient*> clients_;
};

}  // namespace nv::platform
