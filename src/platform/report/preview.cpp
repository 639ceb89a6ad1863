#include "platform/report/preview.h"

#include "platform/dialogs/dialogs.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace vellidor::report {

namespace {

QList<seam::Showing>& showings() {
    static QList<seam::Showing> list;
    return list;
}

QPageLayout page_layout(const Document& doc) {
    return QPageLayout(QPageSize(doc.page.paper), doc.page.orientation, QMarginsF(0, 0, 0, 0));
}

}  // namespace

void preview_document(const Document& doc, const QString& designer, QWidget* parent) {
    if (dialogs::seam::active()) {
        showings().append({designer, doc.caption, doc});
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Positions are measured from the paper's corner; the layout carries its own margins.
    printer.setFullPage(true);
    printer.setPageLayout(page_layout(doc));
    printer.setDocName(doc.caption);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("report_preview"));
    dialog.setWindowTitle(doc.caption);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter* target) { paint_document(doc, *target); });
    dialog.exec();
}

bool write_pdf(const Document& doc, const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(doc.caption);
    writer.setCreator(QStringLiteral("Vellidor"));
    writer.setResolution(1200);
    if (!writer.setPageLayout(page_layout(doc))) return false;
    return paint_document(doc, writer);
}

namespace seam {

const QList<Showing>& shown() { return showings(); }
void clear() { showings().clear(); }

}  // namespace seam

}  // namespace vellidor::report
