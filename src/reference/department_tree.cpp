#include "reference/department_tree.h"

#include "platform/db/connection.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

namespace vellidor::reference {

namespace {

const QString kTopLevel = QStringLiteral("无");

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

struct PeopleSource {
    const char* sql;
    const char* sub_tag;  // person of a sub-department
    const char* top_tag;  // person of a first-level department
};

std::optional<PeopleSource> people_source(TreePeople people) {
    switch (people) {
    case TreePeople::Staff:
        return PeopleSource{"SELECT DISTINCT name, ZGBH FROM sys_gzry WHERE bmmc = ?", "name", "c_namef"};
    case TreePeople::Doctors:
        return PeopleSource{"SELECT DISTINCT ysmc, ysbh FROM sys_sjys WHERE bmmc = ?", "ysmc", "c_ysmcf"};
    case TreePeople::None: break;
    }
    return std::nullopt;
}

void add_people(QTreeWidget* tree, QTreeWidgetItem* under, db::Connection& conn, const PeopleSource& source,
                const QString& department, const QString& tag, const QString& separator) {
    try {
        QSqlQuery q = conn.query(QString::fromLatin1(source.sql), {department});
        while (q.next())
            add_node(tree, under, q.value(0).toString() + separator + q.value(1).toString(), tag, 4);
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
    const auto people = people_source(spec.people);

    QList<QPair<QString, QString>> tops;
    try {
        QSqlQuery q = conn.query(QStringLiteral("SELECT DISTINCT bmmc, bmbh FROM sys_bmsz WHERE sjbm = ?"), {kTopLevel});
        while (q.next()) tops.append({q.value(0).toString(), q.value(1).toString()});
    } catch (const db::DbError&) {
        // No first-level departments can be shown; the root stays alone.
    }
    for (const auto& [top_name, top_number] : tops) {
        QTreeWidgetItem* top = add_node(tree, root, top_name + spec.separator + top_number, spec.top_tag, 3);
        QList<QPair<QString, QString>> subs;
        try {
            QSqlQuery q = conn.query(QStringLiteral("SELECT DISTINCT bmmc, bmbh FROM sys_bmsz WHERE sjbm = ?"), {top_name});
            while (q.next()) subs.append({q.value(0).toString(), q.value(1).toString()});
        } catch (const db::DbError&) {
            // This department shows without sub-departments; the others are still built.
        }
        for (const auto& [sub_name, sub_number] : subs) {
            QTreeWidgetItem* sub = add_node(tree, top, sub_name + spec.separator + sub_number, QStringLiteral("bmmc"), 2);
            if (people)
                add_people(tree, sub, conn, *people, sub_name, QString::fromLatin1(people->sub_tag), spec.separator);
        }
        if (people)
            add_people(tree, top, conn, *people, top_name, QString::fromLatin1(people->top_tag), spec.separator);
    }
    root->setExpanded(true);
}

}  // namespace vellidor::reference
