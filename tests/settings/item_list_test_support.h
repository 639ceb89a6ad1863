#pragma once

// What the item-list tests share: a fresh database per test, the login's rights, the windows
// opened by name as the main window opens them, and a user's clicks and keys on their grid.

#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "settings/item_list_window.h"
#include "settings/register_windows.h"
#include "test_db.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace vellidor::test {

struct ItemListFixture {
    std::unique_ptr<TestDatabase> db;

    void start(bool can_edit = true, bool can_delete = true) {
        windows::close_all_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs::seam::activate();
        dialogs::seam::clear();
        windows::set_modal_blocking(false);
        db = std::make_unique<TestDatabase>();
        db->make_shared();
        session::shared().can_edit = can_edit;
        session::shared().can_delete = can_delete;
        settings::register_settings_windows();
    }

    void finish() {
        windows::close_all_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session::reset_shared_state();
        db.reset();
    }

    // Statements on the test's own connection to the file, as another program would see it.
    db::Connection& conn() { return session::conn(); }
    void exec(const QString& sql, const QVariantList& params = {}) { conn().exec(sql, params); }
    QString scalar(const QString& sql, const QVariantList& params = {}) { return conn().scalar(sql, params).toString(); }
    QStringList column(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        QSqlQuery q = conn().query(sql, params);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    template <class Form>
    Form* open(const QString& name) {
        auto* w = qobject_cast<Form*>(windows::open_window(name, false));
        if (w) {
            w->activateWindow();
            [&] { QVERIFY(QTest::qWaitForWindowActive(w)); }();
        }
        return w;
    }
};

inline QPushButton* button_of(settings::ItemListWindow* w, const char* name) {
    return w->button(QString::fromLatin1(name));
}

inline void click(settings::ItemListWindow* w, const char* name) {
    QPushButton* b = button_of(w, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

inline void click_cell(grid::Grid* g, int row, int column) {
    auto* view = g->view();
    if (view->currentIndex() == view->model()->index(row, column)) {
        // Already the current cell: a click would only start Qt's delayed editing.
        view->setFocus();
        return;
    }
    view->scrollTo(view->model()->index(row, column));
    const QRect r = view->visualRect(view->model()->index(row, column));
    QVERIFY2(r.isValid(), "cell not visible");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// F2 opens the cell's editor, the text replaces what it held, Enter hands it in.
inline void type_into_current(grid::Grid* g, const QString& text) {
    QTest::keyClick(g->view(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor);
    if (editor == g->view()) return;  // the cell takes no typing
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(editor, text);
    } else {
        // Chinese text arrives as an input method commits it.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(editor, &commit);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline void type_cell(grid::Grid* g, int row, int column, const QString& text) {
    click_cell(g, row, column);
    type_into_current(g, text);
}

}  // namespace vellidor::test
