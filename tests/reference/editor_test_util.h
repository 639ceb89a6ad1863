#pragma once

// What the editor tests share on top of the UI driver and the session fixture: the window under
// test made from its configuration, its array of boxes, and its editing state.

#include "common/session.h"
#include "reference/reference_data_editor.h"
#include "session_fixture.h"
#include "ui_driver.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <utility>

namespace vellidor::test {

// Two departments, 内科|B0001 and under it 检验科|B0002, with a person in each: 王医|G0001 and
// 李检|G0002.
inline void add_departments_with_staff() {
    auto& c = session::conn();
    c.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无'), ('B0002', '检验科', '内科')");
    c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH, bmbh) VALUES "
           "('内科', '王医', '主任', 'G0001', 'B0001'), ('检验科', '李检', '检验师', 'G0002', 'B0002')");
}

// Text(index) of the editor's array of boxes.
inline QLineEdit* box(QWidget* window, int index) { return find<QLineEdit>(window, QStringLiteral("Text_%1").arg(index)); }

// start() gives a fresh session; open() shows the window under test as w_; finish() deletes it
// and ends the session. The test's init and cleanup slots call start and finish.
template <class Window>
class EditorFixture : public QObject {
protected:
    void start() { session_.start(); }
    void finish() {
        delete w_;
        session_.finish();
    }
    template <class... Args>
    Window* open(Args&&... args) {
        w_ = new Window(std::forward<Args>(args)...);
        w_->load();
        show(w_);
        return w_;
    }
    // A disabled add button is edit mode.
    bool editing() const { return !find<QAbstractButton>(w_, QStringLiteral("Cmdadd"))->isEnabled(); }
    // With no row shown, 编辑 and 删除 each say so at once, in one message that asks nothing, and
    // neither opens the boxes (box stays locked).
    void edit_and_delete_say_there_is_no_row(QLineEdit* box) {
        for (const char* button : {"Cmdedit", "Cmddelete"}) {
            const qsizetype said = messages().size();
            click(w_, QString::fromLatin1(button));
            QCOMPARE(messages().size(), said + 1);
            QCOMPARE(last_message(), QStringLiteral("没有当前记录"));
            QCOMPARE(messages().last().buttons, dialogs::Buttons::Ok);
            QVERIFY(!editing());
            QVERIFY(box->isReadOnly());
        }
    }
    int count_rows(const QString& table) { return session_.count_rows(table); }

    QPointer<Window> w_;
    SessionFixture session_;
};

// A member of the reference-data editor family, opened from its configuration.
template <reference::ReferenceEditor Member>
class ReferenceEditorFixture : public EditorFixture<reference::ReferenceDataEditor> {
protected:
    reference::ReferenceDataEditor* open() { return EditorFixture::open(reference::reference_editor_config(Member)); }
};

}  // namespace vellidor::test
