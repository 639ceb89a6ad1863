#pragma once

#include "platform/grid/refusal.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemModel;
class QComboBox;

namespace vellidor::grid {

// Cell editors of a grid: a line edit, or on a drop-down column an editable combo box over the
// column's list (picking a line puts its text into the cell; any other text may be typed; a typed
// name of the list counts as a pick of its line), or on a column with a value list a closed
// combo box of its entries (choosing one writes it; nothing can be typed). Reports typing, keys
// and picks; holds the one editor a grid opens at a time; keeps a number column's refused text in
// its editor.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);

    // The list of a drop-down column; text_column is the list's column whose text a pick writes,
    // name the drop-down's control name (the objectName of its editor).
    void set_drop_down(int column, QAbstractItemModel* list, int text_column, const QString& name = {});
    void clear_drop_down(int column);
    QAbstractItemModel* drop_down_list(int column) const;
    // Whether the cell's editor is a list to pick from (a drop-down or a value list).
    bool picks_from_list(const QModelIndex& index) const;

    QWidget* open_editor() const { return open_editor_.data(); }

    // True when the editor's text may be handed to its cell. A number column's editor refuses a
    // text that is not a finite number (an empty one is no value and passes): the user is told,
    // through dialogs::system_message, and the editor gets the focus back, keeping the text.
    // As said says: once for a text (handing the same text in again refuses it silently, another
    // text that is no number is said again), or every time.
    bool accept_text(QWidget* editor, Refusal said);
    bool refuses(const QWidget* editor) const;  // the same test, telling no one

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void text_changed(int column, const QString& text);
    void key_down(int key, Qt::KeyboardModifiers modifiers);
    void pick_started(int column, int list_row);  // before the picked text is handed to the cell
    void picked(int column, int list_row);        // after it was

private:
    // A line of a drop-down's list picked: its text handed to the cell between pick_started and
    // picked, and the editor closed.
    void take_pick(QComboBox* combo, int column, int list_row);

    struct DropDown {
        QPointer<QAbstractItemModel> list;
        int text_column = 0;
        QString name;
    };
    QHash<int, DropDown> drop_downs_;
    mutable QPointer<QWidget> open_editor_;
    QObject* key_watch_ = nullptr;
    QObject* closed_drop_down_keys_ = nullptr;
    bool telling_ = false;
};

}  // namespace vellidor::grid
