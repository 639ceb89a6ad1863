#pragma once

#include "platform/report/document.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace vellidor::report {

// Shows a laid-out print in a modal print preview titled with its caption, from which the user
// turns pages, zooms and prints any number of times (the print dialog chooses the printer);
// returns when the user closes it. A print to a file that is the database's, its log, the log's
// index or its journal, or another name of one (a hard link, a symbolic link), as of any database
// this process has open, is refused in plain words before anything is written, and the preview
// stays. While the dialogs test seam is active the preview is not shown: the showing is recorded
// for the test instead (and shown too while show_previews is on).
void preview_document(const Document& doc, const QString& designer, QWidget* parent = nullptr);

// The file a PDF of the print is proposed as, in proposed_pdf_folder(): the caption, the
// subject and the day of printing ("生化系列检验报告单_20240105-0012_20240105.pdf"), or, for a
// print without a subject, the caption and the time of printing to the second. Characters a file
// name cannot hold become "-".
QString proposed_pdf_path(const Document& doc, const QDateTime& printed);

// The folder a PDF is proposed in: the user's documents folder where it exists and can be written,
// else the home folder, else the temporary folder.
QString proposed_pdf_folder();

// The preview window preview_document shows: over the main window at its size (the screen's
// available area when there is no main window), at the page's width, its printer proposing
// proposed_pdf_path for 打印 to a file while a real printer, where there is one, stays the choice.
std::unique_ptr<QPrintPreviewDialog> make_preview_dialog(const Document& doc, QPrinter& printer,
                                                         QWidget* parent = nullptr);

// Writes a laid-out print to a PDF file, page for page as the preview paints it. False when the
// file cannot be written, or is refused as the preview refuses it (nothing is written then).
bool write_pdf(const Document& doc, const QString& path);

namespace seam {

struct Showing {
    QString designer;
    QString caption;
    Document document;
    QString pdf_path;  // proposed_pdf_path at the showing
};

// The previews that were asked for while the dialogs test seam was active, oldest first.
const QList<Showing>& shown();
void clear();
// While on, previews show as in the program (they are still recorded), for a test to work the
// preview and its print dialog as a person does.
void show_previews(bool shown);

}  // namespace seam

}  // namespace vellidor::report
