#pragma once

#include <QString>

namespace vellidor {

// Drops the blanks (U+0020) at both ends and nothing else: a tab or an ideographic space is
// part of the text, as the stored codes and bounds have always treated it.
QString trim_blanks(const QString& text);

}  // namespace vellidor
