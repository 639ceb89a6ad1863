#pragma once

// Reads a report's PDF back as text, page by page, with pdftotext -layout (poppler-utils): what a
// person would read on each printed page.
//
// The PDF writer names each embedded glyph by the lowest code point the font maps to it, and the
// CJK fonts draw many common ideographs with the same glyph as a radical (页 as ⻚, 日 as ⽇), so
// the extracted text carries radicals where the report printed ideographs. The helper turns
// them back by looking the radicals' glyphs up in the same fonts.

#include "platform/report/designer.h"
#include "platform/report/fonts.h"
#include "platform/report/preview.h"

#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace vellidor::test {

inline const QHash<char32_t, char32_t>& radical_map() {
    static const QHash<char32_t, char32_t> map = [] {
        QHash<char32_t, char32_t> m;
        for (const char* family : {report::kSerifFamily, report::kSansFamily}) {
            for (bool bold : {false, true}) {
                QFont f(QString::fromLatin1(family));
                f.setBold(bold);
                f.setPixelSize(100);
                const QRawFont raw = QRawFont::fromFont(f);
                if (!raw.isValid()) continue;
                QHash<quint32, char32_t> ideograph_of_glyph;
                for (char32_t u = 0x3400; u <= 0x9FFF; ++u) {
                    const quint32 g = raw.glyphIndexesForString(QString::fromUcs4(&u, 1)).value(0);
                    if (g != 0 && !ideograph_of_glyph.contains(g)) ideograph_of_glyph.insert(g, u);
                }
                for (char32_t r = 0x2E80; r < 0x3000; ++r) {
                    const quint32 g = raw.glyphIndexesForString(QString::fromUcs4(&r, 1)).value(0);
                    if (g != 0 && ideograph_of_glyph.contains(g) && !m.contains(r)) m.insert(r, ideograph_of_glyph.value(g));
                }
            }
        }
        return m;
    }();
    return map;
}

inline QString normalise_cjk(const QString& text) {
    const QList<uint> ucs = text.toUcs4();
    QString out;
    out.reserve(text.size());
    for (uint c : ucs) {
        const char32_t mapped = radical_map().value(c, c);
        out += QString::fromUcs4(&mapped, 1);
    }
    return out;
}

// Each page's text, laid out as on the page; empty when pdftotext is missing or fails.
inline QStringList pdf_pages(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QStringList pages = normalise_cjk(QString::fromUtf8(p.readAllStandardOutput())).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The pages of a laid-out print (one a test took from report::seam::shown(), say) as text.
inline QStringList document_pages(const report::Document& doc) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    if (!report::write_pdf(doc, path)) return {};
    return pdf_pages(path);
}

// Runs a designer over its source as a showing would and reads its pages back as text.
inline QStringList designer_pages(report::Designer& designer) { return document_pages(designer.run()); }

// The page's non-blank lines with runs of blanks squeezed to one.
inline QStringList squeezed_lines(const QString& page) {
    QStringList out;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        const QString s = line.simplified();
        if (!s.isEmpty()) out << s;
    }
    return out;
}

}  // namespace vellidor::test
