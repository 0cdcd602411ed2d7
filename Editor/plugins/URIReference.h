// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A URI reference (RFC 3986) taken apart exactly: the split of Appendix B,
// then every component checked against its grammar. Nothing is repaired or
// normalised; the components keep their percent-escapes.
#include <QString>
#include <QStringView>
#include <optional>

namespace nv {

struct URIReference {
  std::optional<QString> scheme;
  std::optional<QString> host;  // present with an authority ("//"), maybe empty
  QString path;
  std::optional<QString> query;
  std::optional<QString> fragment;

  // None when any component breaks its grammar (a "%" without two
  // hexadecimal digits, a character outside the component's set, a scheme
  // that does not begin with a letter, a first relative segment with ":").
  static std::optional<URIReference> parse(QStringView text);
};

}  // namespace nv
