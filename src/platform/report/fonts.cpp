#include "platform/report/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QtMath>

namespace vellidor::report {

namespace {

enum class Family { Serif, Sans };

const QHash<QString, Family>& known_faces() {
    static const QHash<QString, Family> faces = [] {
        QHash<QString, Family> h;
        for (const char* f : {"宋体", "新宋体", "simsun", "nsimsun", "細明體", "细明体", "新細明體", "新细明体",
                              "pmingliu", "mingliu", "明細體", "华文中宋", "stzhongsong", "华文宋体", "stsong",
                              "仿宋", "仿宋_gb2312", "fangsong", "fangsong_gb2312", "华文仿宋", "stfangsong",
                              "楷体", "楷体_gb2312", "kaiti", "kaiti_gb2312", "华文楷体", "stkaiti", "標楷體",
                              "标楷体", "dfkai-sb", "隶书", "lisu", "华文隶书", "stliti", "times new roman",
                              "courier new", "courier"})
            h.insert(QString::fromUtf8(f), Family::Serif);
        for (const char* f : {"黑体", "simhei", "微软雅黑", "microsoft yahei", "华文细黑", "stxihei", "华文黑体",
                              "stheiti", "幼圆", "youyuan", "微軟正黑體", "microsoft jhenghei", "arial", "tahoma",
                              "verdana", "ms sans serif", "ms shell dlg"})
            h.insert(QString::fromUtf8(f), Family::Sans);
        return h;
    }();
    return faces;
}

QString family_name(Family f) {
    return QString::fromLatin1(f == Family::Sans ? kSansFamily : kSerifFamily);
}

}  // namespace

bool load_report_fonts() {
    static const bool loaded = [] {
        const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        for (const QString& file : dir.entryList({QStringLiteral("vellidor-*.otf")}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(file));
        return QFontDatabase::hasFamily(QString::fromLatin1(kSerifFamily)) &&
               QFontDatabase::hasFamily(QString::fromLatin1(kSansFamily));
    }();
    return loaded;
}

QString installed_family(const QString& face) {
    load_report_fonts();
    const QString key = face.trimmed().toLower();
    const auto it = known_faces().constFind(key);
    if (it != known_faces().constEnd()) return family_name(*it);
    if (!key.isEmpty() && QFontDatabase::hasFamily(face.trimmed())) return face.trimmed();
    return family_name(Family::Serif);
}

QFont drawing_font(const Font& f) {
    QFont font;
    // The serif family stays behind the chosen one, so no Chinese character falls to a font
    // without it; the installed faces stand in where the program's own are missing.
    font.setFamilies({installed_family(f.face), family_name(Family::Serif), QString::fromLatin1(kInstalledSerifFamily),
                      QString::fromLatin1(kInstalledSansFamily)});
    font.setPixelSize(qMax(1, qRound(f.points * 20.0)));
    font.setBold(f.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    // Unshaped text keeps the fonts' plain glyphs: shaped Latin runs in the CJK fonts pick
    // alternate digits and ligatures that a PDF cannot map back to characters, so they would be
    // lost when the text is searched or copied.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

}  // namespace vellidor::report
