/*
 * Builds the tree of departments and their people from the database and gives windows the means to
 * find, show and choose its nodes. tree_load stores a tag, a picture number and, below the root, a
 * name and number in each node's item data; the lookups read these and never the label, which the
 * user may have retyped. Because a rebuild deletes the nodes, open branches and the current node
 * are carried across it as node_key strings, not as pointers. Failed queries are gathered by
 * build_step and surface only when tree_load ends.
 */
#include "reference/department_tree.h"

#include "platform/dbfiles/db_error.h"
#include "reference/reference_store.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace vellidor::reference {

namespace {

// The picture of a person's node; departments have 2 and 3, the root 1.
constexpr int kPersonPicture = 4;

QTreeWidgetItem* add_node(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, const QString& tag,
                          int picture) {
    // The constructor appends the node under its parent, or at the top level without one, and the
    // tree owns it from then on: clear() deletes it.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, kNodeTagRole, tag);
    node->setData(0, kNodePictureRole, picture);
    node->setIcon(0, node_icon(picture));
    // The user may retype a label in place; it is only shown.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

// A department's or person's node: its label, and the name and number it stands for.
QTreeWidgetItem* add_named_node(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name,
                                const QString& number, const QString& separator, const QString& tag, int picture) {
    QTreeWidgetItem* node = add_node(tree, parent, name + separator + number, tag, picture);
    node->setData(0, kNodeNameRole, name);
    node->setData(0, kNodeNumberRole, number);
    return node;
}

// The tags of the people a tree shows.
struct PeopleTags {
    const char* sub_tag;  // person of a sub-department
    const char* top_tag;  // person of a first-level department
};

// Nothing for TreePeople::None, which tree_load takes as the sign to run no people queries. The
// two tags keep the keys of one person at two levels apart: number 00012 gives "name|00012" in a
// sub-department and "c_namef|00012" in a first-level one.
std::optional<PeopleTags> people_tags(TreePeople people) {
    switch (people) {
    case TreePeople::Staff: return PeopleTags{"name", "c_namef"};
    case TreePeople::Doctors: return PeopleTags{"ysmc", "c_ysmcf"};
    case TreePeople::None: break;
    }
    return std::nullopt;
}

// Runs one query of the build. One that fails adds no nodes for its level and the building goes
// on; the first failure is kept, to be reported once the tree stands.
template <class Step>
void build_step(std::optional<db::DbError>& failure, Step&& step) {
    // Only db::DbError is held back; any other exception leaves tree_load at once, with the tree
    // partly built.
    try {
        step();
    } catch (const db::DbError& e) {
        if (!failure) failure = e;
    }
}

void add_people(QTreeWidget* tree, QTreeWidgetItem* under, db::Connection& conn, TreePeople people,
                const QString& department, const QString& tag, const QString& separator,
                std::optional<db::DbError>& failure) {
    build_step(failure, [&] {
        for (const auto& [name, number] : people_of(conn, people, department))
            add_named_node(tree, under, name, number, separator, tag, kPersonPicture);
    });
}

QSet<QString> open_branches(const QTreeWidget* tree) {
    QSet<QString> open;
    // The iterator's constructor takes a non-const tree, hence the cast; nothing is changed here.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if ((*it)->isExpanded()) open.insert(node_key(*it));
    return open;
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

// 0 for no node, a value outside the pictures 1 to 4.
int node_picture(const QTreeWidgetItem* node) { return node ? node->data(0, kNodePictureRole).toInt() : 0; }

QString stored_name(const QTreeWidgetItem* node) { return node ? node->data(0, kNodeNameRole).toString() : QString(); }

QString stored_number(const QTreeWidgetItem* node) {
    return node ? node->data(0, kNodeNumberRole).toString() : QString();
}

// A node tagged "bmmc" with number 00012 gives "bmmc|00012". A null node gives "|" and not an
// empty string, so a caller that must tell "no node" apart has to test the pointer first, as
// tree_load does.
QString node_key(const QTreeWidgetItem* node) {
    const QString tag = node_tag(node);
    return tag == QStringLiteral("ROOT") ? tag : tag + QLatin1Char('|') + stored_number(node);
}

QTreeWidgetItem* find_node(QTreeWidget* tree, const QString& key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (node_key(*it) == key) return *it;
    return nullptr;
}

QTreeWidgetItem* find_numbered_node(QTreeWidget* tree, bool person, const QString& number) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int picture = node_picture(*it);
        // With person true only picture 4 passes, otherwise 2 and 3. The root is skipped by name
        // because it would count as a department and its number is empty, so a search for an empty
        // number would find it.
        if (picture == 1 || (picture == kPersonPicture) != person) continue;  // the root, or another kind
        if (stored_number(*it) == number) return *it;
    }
    return nullptr;
}

void show_node(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (!node) {
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
        return;
    }
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent()) up->setExpanded(true);
    tree->setCurrentItem(node);
    tree->scrollToItem(node);
}

namespace {

// An event filter on the tree: returning false lets the tree handle the key as usual, returning
// true swallows it. It is a child of context, so it is destroyed with it.
class ChooseByKeys : public QObject {
public:
    ChooseByKeys(QTreeWidget* tree, QObject* context, std::function<void(QTreeWidgetItem*)> chosen)
        : QObject(context), tree_(tree), chosen_(std::move(chosen)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != tree_ || event->type() != QEvent::KeyPress) return false;
        // A key that a label being retyped passed on is not the tree's.
        if (!tree_->hasFocus()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Space) return false;
        // Enter on the number pad carries KeypadModifier and still counts; with Ctrl, Shift or Alt
        // held the key is left to the tree.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        QTreeWidgetItem* node = tree_->currentItem();
        if (!node) return false;
        // Repeats of a held key are swallowed without a call. The node is not touched after
        // chosen_ returns, since the callback may have rebuilt the tree.
        if (!key->isAutoRepeat()) chosen_(node);
        return true;
    }

private:
    QTreeWidget* tree_;
    std::function<void(QTreeWidgetItem*)> chosen_;
};

}  // namespace

void on_node_chosen(QTreeWidget* tree, QObject* context, std::function<void(QTreeWidgetItem*)> chosen) {
    // The connection copies chosen, so it must come before the move in the next statement.
    QObject::connect(tree, &QTreeWidget::itemClicked, context, chosen);
    tree->installEventFilter(new ChooseByKeys(tree, context, std::move(chosen)));
}

// A text shorter than five characters comes back whole.
QString node_number(const QString& text) { return text.right(5); }

// With "|" the cut is 6, so "内科|00012", 8 characters, gives "内科". Only the separator's length
// counts, its characters are not compared; a text of exactly the cut's length gives an empty name,
// not nothing.
std::optional<QString> node_name(const QString& text, const QString& separator) {
    const int cut = 5 + separator.size();
    if (text.size() < cut) return std::nullopt;
    return text.left(text.size() - cut);
}

void tree_load(QTreeWidget* tree, db::Connection& conn, const DepartmentTreeSpec& spec) {
    // The branches the user opened stay open when the tree is built again (after a save or a
    // delete); a first build opens the root alone.
    const QSet<QString> was_open = open_branches(tree);
    // Must be read before clear(), which deletes the current node.
    const QString current = tree->currentItem() ? node_key(tree->currentItem()) : QString();
    tree->clear();
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree->setFrameShape(QFrame::Box);
    tree->setFrameShadow(QFrame::Plain);
    QTreeWidgetItem* root = add_node(tree, nullptr, spec.root_text, QStringLiteral("ROOT"), 1);
    const auto people = people_tags(spec.people);

    std::optional<db::DbError> failure;
    QList<Department> tops;
    build_step(failure, [&] { tops = first_level_departments(conn); });
    for (const auto& [top_name, top_number] : tops) {
        QTreeWidgetItem* top = add_named_node(tree, root, top_name, top_number, spec.separator, spec.top_tag, 3);
        // Declared inside the loop so that a failed query leaves it empty instead of holding the
        // previous department's list.
        QList<Department> subs;
        build_step(failure, [&] { subs = departments_under(conn, top_name); });
        for (const auto& [sub_name, sub_number] : subs) {
            QTreeWidgetItem* sub =
                add_named_node(tree, top, sub_name, sub_number, spec.separator, QStringLiteral("bmmc"), 2);
            if (people)
                add_people(tree, sub, conn, spec.people, sub_name, QString::fromLatin1(people->sub_tag), spec.separator,
                           failure);
        }
        if (people)
            add_people(tree, top, conn, spec.people, top_name, QString::fromLatin1(people->top_tag), spec.separator,
                       failure);
    }
    root->setExpanded(true);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString key = node_key(*it);
        if (was_open.contains(key)) (*it)->setExpanded(true);
        // A node that is gone leaves nothing made current here; of several with the same key the
        // last wins. This does not emit itemClicked, so a callback given to on_node_chosen is not
        // run.
        if (!current.isEmpty() && key == current) tree->setCurrentItem(*it);
    }
    if (failure) throw *failure;
}

}  // namespace vellidor::reference
