#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

namespace vellidor::grid {

class Grid;

// Column footers of a grid: a line under its table with a text under each column, kept in line
// with the columns as they are resized or the table scrolls sideways. Attached to a grid from
// outside (new GridFooter(grid)); it places itself under the grid's table.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(Grid* grid);

    void set_text(int column, const QString& text);
    QString text(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Grid* grid_;
    QHash<int, QString> texts_;
};

}  // namespace vellidor::grid
