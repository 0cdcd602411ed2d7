// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outline of the shown document as the side column lists it: its
// headings, the one the reader is in, and the document they belong to.
//
// A main-thread object; every field is observed, and writing a value equal
// to the current one tells no one.
#include <QList>
#include <QString>
#include <optional>

#include "MarkdownEngine/commands/MarkdownOutline.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class OutlineModel : public platform::ObservableObject {
 public:
  OutlineModel() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  const QList<MarkdownOutlineItem>& items() const { return items_.get(); }
  void setItems(QList<MarkdownOutlineItem> items) { items_.setIfChanged(std::move(items)); }
  // The `id` of the heading the reader is in.
  const std::optional<int>& current() const { return current_.get(); }
  void setCurrent(std::optional<int> current) { current_.setIfChanged(current); }
  const std::optional<QString>& documentID() const { return documentID_.get(); }
  void setDocumentID(std::optional<QString> id) { documentID_.setIfChanged(std::move(id)); }

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<MarkdownOutlineItem>> items_{registrar_, QStringLiteral("items")};
  platform::Observed<std::optional<int>> current_{registrar_, QStringLiteral("current")};
  platform::Observed<std::optional<QString>> documentID_{registrar_, QStringLiteral("documentID")};
};

}  // namespace nv
