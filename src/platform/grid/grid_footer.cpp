/*
 * Paints one text per column in a strip under the grid's table. The texts are kept by logical
 * column, while their places are read from the view's horizontal header at each paint, so nothing
 * has to be updated when columns move. The header's and scroll bar's signals therefore only ask
 * for a repaint.
 */
#include "platform/grid/grid_footer.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace vellidor::grid {

GridFooter::GridFooter(Grid* grid) : QWidget(grid), grid_(grid) {
    setObjectName(QStringLiteral("footer_bar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The grid needs its view and its box layout before this runs; under any other layout the
    // footer is not placed.
    if (auto* box = qobject_cast<QBoxLayout*>(grid->layout())) box->addWidget(this);
    GridView* view = grid->view();
    auto repaint = [this] { update(); };
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void GridFooter::set_text(int column, const QString& text) {
    texts_.insert(column, text);
    update();
}

QString GridFooter::text(int column) const { return texts_.value(column); }

QSize GridFooter::sizeHint() const { return {0, fontMetrics().height() + 8}; }

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel past its rectangle at the right and bottom, hence the
    // -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    GridView* view = grid_->view();
    const QHeaderView* header = view->horizontalHeader();
    // The cells begin after the frame and the row selectors.
    const int left = view->frameWidth() + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
    const int right_edge = view->width() - view->frameWidth();
    p.setPen(palette().color(QPalette::WindowText));
    for (auto it = texts_.constBegin(); it != texts_.constEnd(); ++it) {
        const int column = it.key();
        // A text may be set for a column the header does not have; it is kept and skipped here.
        if (column < 0 || column >= header->count() || header->isSectionHidden(column) || it.value().isEmpty()) continue;
        const int x = left + header->sectionViewportPosition(column);
        const QRect cell(x, 0, header->sectionSize(column), height());
        // A column scrolled partly out starts left of the cells: with left 30, a viewport position
        // of -40 and width 100, the cell spans -10 to 90 and 30 to 90 is shown. The text is still
        // laid out in the whole cell, so it is cut off rather than shifted.
        const QRect shown = cell.intersected(QRect(left, 0, right_edge - left, height()));
        if (shown.isEmpty()) continue;
        p.save();
        p.setClipRect(shown);
        p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, it.value());
        p.restore();
    }
}

}  // namespace vellidor::grid
