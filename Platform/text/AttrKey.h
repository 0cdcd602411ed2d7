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
  static const AttrKey Font;                // QFont
  static const AttrKey ForegroundColor;     // Color
  static const AttrKey BackgroundColor;     // Color
  static const AttrKey ParagraphStyle;      // ParagraphStyle
  static const AttrKey Kern;                // double, points after each character
  static const AttrKey ZeroAdvance;         // bool: the run takes no room and draws nothing
  static const AttrKey Link;                // QUrl or QString
  static const AttrKey UnderlineStyle;      // int
  static const AttrKey UnderlineColor;      // Color
  static const AttrKey StrikethroughStyle;  // int
  static const AttrKey StrikethroughColor;  // Color
  static const AttrKey Attachment;          // TextAttachmentRef
  static const AttrKey SpellingState;       // int
  static const AttrKey Cursor;              // int (Qt::CursorShape)
  static const AttrKey ToolTip;             // QString
  static constexpr int builtinCount = 15;

 private:
  explicit constexpr AttrKey(int id) : id_(id) {}
  int id_ = -1;
};

inline constexpr AttrKey AttrKey::Font{0};
inline constexpr AttrKey AttrKey::ForegroundColor{1};
inline constexpr AttrKey AttrKey::BackgroundColor{2};
inline constexpr AttrKey AttrKey::ParagraphStyle{3};
inline constexpr AttrKey AttrKey::Kern{4};
inline constexpr AttrKey AttrKey::ZeroAdvance{5};
inline constexpr AttrKey AttrKey::Link{6};
inline constexpr AttrKey AttrKey::UnderlineStyle{7};
inline constexpr AttrKey AttrKey::UnderlineColor{8};
inline constexpr AttrKey AttrKey::StrikethroughStyle{9};
inline constexpr AttrKey AttrKey::StrikethroughColor{10};
inline constexpr AttrKey AttrKey::Attachment{11};
inline constexpr AttrKey AttrKey::SpellingState{12};
inline constexpr AttrKey AttrKey::Cursor{13};
inline constexpr AttrKey AttrKey::ToolTip{14};

}  // namespace nv::platform

template <>
struct std::hash<nv::platform::AttrKey> {
  size_t operator()(nv::platform::AttrKey key) const noexcept { return std::hash<int>()(key.id()); }
};
