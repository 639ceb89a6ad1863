#pragma once

#include "platform/report/layout.h"

#include <QFont>
#include <QString>

namespace vellidor::report {

inline constexpr const char* kSerifFamily = "Noto Serif CJK SC";
inline constexpr const char* kSansFamily = "Noto Sans CJK SC";

// The installed family a layout's face is drawn with: the Ming, Song, Fangsong and Kai faces of
// the layouts map to the serif CJK family, the Hei faces and Latin sans faces to the sans one;
// any other face is used when installed, else the serif family.
QString installed_family(const QString& face);

// The font to draw with in twips coordinates (its pixel size is the size in twips).
QFont drawing_font(const Font& f);

}  // namespace vellidor::report
