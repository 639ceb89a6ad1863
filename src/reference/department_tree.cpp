#include "reference/department_tree.h"

#include "platform/db/db_error.h"
#include "reference/reference_store.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

namespace vellidor::reference {

namespace {

QTreeWidgetItem* add_node(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, const QString& tag,
                          int picture) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, kNodeTagRole, tag);
    node->setData(0, kNodePictureRole, picture);
    node->setIcon(0, node_icon(picture));
    // The user may retype a label in place; a later click reads what the node then shows.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

// The tags of the people a tree shows.
struct PeopleTags {
    const char* sub_tag;  // person of a sub-department
    const char* top_tag;  // person of a first-level department
};

std::optional<PeopleTags> people_tags(TreePeople people) {
    switch (people) {
    case TreePeople::Staff: return PeopleTags{"name", "c_namef"};
    case TreePeople::Doctors: return PeopleTags{"ysmc", "c_ysmcf"};
    case TreePeople::None: break;
    }
    return std::nullopt;
}

void add_people(QTreeWidget* tree, QTreeWidgetItem* under, db::Connection& conn, TreePeople people,
                const QString& department, const QString& tag, const QString& separator) {
    try {
        for (const auto& [name, number] : people_of(conn, people, department))
            add_node(tree, under, name + separator + number, tag, 4);
    } catch (const db::DbError&) {
        // This level stays empty; the rest of the tree is still built.
    }
}

}  // namespace

QIcon node_icon(int picture) {
    QStyle* style = QApplication::style();
    switch (picture) {
    case 1: return style->standardIcon(QStyle::SP_ComputerIcon);
    case 2: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 3: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case 4: return style->standardIcon(QStyle::SP_FileIcon);
    default: return {};
    }
}

QString node_tag(const QTreeWidgetItem* node) { return node ? node->data(0, kNodeTagRole).toString() : QString(); }

int node_picture(const QTreeWidgetItem* node) { return node ? node->data(0, kNodePictureRole).toInt() : 0; }

QString node_number(const QString& text) { return text.right(5); }

std::optional<QString> node_name(const QString& text, const QString& separator) {
    const int cut = 5 + separator.size();
    if (text.size() < cut) return std::nullopt;
    return text.left(text.size() - cut);
}

void tree_load(QTreeWidget* tree, db::Connection& conn, const DepartmentTreeSpec& spec) {
    tree->clear();
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree->setFrameShape(QFrame::Box);
    tree->setFrameShadow(QFrame::Plain);
    QTreeWidgetItem* root = add_node(tree, nullptr, spec.root_text, QStringLiteral("ROOT"), 1);
    const auto people = people_tags(spec.people);

    QList<Department> tops;
    try {
        tops = first_level_departments(conn);
    } catch (const db::DbError&) {
        // No first-level departments can be shown; the root stays alone.
    }
    for (const auto& [top_name, top_number] : tops) {
        QTreeWidgetItem* top = add_node(tree, root, top_name + spec.separator + top_number, spec.top_tag, 3);
        QList<Department> subs;
        try {
            subs = departments_under(conn, top_name);
        } catch (const db::DbError&) {
            // This department shows without sub-departments; the others are still built.
        }
        for (const auto& [sub_name, sub_number] : subs) {
            QTreeWidgetItem* sub = add_node(tree, top, sub_name + spec.separator + sub_number, QStringLiteral("bmmc"), 2);
            if (people)
                add_people(tree, sub, conn, spec.people, sub_name, QString::fromLatin1(people->sub_tag), spec.separator);
        }
        if (people)
            add_people(tree, top, conn, spec.people, top_name, QString::fromLatin1(people->top_tag), spec.separator);
    }
    root->setExpanded(true);
}

}  // namespace vellidor::reference
