#include "MarkdownEngine/configuration/MarkdownListHandler.h"

namespace nv::MarkdownListHandler {

qsizetype indentLevel(QStringView leadingWhiteSpace) {
  qsizetype tabs = 0, spaces = 0;
  for (QChar c : leadingWhiteSpace) {
    if (c == u'\t')
      ++tabs;
    else if (c == u' ')
      ++spaces;
  }
  return tabs + spaces / 2;
}

}  // namespace nv::MarkdownListHandler
