#include "analysis/form_widgets.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace vellidor::analysis {

namespace {

// An editable pick list never narrower than its longest entry shown whole in its edit field.
// Qt's own fitting to the contents leaves the edit field a few pixels short of the text, so the
// end of a long ward's name was cut; the width asked for here is the entry's advance, the
// style's frame and arrow, and the line edit's own room around its text.
class PickList : public QComboBox {
public:
    explicit PickList(QWidget* parent) : QComboBox(parent) {
        // Refilled whenever the window reads its lists (wards and doctors come after it is built).
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
        const auto forget = [this] { widest_ = -1; };
        connect(model(), &QAbstractItemModel::rowsInserted, this, forget);
        connect(model(), &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model(), &QAbstractItemModel::modelReset, this, forget);
        connect(model(), &QAbstractItemModel::dataChanged, this, forget);
    }
    QSize sizeHint() const override { return fitted(QComboBox::sizeHint()); }
    QSize minimumSizeHint() const override { return fitted(QComboBox::minimumSizeHint()); }

private:
    // QLineEdit keeps two pixels each side of its text, and the cursor takes one more.
    static constexpr int kLineEditRoom = 2 * 2 + 1;

    QSize fitted(QSize hint) const {
        if (widest_ < 0) {
            widest_ = 0;
            const QFontMetrics metrics = fontMetrics();
            for (int i = 0; i < count(); ++i) widest_ = std::max(widest_, metrics.horizontalAdvance(itemText(i)));
        }
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.rect = QRect(QPoint(0, 0), hint);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        hint.setWidth(std::max(hint.width(), widest_ + (hint.width() - field.width()) + kLineEditRoom));
        return hint;
    }

    mutable int widest_ = -1;  // the longest entry's advance; -1 until measured again
};

}  // namespace

QComboBox* make_combo(QWidget* parent, const QString& name, const QStringList& entries) {
    auto* c = new PickList(parent);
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

QWidget* make_panel_box(QWidget* parent, const PanelField& field, DataControl* data) {
    switch (field.kind) {
    case PanelField::Kind::Combo: {
        QComboBox* c = make_combo(parent, field.control, fixed_entries(field.list));
        data->bind(c, field.column);
        return c;
    }
    case PanelField::Kind::Lines: {
        auto* p = new QPlainTextEdit(parent);
        p->setObjectName(field.control);
        p->setTabChangesFocus(true);  // Enter and Tab move on, as from every box of the panel
        data->bind(p, field.column);
        return p;
    }
    case PanelField::Kind::Text: break;
    }
    auto* e = new QLineEdit(parent);
    e->setObjectName(field.control);
    data->bind(e, field.column);
    return e;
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
