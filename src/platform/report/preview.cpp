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

// The print preview stays open after the user has printed from it, so a sheet can be printed
// any number of times; only closing the window (which rejects it) returns to the caller.
// QPrintPreviewDialog accepts itself once the printer has the pages, and nothing else accepts
// it.
class PreviewDialog : public QPrintPreviewDialog {
public:
    using QPrintPreviewDialog::QPrintPreviewDialog;
    void done(int result) override {
        if (result == QDialog::Accepted) return;
        QPrintPreviewDialog::done(result);
    }
};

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
    PreviewDialog dialog(&printer, parent);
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
