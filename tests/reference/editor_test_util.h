#pragma once

// Helpers for driving the reference editors as a user would.

#include "common/session.h"
#include "platform/dialogs/dialogs.h"
#include "reference/reference_data_editor.h"
#include "test_db.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <utility>

namespace vellidor::test {

template <class T>
T* child(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    if (!found) qFatal("no control %s", qPrintable(name));
    return found;
}

inline QLineEdit* box(QWidget* window, int index) { return child<QLineEdit>(window, QStringLiteral("Text_%1").arg(index)); }

inline void click(QWidget* window, const QString& button) {
    QTest::mouseClick(child<QAbstractButton>(window, button), Qt::LeftButton);
}

// Replaces what the box holds, as typing (and committing from an input method) does.
inline void type_into(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    if (text.isEmpty()) return;
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

inline void type_into(QComboBox* combo, const QString& text) { type_into(combo->lineEdit(), text); }

inline QTreeWidgetItem* find_node(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

inline void click_node(QTreeWidget* tree, const QString& text) {
    tree->expandAll();
    QTreeWidgetItem* node = find_node(tree, text);
    if (!node) qFatal("no node %s", qPrintable(text));
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

inline void click_entry(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) qFatal("no entry %s", qPrintable(text));
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// The text of the last message shown (empty when none was).
inline QString last_message() {
    const auto& shown = dialogs::seam::shown();
    return shown.isEmpty() ? QString() : shown.last().text;
}

inline int count_rows(const QString& table) {
    return session::conn().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

// What every editor test sets up and tears down: start() gives a fresh database as the shared
// one and turns the dialogs seam on; open() loads and shows the window under test as w_, as its
// factory would; finish() deletes it and puts everything back. The test's init and cleanup slots
// call start and finish.
template <class Window>
class EditorFixture : public QObject {
protected:
    void start() {
        db_ = std::make_unique<TestDatabase>();
        db_->make_shared();
        dialogs::seam::activate();
        dialogs::seam::clear();
    }
    void finish() {
        delete w_;
        dialogs::seam::deactivate();
        session::reset_shared_state();
        db_.reset();
    }
    template <class... Args>
    Window* open(Args&&... args) {
        w_ = new Window(std::forward<Args>(args)...);
        w_->load();
        w_->show();
        if (!QTest::qWaitForWindowExposed(w_)) qFatal("window not shown");
        return w_;
    }
    // A disabled add button is edit mode.
    bool editing() const { return !child<QAbstractButton>(w_, QStringLiteral("Cmdadd"))->isEnabled(); }

    QPointer<Window> w_;

private:
    std::unique_ptr<TestDatabase> db_;
};

// A member of the reference-data editor family, opened from its configuration.
template <reference::ReferenceEditor Member>
class ReferenceEditorFixture : public EditorFixture<reference::ReferenceDataEditor> {
protected:
    reference::ReferenceDataEditor* open() { return EditorFixture::open(reference::reference_editor_config(Member)); }
};

}  // namespace vellidor::test
