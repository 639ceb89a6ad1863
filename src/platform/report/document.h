#pragma once

#include "platform/report/layout.h"

#include <QStringList>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

namespace vellidor::report {

// One drawable thing on a page, placed in twips from the paper's top-left corner.
struct Item {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    QString element;  // the element's name, empty for fixed ones
    QRect box;
    QLine line;
    QString text;
    Font font;
    Align align = Align::Left;
    bool wrap = false;
    LineStyle style = LineStyle::Solid;
    int pen_twips = 15;
};

struct Page {
    QVector<Item> items;
    // The texts on the page in print order (page header first, page footer last).
    QStringList texts() const;
    // The text of the named element on this page (its first occurrence), empty when none.
    QString text_of(const QString& element) const;
    // The texts of every occurrence of the named element, in print order.
    QStringList texts_of(const QString& element) const;
};

// A whole print, laid out: what the preview, the printer and the PDF file all paint.
struct Document {
    QString caption;
    // What this print is of, for the name a saved copy is proposed under: the test number of a
    // sheet, the period of a list; empty when the print names nothing of its own.
    QString subject;
    PageSetup page;
    int paper_height = 0;  // twips, in the page's orientation
    QVector<Page> pages;
};

// The one paint routine: every page of the document onto a paged device (printer, preview
// printer or PDF writer), one device page each. False when the device cannot be painted on.
bool paint_document(const Document& doc, QPagedPaintDevice& device);
// One page, with the painter already scaled to twips.
void paint_page(QPainter& painter, const Page& page);

}  // namespace vellidor::report
