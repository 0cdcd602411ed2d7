// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text an empty editor shows: drawn wrapped from the top-left of its
// bounds. Hosted over the text view and click-through, so clicks reach the text.
#include <QWidget>
#include <optional>

#include "Platform/text/AttributedString.h"

namespace nv {

namespace platform {
class HostedView;
}

class PlaceholderLabelView : public QWidget {
  Q_OBJECT

 public:
  explicit PlaceholderLabelView(QWidget* parent = nullptr);

  std::optional<platform::AttributedString> attributedText;
  // The logical view that places this widget; set by the text view that hosts it.
  platform::HostedView* hostedView = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace nv
