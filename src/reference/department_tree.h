#pragma once

#include "reference/reference_store.h"

#include <QIcon>
#include <qnamespace.h>
#include <QString>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vellidor {
namespace db {
class Connection;
}

namespace reference {

// Each node carries its tag (ROOT, a department or a person kind) and its picture number 1..4,
// and a department's or person's node the name and number it was built from: the label shown may
// be retyped in place, what the node stands for may not.
inline constexpr int kNodeTagRole = Qt::UserRole;
inline constexpr int kNodePictureRole = Qt::UserRole + 1;
inline constexpr int kNodeNameRole = Qt::UserRole + 2;
inline constexpr int kNodeNumberRole = Qt::UserRole + 3;

struct DepartmentTreeSpec {
    QString root_text;        // 部门图示, 部门结构
    QString separator;        // between a name and its number in node texts ("|" or nothing)
    QString top_tag;          // tag of a first-level department (sub-departments are "bmmc")
    TreePeople people = TreePeople::None;
};

// Refills the tree: the root; below it each first-level department (parent 无), under which come
// its sub-departments, each with its people, and then its own people. A department shows as its
// name, the separator and its number; a person as name, separator and number. The branches open
// before, and the current node, are open and current again. A query that fails adds no nodes for
// its level and the building goes on; the first failure is thrown (db::DbError) once the tree
// stands.
void tree_load(QTreeWidget* tree, db::Connection& conn, const DepartmentTreeSpec& spec);

QString node_tag(const QTreeWidgetItem* node);
int node_picture(const QTreeWidgetItem* node);
QIcon node_icon(int picture);

// The name and number of the department or person a node stands for, as stored when the tree was
// built, whatever its label now reads; nothing for the root.
QString stored_name(const QTreeWidgetItem* node);
QString stored_number(const QTreeWidgetItem* node);

// What names a node across a rebuild of its tree: its tag and stored number (the root its tag).
QString node_key(const QTreeWidgetItem* node);
// The first node, in tree order, with that key; nullptr when there is none.
QTreeWidgetItem* find_node(QTreeWidget* tree, const QString& key);
// The first node, in tree order, of a person (person) or else of a department whose stored number
// is number; nullptr when there is none.
QTreeWidgetItem* find_numbered_node(QTreeWidget* tree, bool person, const QString& number);
// Makes node the current one (nullptr: none) and shows it, its branches opened.
void show_node(QTreeWidget* tree, QTreeWidgetItem* node);

// Calls chosen with each node the user chooses: the one clicked, or the current one when Enter or
// Space is pressed on the tree, so that a keyboard user arrows to a node and takes it as a click
// would. Arrows alone only move the highlight: choosing is a move of the window's record, which
// in edit mode first saves the row being edited. A held key chooses once; while a label is being
// retyped its keys are the label's. The connection lives as long as context.
void on_node_chosen(QTreeWidget* tree, QObject* context, std::function<void(QTreeWidgetItem*)> chosen);

// Numbers of departments, staff and doctors have five characters: a label typed by hand (a preset)
// is read as a node's label is built, its number the last five characters, its name what stands
// before the separator and the number.
QString node_number(const QString& text);
// The name part; nothing when the text is too short to hold a number.
std::optional<QString> node_name(const QString& text, const QString& separator);

}  // namespace reference
}  // namespace vellidor
