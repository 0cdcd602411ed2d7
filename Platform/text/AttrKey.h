// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text attribute keys: interned names, compared as small integers. The
// platform's own keys are constants; every other key is interned on first
// use with AttrKey::named and declared once, next to the code that owns it.
#include <QString>
#include <QStringView>
#include <functional>

namespace nv::platform {

class AttrKey {
 public:
  constexpr AttrKey() = default;
  // The key with this raw name, created on first use (thread-safe).
  static AttrKey named(QStringView name);

  constexpr int id() const { return id_; }
  constexpr bool isValid() const { return id_ >= 0; }
  QString name() const;

  friend constexpr bool operator==(AttrKey, AttrKey) = default;
  friend constexpr auto operator<=>(AttrKey a, AttrKey b) { return a.id_ <=> b.id_; }

  // Keys of the text system itself.
  static const AttrKey font;                // QFont
  static const AttrKey foregroundColor;     // Color
  static const AttrKey backgroundColor;     // Color
  static const AttrKey paragraphStyle;      // ParagraphStyle
  static const AttrKey kern;                // double, points after each character
  static const AttrKey zeroAdvance;         // bool: the run takes no room and draws nothing
  static const AttrKey link;                // QUrl or QString
  static const AttrKey underlineStyle;      // int
  static const AttrKey underlineColor;      // Color
  static const AttrKey strikethroughStyle;  // int
  static const AttrKey strikethroughColor;  // Color
  static const AttrKey attachment;          // TextAttachmentRef
  static const AttrKey spellingState;       // int
  static const AttrKey cursor;              // int (Qt::CursorShape)
  static const AttrKey toolTip;             // QString
  static constexpr int builtinCount = 15;

 private:
  explicit constexpr AttrKey(int id) : id_(id) {}
  int id_ = -1;
};

inline constexpr AttrKey AttrKey::font{0};
inline constexpr AttrKey AttrKey::foregroundColor{1};
inline constexpr AttrKey AttrKey::backgroundColor{2};
inline constexpr AttrKey AttrKey::paragraphStyle{3};
inline constexpr AttrKey AttrKey::kern{4};
inline constexpr AttrKey AttrKey::zeroAdvance{5};
inline constexpr AttrKey AttrKey::link{6};
inline constexpr AttrKey AttrKey::underlineStyle{7};
inline constexpr AttrKey AttrKey::underlineColor{8};
inline constexpr AttrKey AttrKey::strikethroughStyle{9};
inline constexpr AttrKey AttrKey::strikethroughColor{10};
inline constexpr AttrKey AttrKey::attachment{11};
inline constexpr AttrKey AttrKey::spellingState{12};
inline constexpr AttrKey AttrKey::cursor{13};
inline constexpr AttrKey AttrKey::toolTip{14};

}  // namespace nv::platform

template <>
struct std::hash<nv::platform::AttrKey> {
  size_t operator()(nv::platform::AttrKey key) const noexcept { return std::hash<int>()(key.id()); }
};
