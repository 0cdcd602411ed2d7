// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Enumerations of the plugin documents that are written as fixed strings.
// Each one specialises RawValues with its cases in declaration order:
//
//   template <> struct RawValues<Placement> {
//     static constexpr std::pair<Placement, QLatin1StringView> cases[] = {...};
//   };
#include <QLatin1StringView>
#include <QStringView>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

#include "Editor/plugins/JSONDecoder.h"

namespace nv {

template <typename E>
struct RawValues;

template <typename E>
QLatin1StringView rawValue(E value) {
  for (const auto& [item, raw] : RawValues<E>::cases) {
    if (item == value) return raw;
  }
  return {};
}

// The case whose raw value is exactly `raw`, or nothing.
template <typename E>
std::optional<E> fromRawValue(QStringView raw) {
  for (const auto& [item, name] : RawValues<E>::cases) {
    if (name == raw) return item;
  }
  return std::nullopt;
}

template <typename E>
constexpr auto allCases() {
  std::array<E, std::size(RawValues<E>::cases)> result{};
  for (size_t i = 0; i < result.size(); ++i) result[i] = RawValues<E>::cases[i].first;
  return result;
}

// The case named by the string at `decoder`; the shape error for any other
// value.
template <typename E>
E decodeRawValue(const JSONDecoder& decoder) {
  const std::optional<E> value = fromRawValue<E>(decoder.string());
  if (!value) decoder.throwShapeError();
  return *value;
}

}  // namespace nv
