// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A change to the font in effect at a directive's content: family, size,
// added traits and a custom step, applied in that order.
#include <QFlags>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace nv {

struct DirectiveFontTransform {
  // Traits to add; the values are those of the desktop's font trait mask.
  enum class Trait : quint32 {
    italic = 0x00000001,
    bold = 0x00000002,
    unbold = 0x00000004,
    unitalic = 0x01000000,
  };
  Q_DECLARE_FLAGS(Traits, Trait)

  class Size {
   public:
    enum class Tag { absolute, scale };
    // A point size.
    static Size absolute(double points) { return Size(Tag::absolute, points); }
    // A factor of the current point size.
    static Size scale(double factor) { return Size(Tag::scale, factor); }
    Tag tag() const { return tag_; }
    double value() const { return value_; }
    friend bool operator==(const Size&, const Size&) = default;

   private:
    Size(Tag tag, double value) : tag_(tag), value_(value) {}
    Tag tag_;
    double value_;
  };

  std::optional<Size> size;
  std::optional<Traits> traits;
  // The family to switch to; kept out when no installed family has the name.
  std::optional<QString> familyName;
  // Applied last; empty for none.
  std::function<QFont(const QFont&)> custom;

  DirectiveFontTransform() = default;
  DirectiveFontTransform(std::optional<Size> size, std::optional<Traits> traits, std::optional<QString> familyName,
                         std::function<QFont(const QFont&)> custom)
      : size(size), traits(traits), familyName(std::move(familyName)), custom(std::move(custom)) {}

  // The transform that changes nothing.
  static DirectiveFontTransform inherit() { return {}; }

  QFont apply(const QFont& font) const;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DirectiveFontTransform::Traits)

}  // namespace nv
