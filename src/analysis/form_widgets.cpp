#include "analysis/form_widgets.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace vellidor::analysis {

QComboBox* make_combo(QWidget* parent, const QString& name, const QStringList& entries) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);  // every list also takes typed text
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(entries);
    c->setEditText(QString());
    return c;
}

QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* buddy(QWidget* parent, const QString& caption, QWidget* box) {
    auto* l = new QLabel(caption, parent);
    l->setBuddy(box);
    return l;
}

grid::Grid* make_list_grid(QWidget* parent, const QString& name, const QList<grid::GridColumn>& columns,
                           DataControl* data) {
    auto* g = new grid::Grid(parent);
    g->setObjectName(name);
    g->set_columns(columns);
    g->set_allow_add_new(false);
    g->set_allow_update(false);
    g->set_allow_delete(false);
    if (data) g->set_data_control(data);
    return g;
}

grid::GridColumn query_column(const char* caption, const char* field, int width_twips, bool locked) {
    grid::GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromLatin1(field);
    c.width_twips = width_twips;
    c.locked = locked;
    return c;
}

void show_critical(const QString& text, QWidget* parent) {
    dialogs::system_message(text, dialogs::Icon::Critical, dialogs::Buttons::Ok, parent);
}

}  // namespace vellidor::analysis
