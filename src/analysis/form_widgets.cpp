#include "analysis/form_widgets.h"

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

}  // namespace vellidor::analysis
