// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RTF written as it goes: paragraphs with their spacing and indents, list
// items with their markers, runs of text (bold, italic, underlined,
// struck-out, monospaced, heading sizes), links as hyperlink fields, and PNG
// or JPEG pictures. Characters outside ASCII are written as Unicode escapes
// whose fallback is a hex-escaped "?", which readers skip as one character;
// control characters arrive as their visible stand-ins, never dropped.
// Every numeric parameter stays within RTF's 16-bit range.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace nv::platform {

struct RTFCharacterStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool monospace = false;
  int headingLevel = 0;  // 1 to 6 for a heading: bold and larger
};

// Lengths in twips.
struct RTFParagraphStyle {
  int leftIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  // A list item's marker, hanging left of the indent, then a tab.
  QString listMarker;
};

class RTFWriter {
 public:
  RTFWriter();

  void beginParagraph(const RTFParagraphStyle& style);
  void endParagraph();
  void text(QStringView text, const RTFCharacterStyle& style);
  void lineBreak();
  void tab();
  void beginLink(const QString& target);
  void endLink();
  // Bytes of any image format Qt reads; false when they hold no image.
  bool picture(const QByteArray& bytes);

  // The document, closed; the writer is spent.
  QByteArray finish();

  // The largest value a numeric parameter may take.
  static constexpr int kLargestParameter = 32767;
  // How far a list item's marker hangs left of its text.
  static constexpr int kListMarkerWidth = 360;

 private:
  void escaped(QStringView text);

  QByteArray out_;
};

}  // namespace nv::platform
