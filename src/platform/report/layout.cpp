/*
 * Builds the elements of a report layout as plain values and finds a layout's band by its kind.
 * Each builder starts from a default Element and sets what its kind needs; the modifiers then
 * return changed copies, so calls can be chained and the result handed to Band::add.
 */
#include "platform/report/layout.h"

namespace vellidor::report {

// Works on a copy, as the other modifiers do: the element it is called on stays as it was, so the
// returned one must be used.
Element Element::wrapped() const {
    Element e = *this;
    e.wrap = true;
    return e;
}

Element Element::hidden() const {
    Element e = *this;
    e.visible = false;
    return e;
}

Element Element::formatted(const QString& f) const {
    Element e = *this;
    e.format = f;
    return e;
}

// Sets both values together: styled(LineStyle::Dash) after styled(LineStyle::Solid, 30) puts the
// pen back to the default 15.
Element Element::styled(LineStyle s, int pen) const {
    Element e = *this;
    e.style = s;
    e.pen_twips = pen;
    return e;
}

namespace {

Element text_element(ElementKind kind, const QString& name, QRect box, const Font& f, Align a) {
    Element e;
    e.kind = kind;
    e.name = name;
    e.box = box;
    e.font = f;
    e.align = a;
    return e;
}

}  // namespace

Element label(const QString& name, const QString& caption, QRect box, const Font& f, Align a) {
    Element e = text_element(ElementKind::Label, name, box, f, a);
    e.text = caption;
    return e;
}

Element text(const QString& caption, QRect box, const Font& f, Align a) { return label({}, caption, box, f, a); }

Element field(const QString& name, const QString& column, QRect box, const Font& f, Align a, const QString& format) {
    Element e = text_element(ElementKind::Field, name, box, f, a);
    e.column = column;
    e.format = format;
    return e;
}

Element sum(const QString& name, const QString& column, SumOver over, QRect box, const Font& f, Align a,
            const QString& format) {
    Element e = text_element(ElementKind::Sum, name, box, f, a);
    e.column = column;
    e.over = over;
    e.format = format;
    return e;
}

Element page_number(const QString& name, QRect box, const Font& f, Align a) {
    return text_element(ElementKind::PageNumber, name, box, f, a);
}

Element page_count(const QString& name, QRect box, const Font& f, Align a) {
    return text_element(ElementKind::PageCount, name, box, f, a);
}

// The end points go into the element's line and its box stays null; box() below does the reverse.
Element line(const QString& name, QPoint from, QPoint to) {
    Element e;
    e.kind = ElementKind::Line;
    e.name = name;
    e.line = QLine(from, to);
    return e;
}

// With left 100, top 50 and length 400 the rule runs from (100, 50) to (500, 50).
Element hline(const QString& name, int left, int top, int length) {
    return line(name, QPoint(left, top), QPoint(left + length, top));
}

Element vline(const QString& name, int left, int top, int length) {
    return line(name, QPoint(left, top), QPoint(left, top + length));
}

Element box(const QString& name, QRect r) {
    Element e;
    e.kind = ElementKind::Box;
    e.name = name;
    e.box = r;
    return e;
}

// Shares the switch of the const overload; casting const away is sound because this overload is
// chosen for a Layout that is not const.
Band& Layout::band(BandKind kind) {
    return const_cast<Band&>(static_cast<const Layout&>(*this).band(kind));
}

const Band& Layout::band(BandKind kind) const {
    switch (kind) {
    case BandKind::PageHeader: return page_header;
    case BandKind::GroupHeader1: return group1.header;
    case BandKind::GroupHeader2: return group2.header;
    case BandKind::Detail: return detail;
    case BandKind::GroupFooter2: return group2.footer;
    case BandKind::GroupFooter1: return group1.footer;
    // Leaves the switch for the return below it, so every path returns a band.
    case BandKind::PageFooter: break;
    }
    return page_footer;
}

}  // namespace vellidor::report
