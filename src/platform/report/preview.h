#pragma once

#include "platform/report/document.h"

#include <QList>
#include <QString>

class QWidget;

namespace vellidor::report {

// Shows a laid-out print in a modal print preview titled with its caption, from which the user
// turns pages, zooms and prints any number of times (the print dialog chooses the printer);
// returns when the user closes it. While the dialogs test seam is active the preview is not
// shown: the showing is recorded for the test instead.
void preview_document(const Document& doc, const QString& designer, QWidget* parent = nullptr);

// Writes a laid-out print to a PDF file, page for page as the preview paints it. False when the
// file cannot be written.
bool write_pdf(const Document& doc, const QString& path);

namespace seam {

struct Showing {
    QString designer;
    QString caption;
    Document document;
};

// The previews that were asked for while the dialogs test seam was active, oldest first.
const QList<Showing>& shown();
void clear();

}  // namespace seam

}  // namespace vellidor::report
