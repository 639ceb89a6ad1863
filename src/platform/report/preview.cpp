#include "platform/report/preview.h"

#include "platform/dbfiles/files_in_use.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/clock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <optional>

namespace vellidor::report {

namespace {

QList<seam::Showing>& showings() {
    static QList<seam::Showing> list;
    return list;
}

bool& previews_shown() {
    static bool shown = false;
    return shown;
}

// The refusal of a print to a file that is one of the database's files, or another name of one:
// written over, the station's records would be gone, and every station would find no database.
// Nothing where the print may go there.
std::optional<QString> refusal_of_file(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const std::optional<db::FileInUse> in_use = db::database_file_in_use(path);
    if (!in_use) return std::nullopt;
    return db::refusal_of_file_in_use(path, *in_use, QStringLiteral("把报表打印到它上面"));
}

// Whether the printer, about to be painted, writes into a file refused (refusal_of_file): then the
// user is told, and nothing is painted, so the file is never opened for writing. The preview's
// own painting of its pages (into pictures, whatever file the printer names) writes no file.
bool refused_as_printed(QPrinter& printer, QWidget* parent) {
    if (printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture) return false;
    const std::optional<QString> refusal = refusal_of_file(printer.outputFileName());
    if (!refusal) return false;
    dialogs::system_message(*refusal, dialogs::Icon::Critical, dialogs::Buttons::Ok, parent);
    return true;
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

// The main window's place on the screen: the window the parent belongs to, when that is a main
// window, else the main window shown; without one, the screen's available area.
QRect preview_area(QWidget* parent) {
    QWidget* main = parent ? qobject_cast<QMainWindow*>(parent->window()) : nullptr;
    if (!main)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
                main = w;
                break;
            }
    if (main) return main->geometry();
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QPageLayout page_layout(const Document& doc) {
    return QPageLayout(QPageSize(doc.page.paper), doc.page.orientation, QMarginsF(0, 0, 0, 0));
}

}  // namespace

QString proposed_pdf_path(const Document& doc, const QDateTime& printed) {
    QStringList parts{doc.caption.trimmed().isEmpty() ? QStringLiteral("报表") : doc.caption.trimmed()};
    if (!doc.subject.trimmed().isEmpty()) parts << doc.subject.trimmed() << printed.toString(QStringLiteral("yyyyMMdd"));
    else parts << printed.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    static const QRegularExpression unfit(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f]+)"));
    const QString name = parts.join(QLatin1Char('_')).replace(unfit, QStringLiteral("-"));
    return QDir(proposed_pdf_folder()).filePath(name + QStringLiteral(".pdf"));
}

QString proposed_pdf_folder() {
    // The print dialog refuses a file in a folder that is not there, so a folder is proposed only
    // where a save into it can succeed.
    for (const QString& folder : {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath(),
                                  QDir::tempPath()}) {
        const QFileInfo info(folder);
        if (!folder.isEmpty() && info.isDir() && info.isWritable()) return info.absoluteFilePath();
    }
    return QDir::currentPath();
}

std::unique_ptr<QPrintPreviewDialog> make_preview_dialog(const Document& doc, QPrinter& printer, QWidget* parent) {
    // Positions are measured from the paper's corner; the layout carries its own margins.
    printer.setFullPage(true);
    printer.setPageLayout(page_layout(doc));
    printer.setDocName(doc.caption);
    // The file name goes to the print dialog's file box; the name alone would also make the
    // file the chosen output, so a real printer, where there is one, is chosen again.
    printer.setOutputFileName(proposed_pdf_path(doc, system::now()));
    printer.setOutputFormat(QPrinter::NativeFormat);
    auto dialog = std::make_unique<PreviewDialog>(&printer, parent);
    dialog->setObjectName(QStringLiteral("report_preview"));
    dialog->setWindowTitle(doc.caption);
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [&doc, shown = dialog.get()](QPrinter* target) {
                         if (!refused_as_printed(*target, shown)) paint_document(doc, *target);
                     });
    // Opened as large as the main window (over it), so the page's text reads at a useful size.
    dialog->setGeometry(preview_area(parent));
    // A whole page in the window is too small to read; the page's width is.
    if (QAction* fit_width = dialog->findChild<QAction*>(QStringLiteral("fitWidthAction"))) fit_width->trigger();
    return dialog;
}

void preview_document(const Document& doc, const QString& designer, QWidget* parent) {
    if (dialogs::held_back(QStringLiteral("preview"), doc.caption, {})) {
        QPointer<QWidget> owner(parent);
        dialogs::show_when_released([doc, designer, owner] { preview_document(doc, designer, owner.data()); });
        return;
    }
    if (dialogs::seam::active()) {
        showings().append({designer, doc.caption, doc, proposed_pdf_path(doc, system::now())});
        if (!previews_shown()) return;
    }
    QPrinter printer(QPrinter::HighResolution);
    const std::unique_ptr<QPrintPreviewDialog> dialog = make_preview_dialog(doc, printer, parent);
    dialog->exec();
}

bool write_pdf(const Document& doc, const QString& path) {
    if (refusal_of_file(path)) return false;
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
void show_previews(bool shown) { previews_shown() = shown; }

}  // namespace seam

}  // namespace vellidor::report
