#pragma once

#include <QLine>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>

namespace vellidor::report {

// Every length of a layout is in twips (1440 an inch, 20 a point) from the top-left corner of
// its band; layouts given in centimetres convert with cm().
constexpr int cm(double centimetres) {
    const double t = centimetres * 1440.0 / 2.54;
    return static_cast<int>(t < 0 ? t - 0.5 : t + 0.5);
}
// A box given in centimetres: left, top, width, height.
inline QRect cm_box(double left, double top, double width, double height) {
    return QRect(cm(left), cm(top), cm(width), cm(height));
}

enum class Align { Left, Centre, Right };

// A font as a layout names it; Chinese faces are mapped to installed ones when drawn.
struct Font {
    QString face = QStringLiteral("宋体");
    double points = 9.0;
    bool bold = false;
};
inline Font font(const QString& face, double points, bool bold = false) { return Font{face, points, bold}; }

enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot };

enum class ElementKind {
    Label,       // a caption: fixed, or named and settable
    Field,       // the value of one column of the current row
    Sum,         // the sum of one column over all rows or over the rows of a group
    PageNumber,  // the number of the page it prints on
    PageCount,   // the number of pages of the whole print
    Line,        // a rule from one point to another
    Box          // a rectangle's outline
};

enum class SumOver { AllRows, Group1, Group2 };

// One element of a band. Build it with the functions below and adjust it with the modifiers.
struct Element {
    ElementKind kind = ElementKind::Label;
    QString name;    // how callers and handlers reach it; empty for fixed elements
    QRect box;       // text elements and boxes
    QLine line;      // rules
    QString text;    // a label's designed caption
    QString column;  // fields and sums: the source column, in any letter case
    QString format;  // number or date format ("#,##0.00", "m/d/yyyy h:mm"); empty prints as stored
    SumOver over = SumOver::AllRows;
    Font font;
    Align align = Align::Left;
    bool wrap = false;  // word-wrapped inside the box (lines that do not fit are dropped)
    bool visible = true;
    LineStyle style = LineStyle::Solid;
    int pen_twips = 15;  // rule and box thickness

    Element wrapped() const;
    Element hidden() const;
    Element formatted(const QString& f) const;
    Element styled(LineStyle s, int pen = 15) const;
};

// A settable label (named) or a fixed caption (empty name).
Element label(const QString& name, const QString& caption, QRect box, const Font& f, Align a = Align::Left);
Element text(const QString& caption, QRect box, const Font& f, Align a = Align::Left);
Element field(const QString& name, const QString& column, QRect box, const Font& f, Align a = Align::Left,
              const QString& format = {});
Element sum(const QString& name, const QString& column, SumOver over, QRect box, const Font& f,
            Align a = Align::Right, const QString& format = {});
Element page_number(const QString& name, QRect box, const Font& f, Align a = Align::Left);
Element page_count(const QString& name, QRect box, const Font& f, Align a = Align::Left);
Element line(const QString& name, QPoint from, QPoint to);
Element hline(const QString& name, int left, int top, int length);  // from (left, top) rightwards
Element vline(const QString& name, int left, int top, int length);  // from (left, top) downwards
Element box(const QString& name, QRect box);

class FormatContext;
using Handler = std::function<void(FormatContext&)>;

enum class BandKind { PageHeader, GroupHeader1, GroupHeader2, Detail, GroupFooter2, GroupFooter1, PageFooter };

// A band of fixed height; a zero-height band prints nothing (its format event still runs).
struct Band {
    int height = 0;
    QVector<Element> elements;
    // Raised for each occurrence, after its fields took the current row and before it prints.
    Handler on_format;

    Band& add(const Element& e) {
        elements.append(e);
        return *this;
    }
};

// A group header and footer pair. With a column it breaks whenever that column's value changes;
// without one the header prints before the first row and the footer after the last.
struct Group {
    QString column;
    Band header;
    Band footer;
};

struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int top_margin = 720;
    int bottom_margin = 720;
    int left_margin = -1;  // -1 centres the print width on the paper
};

// A designer's layout: its bands in print order, their elements and its event handlers.
struct Layout {
    QString caption;        // the title of the preview window
    int print_width = 9000;
    PageSetup page;
    Band page_header;
    Group group1;           // outer
    Group group2;           // inner
    Band detail;
    int detail_columns = 1;  // 2: rows fill the columns across, then down
    int column_offset = 0;   // where the second column starts; 0 means half the print width
    Band page_footer;
    // Raised once per showing before any band, on the first row (none for an empty source).
    Handler report_start;

    Band& band(BandKind kind);
    const Band& band(BandKind kind) const;
};

}  // namespace vellidor::report
