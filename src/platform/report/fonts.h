#pragma once

#include "platform/report/layout.h"

#include <QFont>
#include <QString>

namespace vellidor::report {

// The build writes these from the installed Noto CJK faces into fonts/ beside the program, without
// the radicals that share an ideograph's glyph: a PDF names each glyph by the lowest character
// mapped to it, so with the installed faces a saved report reads back as radicals (⽩ for 白).
inline constexpr const char* kSerifFamily = "Vellidor Serif";
inline constexpr const char* kSansFamily = "Vellidor Sans";
// The installed faces they are made from, drawn with when the program's fonts are missing.
inline constexpr const char* kInstalledSerifFamily = "Noto Serif CJK SC";
inline constexpr const char* kInstalledSansFamily = "Noto Sans CJK SC";

// Adds the fonts in fonts/ beside the program to the application's fonts, once; says whether both
// families are there. The drawing functions below call it themselves.
bool load_report_fonts();

// The installed family a layout's face is drawn with: the Ming, Song, Fangsong and Kai faces of
// the layouts map to the serif CJK family, the Hei faces and Latin sans faces to the sans one;
// any other face is used when installed, else the serif family.
QString installed_family(const QString& face);

// The font to draw with in twips coordinates (its pixel size is the size in twips).
QFont drawing_font(const Font& f);

}  // namespace vellidor::report
