#pragma once

// Reads a report's PDF back as text, page by page, with pdftotext -layout (poppler-utils): what a
// person would read on each printed page.

#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "waits.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace vellidor::test {

// Each page's text, laid out as on the page; empty when pdftotext is missing or fails.
inline QStringList pdf_pages(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(kWait) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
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
