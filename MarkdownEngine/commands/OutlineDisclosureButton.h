// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chevron of an outline row whose heading has subheadings: pointing
// right when the branch is collapsed, down when expanded. A release inside
// it toggles the branch; the press stays with the button, so the list never
// sees the click. Accessible as a button named after what it does.
#include <QAbstractButton>
#include <functional>
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv {

class OutlineDisclosureButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit OutlineDisclosureButton(QWidget* parent = nullptr);

  std::optional<bool> isCollapsed() const { return collapsed_; }
  // Sets the tool tip and accessible name ("Expand Subheadings" or
  // "Collapse Subheadings") and redraws, when the state changes.
  void setCollapsed(bool collapsed);
  const platform::Color& tint() const { return tint_; }
  void setTint(const platform::Color& tint);
  // Run by a click or an accessibility press; none does nothing.
  std::function<void()> action;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<bool> collapsed_;
  platform::Color tint_;
};

}  // namespace nv
