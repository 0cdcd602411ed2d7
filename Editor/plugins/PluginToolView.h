// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small view an API 4 run may answer with: a title, an optional placement
// and 1 to 16 sections of text, tables and action buttons. Every view is
// built through make() or read from JSON, both ending in validate(), whose
// every broken rule throws "invalid-view", "Invalid plugin tool view." at "".
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/RawValues.h"

namespace nv {

class PluginToolView {
 public:
  enum class Placement { window, sidebar };

  struct Text {
    QString text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Table {
    QStringList columns;
    std::vector<QStringList> rows;
    friend bool operator==(const Table&, const Table&) = default;
  };
  struct Action {
    QString id;
    QString label;
    friend bool operator==(const Action&, const Action&) = default;
  };
  // JSON "kind" "text", "table" or "action".
  using Section = std::variant<Text, Table, Action>;

  static PluginToolView make(QString title, std::optional<Placement> placement, std::vector<Section> sections);

  const QString& title() const { return title_; }
  const std::optional<Placement>& placement() const { return placement_; }
  const std::vector<Section>& sections() const { return sections_; }

  // The title one line of 120 bytes, 1 to 16 sections: texts of 16384 bytes
  // with line breaks; tables of 1 to 8 one-line headers (120 bytes) and at
  // most 64 rows of exactly as many one-line cells (512 bytes, blank
  // allowed); actions with ids ^[a-z][a-z0-9-]{0,31}\z unique in the view and
  // one-line labels of 120 bytes.
  void validate() const;

  JSONValue toJSON() const;
  static PluginToolView decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginToolView&, const PluginToolView&) = default;

 private:
  PluginToolView() = default;
  QString title_;
  std::optional<Placement> placement_;
  std::vector<Section> sections_;
};

template <>
struct RawValues<PluginToolView::Placement> {
  static constexpr std::pair<PluginToolView::Placement, QLatin1StringView> cases[] = {
      {PluginToolView::Placement::window, QLatin1StringView("window")},
      {PluginToolView::Placement::sidebar, QLatin1StringView("sidebar")},
  };
};

}  // namespace nv
