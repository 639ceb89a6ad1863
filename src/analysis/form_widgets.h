#pragma once

#include "analysis/register_query_catalogue.h"
#include "platform/grid/grid_column.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace vellidor {
class DataControl;
}
namespace vellidor::grid {
class Grid;
}

namespace vellidor::analysis {

// The small widgets every query and statistics window builds its search frame from.

// An editable pick list named name, holding entries, showing no text, as wide as its longest
// entry.
QComboBox* make_combo(QWidget* parent, const QString& name, const QStringList& entries = {});
// A button named name; Enter in a box never clicks it by default.
QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption);
// The caption label of box, its buddy.
QLabel* buddy(QWidget* parent, const QString& caption, QWidget* box);

// A box of a record panel as its field says (a line, an editable pick list with its fixed
// entries, or a box of several lines), named for its control and bound to its column of data.
QWidget* make_panel_box(QWidget* parent, const PanelField& field, DataControl* data);

// A list grid named name showing columns of data (none yet when null), taking no typing, adding
// and deleting; a window that corrects through it switches typing on while it edits.
grid::Grid* make_list_grid(QWidget* parent, const QString& name, const QList<grid::GridColumn>& columns,
                           DataControl* data = nullptr);

// A column of a query window's grid: its caption, the field it shows and its width.
grid::GridColumn query_column(const char* caption, const char* field, int width_twips, bool locked = false);

// A refusal the user must read: the critical icon and 确定.
void show_critical(const QString& text, QWidget* parent);

}  // namespace vellidor::analysis
