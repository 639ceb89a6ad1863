/*
 * Turns a layout and its rows into pages of positioned drawing items. The constructor indexes the
 * layout's elements and marks where the group runs begin and end; run() then walks the rows and
 * sends every band through emit_band, which breaks the page when needed, has format() work out the
 * texts and has place() append the items. These steps share the current row, the page number and a
 * vertical cursor, so their order decides what headers, footers and handlers see. Handlers reach
 * the same state through FormatContext, whose methods are forwarded to the engine. Total page
 * counts are filled in last, once the number of pages is known.
 */
#include "platform/report/engine.h"

#include "platform/report/format.h"
#include "platform/system/clock.h"

#include <QtGlobal>

namespace vellidor::report {

namespace {

constexpr BandKind kBands[] = {BandKind::PageHeader, BandKind::GroupHeader1, BandKind::GroupHeader2,
                               BandKind::Detail,     BandKind::GroupFooter2, BandKind::GroupFooter1,
                               BandKind::PageFooter};

bool is_text_kind(ElementKind k) { return k != ElementKind::Line && k != ElementKind::Box; }

}  // namespace

// Serves a single print: the page number, the document and the changes made by handlers build up
// during run() and are not reset. It holds references to the layout and the rows and pointers to
// the layout's elements, so both must outlive it and stay unchanged while it works.
class Engine {
public:
    Engine(const Layout& layout, const RowSet& rows, const QHash<QString, QString>& labels)
        : layout_(layout), rows_(rows), ctx_(*this) {
        // Elements are reached by index; names in any letter case lead to them.
        for (BandKind kind : kBands) {
            const Band& band = layout_.band(kind);
            for (const Element& e : band.elements) {
                const int idx = elements_.size();
                elements_.append(&e);
                band_of_.append(kind);
                visible_.append(e.visible);
                const QString key = e.name.toLower();
                caption_.append(e.kind == ElementKind::Label ? labels.value(key, e.text) : QString());
                // With duplicate names the first element in kBands order wins; later ones still
                // print but cannot be reached by name. Unnamed elements are not entered at all.
                if (!key.isEmpty() && !by_name_.contains(key)) by_name_.insert(key, idx);
            }
        }
        find_group_runs();
    }

    Document run() {
        doc_.caption = layout_.caption;
        doc_.page = layout_.page;
        const QSizeF points = QPageSize(layout_.page.paper).size(QPageSize::Point);
        // A point is 20 twips, so a paper 595 points wide becomes 11900 twips.
        int w = qRound(points.width() * 20.0);
        int h = qRound(points.height() * 20.0);
        if (layout_.page.orientation == QPageLayout::Landscape) std::swap(w, h);
        doc_.paper_height = h;
        // A negative left margin asks for centring: paper 11900 wide with a print width of 9900
        // gives 1000. A print wider than the paper starts at 0.
        left_ = layout_.page.left_margin >= 0 ? layout_.page.left_margin : qMax(0, (w - layout_.print_width) / 2);

        row_ = rows_.empty() ? -1 : 0;
        in_start_ = true;
        // Runs before the first page exists, so captions and visibility set here already apply to
        // the first page header. The row is 0 or, without rows, -1, and page_ is still 0.
        if (layout_.report_start) layout_.report_start(ctx_);
        in_start_ = false;

        // Started outside the row loop, so a print without rows still gets one page with its
        // header and footer.
        start_page(row_);
        const int n = rows_.size();
        for (int r = 0; r < n; ++r) {
            // 1 means a new group 1 run starts at this row, 2 only a new group 2 run, 0 neither.
            // The first row always counts as 1, so both group headers open the print.
            const int level = r == 0 ? 1 : begin1_.at(r) == r ? 1 : begin2_.at(r) == r ? 2 : 0;
            if (r > 0 && level > 0) {
                // Footers close the inner group before the outer one and are given the previous
                // row, so their fields and sums belong to the group that has just ended.
                emit_band(BandKind::GroupFooter2, r - 1);
                if (level == 1) emit_band(BandKind::GroupFooter1, r - 1);
            }
            if (level == 1) emit_band(BandKind::GroupHeader1, r);
            if (level > 0) emit_band(BandKind::GroupHeader2, r);
            emit_band(BandKind::Detail, r);
        }
        if (n > 0) {
            emit_band(BandKind::GroupFooter2, n - 1);
            emit_band(BandKind::GroupFooter1, n - 1);
        }
        end_page();

        // The total is known only now. The recorded positions still hold because pages and items
        // are only ever appended.
        for (const PendingCount& pc : page_counts_)
            doc_.pages[pc.page].items[pc.item].text = format_value(doc_.pages.size(), pc.format);
        return doc_;
    }

    // ---- what FormatContext reaches ----

    int find(const QString& name) const { return by_name_.value(name.trimmed().toLower(), -1); }

    // A field has a text only while its own band is the one last formatted; asked for at another
    // time it gives an empty text, since captions are filled for labels alone.
    QString text(const QString& name) const {
        const int idx = find(name);
        if (idx < 0) return {};
        if (occurrence_.contains(idx)) return occurrence_.value(idx);
        return caption_.at(idx);
    }

    void set_text(const QString& name, const QString& text) {
        const int idx = find(name);
        if (idx < 0) {
            qWarning("report: no element named %s", qPrintable(name));
            return;
        }
        // A label's caption can be changed from any band's handler. For other kinds the text is
        // replaced only if the element belongs to the band being formatted; otherwise the call
        // changes nothing.
        if (elements_.at(idx)->kind == ElementKind::Label) caption_[idx] = text;
        else if (occurrence_.contains(idx)) occurrence_[idx] = text;
    }

    bool visible(const QString& name) const {
        const int idx = find(name);
        return idx >= 0 && visible_.at(idx);
    }

    void set_visible(const QString& name, bool v) {
        const int idx = find(name);
        if (idx < 0) {
            qWarning("report: no element named %s", qPrintable(name));
            return;
        }
        visible_[idx] = v;
    }

private:
    friend class FormatContext;
    struct PendingCount {
        int page;
        int item;
        QString format;
    };

    // Values are compared as plain text, so null and an empty text continue the same run. A group
    // without a column has the same key on every row, which makes the whole print one run.
    QString key_text(int row, const QString& column) const {
        return column.isEmpty() ? QString() : plain_text(rows_.value(row, column));
    }

    // Where each row's group runs begin and end: a run of group 1 ends where its column's
    // value changes; a run of group 2 also ends where group 1's does.
    void find_group_runs() {
        const int n = rows_.size();
        begin1_.resize(n);
        begin2_.resize(n);
        end1_.resize(n);
        end2_.resize(n);
        for (int r = 0; r < n; ++r) {
            const bool new1 = r == 0 || key_text(r, layout_.group1.column) != key_text(r - 1, layout_.group1.column);
            const bool new2 = new1 || key_text(r, layout_.group2.column) != key_text(r - 1, layout_.group2.column);
            begin1_[r] = new1 ? r : begin1_[r - 1];
            begin2_[r] = new2 ? r : begin2_[r - 1];
        }
        // Goes backwards because a row inside a run takes its end from the row after it. The test
        // for the last row comes first and keeps r + 1 within range.
        for (int r = n - 1; r >= 0; --r) {
            end1_[r] = r == n - 1 || begin1_[r + 1] == r + 1 ? r + 1 : end1_[r + 1];
            end2_[r] = r == n - 1 || begin2_[r + 1] == r + 1 ? r + 1 : end2_[r + 1];
        }
    }

    // Adds the column over the run containing the row, or over all rows when the element names no
    // group. Values that do not read as numbers count as 0, and without a current row the sum is
    // 0.
    double sum(const Element& e, int row) {
        if (row < 0) return 0.0;
        int from = 0;
        int to = rows_.size();
        if (e.over == SumOver::Group1) {
            from = begin1_.at(row);
            to = end1_.at(row);
        } else if (e.over == SumOver::Group2) {
            from = begin2_.at(row);
            to = end2_.at(row);
        }
        // The row range is part of the key, so a sum repeated on every page is added up once, and
        // elements covering the same column and rows share the result.
        const QString key = e.column.toLower() + QLatin1Char('|') + QString::number(from) + QLatin1Char('|') +
                            QString::number(to);
        const auto hit = sums_.constFind(key);
        if (hit != sums_.constEnd()) return *hit;
        const int col = rows_.column(e.column);
        double total = 0.0;
        for (int r = from; r < to; ++r) total += read_number(rows_.value(r, col)).value_or(0.0);
        sums_.insert(key, total);
        return total;
    }

    // Gives the band's fields their row's values, then lets its handler adjust them.
    void format(BandKind kind) {
        band_ = kind;
        occurrence_.clear();
        const Band& band = layout_.band(kind);
        for (int idx = 0; idx < elements_.size(); ++idx) {
            if (band_of_.at(idx) != kind) continue;
            const Element& e = *elements_.at(idx);
            switch (e.kind) {
            case ElementKind::Field: occurrence_.insert(idx, format_value(rows_.value(row_, e.column), e.format)); break;
            case ElementKind::Sum: occurrence_.insert(idx, format_value(sum(e, row_), e.format)); break;
            case ElementKind::PageNumber: occurrence_.insert(idx, format_value(page_, e.format)); break;
            default: break;
            }
        }
        // Runs after the texts are set, so the handler can read and replace them, and before
        // place(), so hiding an element takes effect in this occurrence. It is called for
        // zero-height bands too.
        if (band.on_format) band.on_format(ctx_);
    }

    void place(BandKind kind, int x, int y) {
        if (layout_.band(kind).height <= 0) return;  // a zero-height band prints nothing
        Page& page = doc_.pages.last();
        const QPoint at(left_ + x, y);
        for (int idx = 0; idx < elements_.size(); ++idx) {
            if (band_of_.at(idx) != kind || !visible_.at(idx)) continue;
            const Element& e = *elements_.at(idx);
            Item it;
            it.element = e.name;
            it.font = e.font;
            it.align = e.align;
            it.wrap = e.wrap;
            it.style = e.style;
            it.pen_twips = e.pen_twips;
            if (e.kind == ElementKind::Line) {
                it.kind = Item::Kind::Line;
                it.line = e.line.translated(at);
            } else {
                it.kind = e.kind == ElementKind::Box ? Item::Kind::Box : Item::Kind::Text;
                it.box = e.box.translated(at);
            }
            if (is_text_kind(e.kind)) {
                if (e.kind == ElementKind::PageCount) {
                    // Notes the index the item is about to get. The item is appended with an empty
                    // text, unlike other texts, which are dropped when empty.
                    page_counts_.append({int(doc_.pages.size()) - 1, int(page.items.size()), e.format});
                } else {
                    it.text = e.kind == ElementKind::Label ? caption_.at(idx) : occurrence_.value(idx);
                    if (it.text.isEmpty()) continue;
                }
            }
            page.items.append(it);
        }
    }

    void start_page(int row) {
        ++page_;
        doc_.pages.append(Page{});
        row_ = row;
        const int top = layout_.page.top_margin;
        format(BandKind::PageHeader);
        place(BandKind::PageHeader, 0, top);
        // The page header is placed without a fit check; the body begins below it and ends where
        // the page footer starts.
        cursor_ = body_top_ = top + layout_.page_header.height;
        body_bottom_ = doc_.paper_height - layout_.page.bottom_margin - layout_.page_footer.height;
    }

    void end_page() {
        close_line();
        format(BandKind::PageFooter);
        place(BandKind::PageFooter, 0, body_bottom_);
    }

    // Moves the cursor below a two-column detail line. Until then the cursor stays at the line's
    // top, so this must come before the cursor is used for another band.
    void close_line() {
        if (!line_open_) return;
        line_open_ = false;
        cursor_ = line_top_ + layout_.detail.height;
    }

    // One occurrence of a band: a new page first when it does not fit (a page always takes at
    // least one band, however tall), then its format event, then its elements.
    void emit_band(BandKind kind, int row) {
        const Band& band = layout_.band(kind);
        const bool columns = kind == BandKind::Detail && layout_.detail_columns >= 2;
        // The second detail goes beside the first at the same height and needs no fit check, as
        // the first made room for the line. With a detail height of 400 and a line at 2000, rows 0
        // and 1 print at 2000 and row 2 at 2400.
        if (columns && line_open_) {
            row_ = row;
            format(kind);
            place(kind, layout_.column_offset > 0 ? layout_.column_offset : layout_.print_width / 2, line_top_);
            close_line();
            return;
        }
        // Any other band, even one of zero height, ends a half-filled line, so the first detail of
        // a new group starts on the left.
        close_line();
        // A band ending exactly at body_bottom_ still fits. With the bottom at 15000, the cursor
        // at 14800 and a height of 400, 15200 is too far and a new page starts. The second test
        // stops an overtall band from leaving an empty page behind.
        if (band.height > 0 && cursor_ + band.height > body_bottom_ && cursor_ > body_top_) {
            // row_ is not yet changed here, so the old page's footer shows the last row printed on
            // that page, while the new header gets the row of the coming band.
            end_page();
            start_page(row);
        }
        row_ = row;
        format(kind);
        place(kind, 0, cursor_);
        if (columns) {
            line_open_ = true;
            line_top_ = cursor_;
        } else {
            cursor_ += band.height;
        }
    }

    const Layout& layout_;
    const RowSet& rows_;
    FormatContext ctx_;
    int row_ = -1;
    int page_ = 0;
    bool in_start_ = false;
    BandKind band_ = BandKind::PageHeader;
    // elements_, band_of_, visible_ and caption_ run in parallel: one index means the same element
    // in all four.
    QVector<const Element*> elements_;
    QVector<BandKind> band_of_;
    QVector<bool> visible_;
    QVector<QString> caption_;
    QHash<QString, int> by_name_;
    QHash<int, QString> occurrence_;  // texts of the fields of the band being formatted
    QVector<int> begin1_, end1_, begin2_, end2_;
    QHash<QString, double> sums_;
    QVector<PendingCount> page_counts_;
    Document doc_;
    int left_ = 0;
    int cursor_ = 0;
    int body_top_ = 0;
    int body_bottom_ = 0;
    bool line_open_ = false;
    int line_top_ = 0;
};

bool FormatContext::in_report_start() const { return engine_.in_start_; }
BandKind FormatContext::band() const { return engine_.band_; }
bool FormatContext::has_row() const { return engine_.row_ >= 0; }
int FormatContext::row() const { return engine_.row_; }
int FormatContext::row_count() const { return engine_.rows_.size(); }
QVariant FormatContext::value(const QString& column) const { return engine_.rows_.value(engine_.row_, column); }
int FormatContext::page() const { return engine_.page_; }
QDateTime FormatContext::now() const { return system::now(); }
QString FormatContext::text(const QString& element) const { return engine_.text(element); }
void FormatContext::set_text(const QString& element, const QString& text) { engine_.set_text(element, text); }
bool FormatContext::visible(const QString& element) const { return engine_.visible(element); }
void FormatContext::set_visible(const QString& element, bool v) { engine_.set_visible(element, v); }

// The labels are read only while the engine is built; the layout and rows are used until run()
// returns.
Document lay_out(const Layout& layout, const RowSet& rows, const QHash<QString, QString>& labels) {
    return Engine(layout, rows, labels).run();
}

}  // namespace vellidor::report
