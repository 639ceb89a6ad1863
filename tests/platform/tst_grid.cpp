#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/recordset_model.h"
#include "platform/windows/focus_marks.h"
#include "ui_driver.h"
#include "waits.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace vellidor;
using grid::Grid;
using grid::GridColumn;

// The grid as a user drives it: clicks and keys on the real table, checked against what it
// shows and what the table holds.
class TestGrid : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    int n_ = 0;
    std::unique_ptr<DataControl> dc_;
    std::unique_ptr<DataControl> list_;
    std::unique_ptr<Grid> grid_;
    std::unique_ptr<QAbstractItemModelTester> tester_;

    QString db_text(const QString& sql, const QVariantList& params = {}) {
        db::Connection c(path_);
        return c.scalar(sql, params).toString();
    }

    void click_cell(int row, int column) {
        auto* view = grid_->view();
        const QRect r = view->visualRect(view->model()->index(row, column));
        QVERIFY2(r.isValid(), "cell not visible");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Where the keys go. A list closed as the user types into its box was a window of its own;
    // the offscreen platform does not hand the activation back when it closes, as a desktop does.
    QWidget* focus() {
        if (!QApplication::focusWidget()) {
            grid_->window()->activateWindow();
            if (!QTest::qWaitForWindowActive(grid_->window(), test::kWait)) qFatal("the grid did not become active again");
        }
        return QApplication::focusWidget();
    }

    // Types into the current cell as a user would: F2 opens the editor (a click on a drop-down
    // cell has opened it, with its list), the text replaces what it held, Enter hands it in.
    // Each key goes where the focus is, as a user's keys do.
    void type_into_current(const QString& text, bool enter = true) {
        if (!grid_->is_editing()) QTest::keyClick(grid_->view(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor);
        QVERIFY(editor != grid_->view());
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
        if (auto* combo = qobject_cast<QComboBox*>(grid_->view()->open_editor()); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        for (const QChar c : text) QTest::keyClick(focus(), c.toLatin1());
        if (enter) {
            QTest::keyClick(focus(), Qt::Key_Return);
            QCoreApplication::processEvents();  // the editor hands its text in once the key is done
        }
    }

    void show_grid() {
        grid_->resize(700, 300);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowActive(grid_.get(), test::kWait));
    }

    // The item column picks from the master list, as the panel settings' grids do.
    void show_grid_with_drop_down() {
        list_ = std::make_unique<DataControl>();
        list_->set_connection_string(path_);
        list_->set_record_source({"SELECT * FROM master ORDER BY xc", {}, "master"});
        list_->refresh();
        grid_->set_drop_down(1, list_.get(), "jyxm");
        grid_->set_allow_update(true);
        show_grid();
    }

private slots:
    void initTestCase() {
        dialogs::seam::activate();
        windows::install_focus_marks();  // as the program does
    }

    void init() {
        dialogs::seam::clear();
        path_ = dir_.filePath(QString("grid%1.db").arg(++n_));
        {
            QFile f(path_);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        db::Connection c(path_);
        c.exec("CREATE TABLE items (idh INTEGER PRIMARY KEY AUTOINCREMENT, xc INTEGER, jyxm TEXT, jydj REAL, dw TEXT)");
        c.exec("INSERT INTO items (xc, jyxm, jydj, dw) VALUES (1, 'ALT', 5, 'U/L'), (2, 'AST', 6, 'U/L'), (3, 'GGT', 7, 'U/L')");
        c.exec("CREATE TABLE master (xc INTEGER, jyxm TEXT, jydj REAL)");
        c.exec("INSERT INTO master VALUES (1, 'TBIL', 8), (2, 'DBIL', 9), (3, 'TP', 10)");

        dc_ = std::make_unique<DataControl>();
        dc_->set_connection_string(path_);
        dc_->set_record_source({"SELECT * FROM items ORDER BY idh", {}, "items"});
        grid_ = std::make_unique<Grid>();
        tester_ = std::make_unique<QAbstractItemModelTester>(grid_->model(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        GridColumn fee{QString::fromUtf8("单价"), "jydj"};
        fee.format = grid::NumberFormat::GeneralNumber;
        fee.number = true;
        GridColumn hidden{QString::fromUtf8("单位"), "dw"};
        hidden.hidden = true;
        grid_->set_columns({{QString::fromUtf8("项次"), "xc"}, {QString::fromUtf8("检验项目"), "jyxm"}, fee, hidden});
        grid_->set_data_control(dc_.get());
        dc_->refresh();
    }

    void cleanup() {
        tester_.reset();
        grid_.reset();
        list_.reset();
        dc_.reset();
    }

    // A grid holding the focus is marked whether or not it has rows: one with rows on its current
    // cell, an empty one (the first day's) all over, one with only the new-row line on that line.
    void a_focused_grid_is_marked_data() {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("new_row_line");
        QTest::newRow("rows") << true << false;
        QTest::newRow("no rows") << false << false;
        QTest::newRow("no rows, the new-row line") << false << true;
    }
    void a_focused_grid_is_marked() {
        QFETCH(bool, rows);
        QFETCH(bool, new_row_line);
        if (!rows) {
            db::Connection(path_).exec("DELETE FROM items");
            dc_->refresh();
        }
        grid_->set_allow_add_new(new_row_line);
        show_grid();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid_->view()));
        QCOMPARE(grid_->view()->currentIndex().isValid(), rows || new_row_line);
        QVERIFY(test::shows_focus(grid_->view()));
    }

    void shows_caption_bar_columns_and_rows() {
        grid_->set_caption(QString::fromUtf8("肝功检验项目设置"));
        show_grid();
        QVERIFY(grid_->caption_bar()->isVisible());
        QCOMPARE(grid_->caption_bar()->text(), QString::fromUtf8("肝功检验项目设置"));
        QCOMPARE(grid_->view()->model()->rowCount(), 3);
        QCOMPARE(grid_->view()->model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("检验项目"));
        QVERIFY(grid_->view()->isColumnHidden(3));
        QCOMPARE(grid_->display_text(2, 1), QString("GGT"));
        QCOMPARE(grid_->current_row(), 0);
        QCOMPARE(grid_->view()->currentIndex().row(), 0);
    }

    void current_row_is_shared_both_ways() {
        show_grid();
        QSignalSpy row_events(grid_.get(), &Grid::current_row_event);
        click_cell(2, 1);
        QCOMPARE(dc_->recordset().position(), 2);
        QCOMPARE(grid_->text(1), QString("GGT"));
        QVERIFY(row_events.count() >= 1);
        QCOMPARE(row_events.last().at(0).toInt(), 2);

        dc_->recordset().move_first();  // a move by code moves the grid
        QCOMPARE(grid_->view()->currentIndex().row(), 0);
        QTest::keyClick(grid_->view(), Qt::Key_Down);
        QCOMPARE(dc_->recordset().position(), 1);
    }

    void a_changed_row_is_written_when_the_grid_leaves_it() {
        show_grid();
        grid_->set_allow_update(true);
        click_cell(1, 1);
        type_into_current("AST2");
        QCOMPARE(grid_->text(1), QString("AST2"));
        QCOMPARE(db_text("SELECT jyxm FROM items WHERE xc = 2"), QString("AST"));  // not yet
        click_cell(0, 1);
        QCOMPARE(db_text("SELECT jyxm FROM items WHERE xc = 2"), QString("AST2"));
    }

    void without_allow_update_typing_changes_nothing() {
        show_grid();
        click_cell(1, 1);
        QTest::keyClicks(grid_->view(), "XYZ");
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        QVERIFY(!grid_->is_editing());
        click_cell(0, 1);
        QCOMPARE(grid_->display_text(1, 1), QString("AST"));
        QCOMPARE(db_text("SELECT jyxm FROM items WHERE xc = 2"), QString("AST"));
        QVERIFY(!dc_->recordset().has_pending());
    }

    void the_new_row_line_adds_rows_only_while_allowed() {
        show_grid();
        QCOMPARE(grid_->view()->model()->rowCount(), 3);
        grid_->set_allow_add_new(true);
        QCOMPARE(grid_->view()->model()->rowCount(), 4);
        click_cell(3, 1);
        QVERIFY(dc_->recordset().eof());
        type_into_current("TP");
        QCOMPARE(dc_->recordset().record_count(), 4);
        QCOMPARE(dc_->recordset().position(), 3);
        QCOMPARE(grid_->view()->model()->rowCount(), 5);
        QCOMPARE(grid_->view()->currentIndex().row(), 3);  // still on the row just added
        click_cell(3, 1);  // a click on the current cell, then typing at once, takes the keys
        QTest::keyClicks(grid_->view(), "X");
        QVERIFY(grid_->is_editing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!grid_->is_editing());
        QCOMPARE(grid_->text(1), QString("TP"));
        // Updates are off, yet the row being added takes its other cells.
        QTest::keyClick(grid_->view(), Qt::Key_Right);
        type_into_current("12");
        QCOMPARE(grid_->text(2), QString("12"));
        QCOMPARE(db_text("SELECT COUNT(*) FROM items"), QString("3"));
        QTest::keyClick(grid_->view(), Qt::Key_Up);  // leaving it writes it
        QCOMPARE(db_text("SELECT jydj FROM items WHERE jyxm = 'TP'"), QString("12"));
        QCOMPARE(dc_->recordset().position(), 2);

        grid_->set_allow_add_new(false);
        QCOMPARE(grid_->view()->model()->rowCount(), 4);
        QCOMPARE(dc_->recordset().position(), 2);
        QCOMPARE(grid_->view()->currentIndex().row(), 2);
    }

    void the_new_row_line_going_away_leaves_no_row_shown_current() {
        show_grid();
        grid_->set_allow_add_new(true);
        click_cell(3, 1);  // the new-row line: the recordset after its last row
        QVERIFY(dc_->recordset().eof());
        grid_->set_allow_add_new(false);
        QCOMPARE(grid_->view()->model()->rowCount(), 3);
        QVERIFY(dc_->recordset().eof());
        QCOMPARE(grid_->view()->currentIndex().row(), -1);
        QVERIFY(!grid_->view()->selectionModel()->hasSelection());
    }

    void escape_drops_an_unwritten_new_row() {
        show_grid();
        grid_->set_allow_add_new(true);
        click_cell(3, 1);
        type_into_current("TP");
        QTest::keyClick(grid_->view(), Qt::Key_Escape);
        QCOMPARE(dc_->recordset().record_count(), 3);
        QCOMPARE(grid_->view()->model()->rowCount(), 4);
        click_cell(0, 1);
        QCOMPARE(db_text("SELECT COUNT(*) FROM items"), QString("3"));
    }

    void delete_key_takes_the_selected_row_only_with_allow_delete() {
        show_grid();
        auto* header = grid_->view()->verticalHeader();
        const int y = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->width() / 2, y));
        QCOMPARE(dc_->recordset().position(), 1);
        QVERIFY(grid_->view()->selectionModel()->isRowSelected(1, {}));
        QTest::keyClick(grid_->view(), Qt::Key_Delete);
        QCOMPARE(db_text("SELECT COUNT(*) FROM items"), QString("3"));

        grid_->set_allow_delete(true);
        QTest::keyClick(grid_->view(), Qt::Key_Delete);
        QCOMPARE(db_text("SELECT COUNT(*) FROM items"), QString("2"));
        QCOMPARE(db_text("SELECT COUNT(*) FROM items WHERE jyxm = 'AST'"), QString("0"));
        QCOMPARE(grid_->view()->model()->rowCount(), 2);
        QCOMPARE(grid_->view()->currentIndex().row(), 1);  // the row after it, in its place
        QCOMPARE(grid_->display_text(1, 1), QString("GGT"));
        QCOMPARE(grid_->current_row(), 1);  // and current in the recordset too
        QCOMPARE(grid_->text(1), QString("GGT"));

        // The last row deleted: the one before it becomes current.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->width() / 2, header->sectionViewportPosition(1) + header->sectionSize(1) / 2));
        QTest::keyClick(grid_->view(), Qt::Key_Delete);
        QCOMPARE(db_text("SELECT group_concat(jyxm) FROM items"), QString("ALT"));
        QCOMPARE(grid_->current_row(), 0);
        QCOMPARE(grid_->view()->currentIndex().row(), 0);
        QCOMPARE(grid_->text(1), QString("ALT"));
        QVERIFY(grid_->delete_current_row());
        QCOMPARE(grid_->current_row(), -1);
        QVERIFY(!grid_->delete_current_row());  // nothing left: nothing to delete
        QVERIFY(!grid_->view()->currentIndex().isValid());
    }

    // The delete guard is asked before anything changes: refused, the row stays, and so does the
    // text being typed into it, to be handed in afterwards.
    void a_refused_delete_changes_nothing() {
        int asked = 0;
        bool editing_when_asked = false;
        grid_->set_delete_guard([&] {
            ++asked;
            editing_when_asked = grid_->is_editing();
            return false;
        });
        grid_->set_allow_update(true);
        grid_->set_allow_delete(true);
        show_grid();
        click_cell(1, 1);
        type_into_current("ASTX", false);
        QVERIFY(!grid_->delete_current_row());
        QCOMPARE(asked, 1);
        QVERIFY(editing_when_asked);  // asked before the open cell was dropped
        QVERIFY(grid_->is_editing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid_->model()->rowCount(), 3);
        QCOMPARE(grid_->text(1), QString("ASTX"));
        // The record selector and the Delete key ask the same guard.
        auto* header = grid_->view()->verticalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->width() / 2, header->sectionViewportPosition(2) + header->sectionSize(2) / 2));
        QTest::keyClick(grid_->view(), Qt::Key_Delete);
        QCOMPARE(asked, 2);
        QCOMPARE(db_text("SELECT group_concat(jyxm) FROM items"), QString("ALT,ASTX,GGT"));
    }

    void cell_updating_comes_first_and_may_write_the_row_or_cancel() {
        show_grid();
        grid_->set_allow_update(true);
        QStringList order;
        bool refuse = false;
        connect(grid_.get(), &Grid::cell_updating, this, [&](int column, const QString& text, bool* cancel) {
            order << QString("updating %1 %2 old=%3").arg(column).arg(text, grid_->text(column));
            if (refuse) *cancel = true;
            else grid_->set_value(2, 99);  // another cell of the same row
        });
        connect(grid_.get(), &Grid::cell_updated, this, [&](int column) {
            order << QString("updated %1 now=%2").arg(column).arg(grid_->text(column));
        });
        click_cell(1, 1);
        type_into_current("X");
        QCOMPARE(order, QStringList({"updating 1 X old=AST", "updated 1 now=X"}));
        QCOMPARE(grid_->text(2), QString("99"));

        order.clear();
        refuse = true;
        type_into_current("Y");
        QCOMPARE(order.size(), 1);
        QCOMPARE(grid_->text(1), QString("X"));

        grid_->set_value(1, "Z");  // code writes raise no events
        QCOMPARE(order.size(), 1);
    }

    // What a user types is handed in with the cell events even when it equals what the cell
    // holds (its handlers may depend on more than the text); an editor opened and left without
    // typing hands nothing in.
    void the_same_text_typed_again_raises_the_cell_events_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");
        QTest::newRow("text, Enter") << 1 << "AST" << "enter";
        QTest::newRow("text, Tab") << 1 << "AST" << "tab";
        QTest::newRow("text, a click on another row") << 1 << "AST" << "click";
        QTest::newRow("number column, Enter") << 2 << "6" << "enter";
    }

    void the_same_text_typed_again_raises_the_cell_events() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        show_grid();
        grid_->set_allow_update(true);
        QSignalSpy updating(grid_.get(), &Grid::cell_updating);
        QSignalSpy updated(grid_.get(), &Grid::cell_updated);
        click_cell(1, column);
        type_into_current(typed, leave == "enter");
        if (leave == "tab") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (leave == "click") click_cell(2, column);
        QCoreApplication::processEvents();
        QCOMPARE(updating.count(), 1);
        QCOMPARE(updating.at(0).at(0).toInt(), column);
        QCOMPARE(updating.at(0).at(1).toString(), typed);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(grid_->model()->index(1, column).data(Qt::EditRole).toString(), typed);

        // Opened and left untouched: no events.
        click_cell(0, column);
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        QVERIFY(grid_->is_editing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        click_cell(2, column);
        QCOMPARE(updating.count(), 1);
        QCOMPARE(updated.count(), 1);
    }

    void a_number_column_takes_only_finite_numbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("stored");  // in the table, once the row is left
        QTest::newRow("overflow") << "1e309" << false << "6";
        QTest::newRow("NaN") << "NaN" << false << "6";
        QTest::newRow("inf") << "inf" << false << "6";
        QTest::newRow("comma") << "," << false << "6";
        QTest::newRow("decimal comma") << "1,5" << false << "6";
        QTest::newRow("word") << "abc" << false << "6";
        QTest::newRow("decimal") << "12.5" << true << "12.5";
        QTest::newRow("negative") << "-3" << true << "-3";
        QTest::newRow("blanks around") << " 7 " << true << "7";
        QTest::newRow("exponent") << "1e3" << true << "1000";
        QTest::newRow("emptied") << "" << true << "";
    }
    void a_number_column_takes_only_finite_numbers() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, stored);
        show_grid();
        grid_->set_allow_update(true);
        click_cell(1, 2);
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(line);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (taken) {
            QCOMPARE(dialogs::seam::shown().size(), 0);
            QVERIFY(!grid_->is_editing());
        } else {
            // Told, and the cell stays in edit with what was typed.
            QCOMPARE(dialogs::seam::shown().size(), 1);
            QCOMPARE(dialogs::seam::shown().at(0).text, QString::fromUtf8("单价只能填数字，请重新输入！"));
            QCOMPARE(dialogs::seam::shown().at(0).icon, dialogs::Icon::Exclamation);
            QVERIFY(grid_->is_editing());
            QCOMPARE(QApplication::focusWidget(), line);
            QCOMPARE(line->text(), typed);
            QTest::keyClick(line, Qt::Key_Escape);
            QVERIFY(!grid_->is_editing());
        }
        click_cell(0, 1);
        QCOMPARE(db_text("SELECT jydj FROM items WHERE xc = 2"), stored);
        QCOMPARE(grid_->display_text(1, 2), stored);
    }

    void a_refused_number_holds_its_cell_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Tab") << "tab";
        QTest::newRow("Down") << "down";
        QTest::newRow("click on another row") << "click";
        QTest::newRow("record selector") << "selector";
        QTest::newRow("handed in by code") << "code";
    }
    void a_refused_number_holds_its_cell() {
        QFETCH(QString, way);
        show_grid();
        grid_->set_allow_update(true);
        QSignalSpy updating(grid_.get(), &Grid::cell_updating);
        QSignalSpy moved(grid_.get(), &Grid::current_row_event);
        click_cell(1, 2);
        moved.clear();
        type_into_current("1e309", false);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(line);
        if (way == "tab") {
            QTest::keyClick(line, Qt::Key_Tab);
        } else if (way == "down") {
            QTest::keyClick(line, Qt::Key_Down);
        } else if (way == "click") {
            click_cell(2, 1);
        } else if (way == "selector") {
            auto* header = grid_->view()->verticalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->width() / 2, header->sectionViewportPosition(2) + header->sectionSize(2) / 2));
        } else {
            QVERIFY(!grid_->commit_edit(grid::Refusal::SaidEveryTime));
        }
        QCoreApplication::processEvents();
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(grid_->is_editing());
        QCOMPARE(line->text(), QString("1e309"));
        QCOMPARE(QApplication::focusWidget(), line);
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(1, 2));
        QVERIFY(!grid_->view()->selectionModel()->isRowSelected(2, {}));
        QCOMPARE(grid_->current_row(), 1);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(updating.count(), 0);
        QCOMPARE(grid_->text(2), QString("6"));

        // Corrected, it goes in as any number does.
        line->selectAll();
        QTest::keyClicks(line, "8.5");
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!grid_->is_editing());
        QCOMPARE(grid_->text(2), QString("8.5"));
        QCOMPARE(dialogs::seam::shown().size(), 1);
    }

    void focus_leaving_the_grid_hands_no_refused_number_in() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(other);
        grid_->setParent(&window);
        auto give_back = qScopeGuard([this] { grid_->setParent(nullptr); });  // the fixture deletes it
        layout->addWidget(grid_.get());
        window.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kWait));
        grid_->set_allow_update(true);
        click_cell(1, 2);
        type_into_current("NaN", false);
        QTest::mouseClick(other, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), other);
        QVERIFY(grid_->is_editing());  // kept, to be corrected or dropped
        QCOMPARE(dialogs::seam::shown().size(), 0);
        QCOMPARE(grid_->text(2), QString("6"));
        QVERIFY(!grid_->commit_edit(grid::Refusal::SaidEveryTime));  // a save button handing the cell in is told
        QCOMPARE(dialogs::seam::shown().size(), 1);
        grid_->cancel_edit();
    }

    // Tab keeps moving among the cells; Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the
    // controls after and before it, browsing or typing (the typed text handed in first).
    void ctrl_tab_leaves_the_grid_data() {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("real_backtab");  // a desktop gives Shift+Tab as Backtab
        QTest::newRow("browsing, Ctrl+Tab") << false << false << false;
        QTest::newRow("browsing, Ctrl+Shift+Tab") << false << true << false;
        QTest::newRow("browsing, Ctrl+Backtab") << false << true << true;
        QTest::newRow("typing, Ctrl+Tab") << true << false << false;
        QTest::newRow("typing, Ctrl+Shift+Tab") << true << true << false;
    }
    void ctrl_tab_leaves_the_grid() {
        QFETCH(bool, typing);
        QFETCH(bool, back);
        QFETCH(bool, real_backtab);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        before->setObjectName("before");
        layout->addWidget(before);
        grid_->setParent(&window);
        auto give_back = qScopeGuard([this] { grid_->setParent(nullptr); });  // the fixture deletes it
        layout->addWidget(grid_.get());
        auto* after = new QLineEdit(&window);
        after->setObjectName("after");
        layout->addWidget(after);
        window.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kWait));
        grid_->set_allow_update(true);
        click_cell(0, 1);
        QTest::keyClick(grid_->view(), Qt::Key_Tab);
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(0, 2));
        QCOMPARE(QApplication::focusWidget(), grid_->view());
        if (typing) type_into_current("15", false);
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier | (back ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::keyClick(QApplication::focusWidget(), real_backtab ? Qt::Key_Backtab : Qt::Key_Tab, ctrl);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), back ? before : after);
        QVERIFY(!grid_->is_editing());
        QCOMPARE(grid_->text(2), QString(typing ? "15" : "5"));
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(0, 2));
    }

    void ctrl_tab_keeps_a_refused_number_in_its_cell() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        grid_->setParent(&window);
        auto give_back = qScopeGuard([this] { grid_->setParent(nullptr); });  // the fixture deletes it
        layout->addWidget(grid_.get());
        layout->addWidget(new QLineEdit(&window));
        window.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kWait));
        grid_->set_allow_update(true);
        click_cell(0, 2);
        type_into_current("x", false);
        QWidget* editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(dialogs::seam::last_text(), QString::fromUtf8("单价只能填数字，请重新输入！"));
        QCOMPARE(QApplication::focusWidget(), editor);
        QVERIFY(grid_->is_editing());
        grid_->cancel_edit();
    }

    void drop_down_pick_writes_the_cell_and_moves_its_list() {
        show_grid_with_drop_down();
        QSignalSpy picked(grid_.get(), &Grid::row_picked);
        QSignalSpy updated(grid_.get(), &Grid::cell_updated);
        click_cell(0, 1);
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(grid_->view()->open_editor());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(1), QString("DBIL"));
        combo->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), test::kWait);
        // A drop-down grid: its one column under the caption of the cell's column.
        auto* list_view = qobject_cast<QTableView*>(combo->view());
        QVERIFY(list_view);
        QVERIFY(list_view->horizontalHeader()->isVisible());
        QCOMPARE(list_view->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("检验项目"));
        combo->view()->setCurrentIndex(combo->model()->index(1, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toInt(), 1);
        QCOMPARE(picked.at(0).at(1).toInt(), 1);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(grid_->text(1), QString("DBIL"));
        QCOMPARE(list_->recordset().text("jydj"), QString("9"));
        QVERIFY(!grid_->is_editing());
    }

    void a_value_list_column_is_chosen_from_its_entries_alone() {
        const QStringList values{QString::fromUtf8("阴性（－）"), QString::fromUtf8("阳性（＋）"),
                                 QString::fromUtf8("弱阳（±）")};
        GridColumn result{QString::fromUtf8("检验结果"), "jyxm"};
        result.value_list = values;
        grid_->set_column(1, result);
        grid_->set_allow_update(true);
        show_grid();
        QSignalSpy updated(grid_.get(), &Grid::cell_updated);
        QSignalSpy picked(grid_.get(), &Grid::row_picked);

        click_cell(0, 1);
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(grid_->view()->open_editor());
        QVERIFY(combo);
        QVERIFY(!combo->isEditable());  // nothing else can be typed
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
        QCOMPARE(entries, values);
        // A stored text outside the list stays when nothing is chosen, and letters choose nothing.
        QTest::keyClicks(combo, "xyz");
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!grid_->is_editing());
        QCOMPARE(grid_->text(1), QString("ALT"));
        QCOMPARE(updated.count(), 0);

        // Row keys in the closed list move the row and choose nothing.
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        combo = qobject_cast<QComboBox*>(grid_->view()->open_editor());
        QVERIFY(combo);
        QTest::keyClick(combo, Qt::Key_Down);
        QCoreApplication::processEvents();
        QCOMPARE(grid_->current_row(), 1);
        QCOMPARE(grid_->display_text(0, 1), QString("ALT"));
        QCOMPARE(updated.count(), 0);

        // An entry chosen from the open list is written exactly as shown, once.
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        combo = qobject_cast<QComboBox*>(grid_->view()->open_editor());
        QVERIFY(combo);
        combo->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), test::kWait);
        combo->view()->setCurrentIndex(combo->model()->index(2, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!grid_->is_editing());
        QCOMPARE(grid_->text(1), values.at(2));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(picked.count(), 0);
        click_cell(0, 0);  // leaving the row writes it
        QCOMPARE(db_text("SELECT jyxm FROM items WHERE xc = 2"), values.at(2));

        // Reopened, the editor stands on the stored entry.
        click_cell(1, 1);
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        combo = qobject_cast<QComboBox*>(grid_->view()->open_editor());
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex(), 2);
        grid_->cancel_edit();
    }

    void drop_down_takes_free_typing() {
        show_grid_with_drop_down();
        QSignalSpy picked(grid_.get(), &Grid::row_picked);
        QSignalSpy typed(grid_.get(), &Grid::cell_text_changed);
        click_cell(2, 1);
        type_into_current("NEW ITEM");
        QCOMPARE(grid_->text(1), QString("NEW ITEM"));
        QCOMPARE(picked.count(), 0);
        QVERIFY(typed.count() >= 1);
        QCOMPARE(typed.last().at(0).toInt(), 1);
        QCOMPARE(typed.last().at(1).toString(), QString("NEW ITEM"));
    }

    void row_keys_in_a_closed_drop_down_move_the_row_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");  // where the grid is afterwards
        QTest::newRow("Down") << int(Qt::Key_Down) << 2;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 2;
    }
    void row_keys_in_a_closed_drop_down_move_the_row() {
        QFETCH(int, key);
        QFETCH(int, row);
        show_grid_with_drop_down();
        QSignalSpy picked(grid_.get(), &Grid::row_picked);
        click_cell(1, 1);
        type_into_current("XY", false);
        QVERIFY(qobject_cast<QComboBox*>(grid_->view()->open_editor()));
        QTest::keyClick(focus(), Qt::Key(key));
        QCoreApplication::processEvents();
        // The typed text is taken for the row left, never a line of the list.
        QCOMPARE(picked.count(), 0);
        QVERIFY(!grid_->is_editing());
        QCOMPARE(grid_->current_row(), row);
        QCOMPARE(grid_->display_text(1, 1), QString("XY"));
        QCOMPARE(db_text("SELECT jyxm FROM items WHERE xc = 2"), QString("XY"));
        QCOMPARE(list_->recordset().position(), 0);

        // The wheel over a closed drop-down does not step it either, and Alt+Down opens it. The
        // cell is reached by the keyboard, where a click opens a list on grids that ask for it.
        grid_->view()->setCurrentIndex(grid_->view()->model()->index(1, 1));
        QTest::keyClick(grid_->view(), Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(grid_->view()->open_editor());
        QVERIFY(combo);
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        QCOMPARE(combo->currentText(), QString("XY"));
        QCOMPARE(picked.count(), 0);
        QTest::keyClick(focus(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), test::kWait);
        combo->hidePopup();
    }

    void enter_on_a_typed_name_of_the_list_takes_it_once() {
        show_grid_with_drop_down();
        QSignalSpy picked(grid_.get(), &Grid::row_picked);
        QSignalSpy updating(grid_.get(), &Grid::cell_updating);
        QSignalSpy updated(grid_.get(), &Grid::cell_updated);
        static QStringList warnings;
        warnings.clear();
        {
            const QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                    // The offscreen platform's own notes (of the list the click opens among them)
                    // are no concern of the grid.
                    if (type != QtDebugMsg && type != QtInfoMsg && !text.contains("propagateSizeHints") &&
                        !text.startsWith("This plugin does not support"))
                        warnings << text;
                });
            const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
            click_cell(0, 1);
            type_into_current("DBIL");
        }
        QCOMPARE(warnings.join(" / "), QString());
        QVERIFY(!grid_->is_editing());
        QCOMPARE(grid_->text(1), QString("DBIL"));
        QCOMPARE(updating.count(), 1);
        QCOMPARE(updated.count(), 1);
        // A name of the list, confirmed, is a pick of its line.
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(1).toInt(), 1);
        QCOMPARE(list_->recordset().text("jydj"), QString("9"));
    }

    void a_refreshed_drop_down_keeps_what_is_typed() {
        show_grid_with_drop_down();
        // A filter on the typed text, as a pick list narrowed while the user types.
        connect(grid_.get(), &Grid::cell_text_changed, this, [&](int, const QString& text) {
            list_->set_record_source({"SELECT * FROM master WHERE jyxm LIKE ? ORDER BY xc", {text + "%"}, "master"});
            list_->refresh();
        });
        click_cell(0, 1);
        type_into_current("TB", false);
        auto* combo = qobject_cast<QComboBox*>(grid_->view()->open_editor());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->currentText(), QString("TB"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid_->text(1), QString("TB"));
    }

    void keys_are_reported_in_the_table_and_in_editors() {
        show_grid();
        grid_->set_allow_update(true);
        QSignalSpy keys(grid_.get(), &Grid::grid_key_down);
        click_cell(0, 1);
        QTest::keyClick(grid_->view(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(keys.last().at(0).toInt(), int(Qt::Key_Down));
        QCOMPARE(keys.last().at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        keys.clear();
        type_into_current("A");
        QCOMPARE(keys.count(), 3);  // F2 in the table, then A and Return in the editor
        QCOMPARE(keys.at(1).at(0).toInt(), int(Qt::Key_A));
    }

    // Enter moves down the entry column: each value typed lands in its own row, never over the
    // one typed before it.
    void enter_moves_down_the_entry_column() {
        grid_->set_enter_column(2);
        grid_->set_allow_update(true);
        show_grid();
        click_cell(0, 2);
        for (const char* fee : {"11", "12"}) {
            // The first key typed on the current cell opens its editor, the others go into it.
            for (const char* c = fee; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(2, 2));
        QCOMPARE(dc_->recordset().position(), 2);
        QCOMPARE(grid_->display_text(0, 2), QString("11"));
        QCOMPARE(grid_->display_text(1, 2), QString("12"));
        QCOMPARE(db_text("SELECT jydj FROM items WHERE xc = 1"), QString("11"));  // written on leaving the row
        QVERIFY(!grid_->is_editing());

        // From another column Enter goes to the entry column of the same row.
        click_cell(1, 1);
        QTest::keyClick(grid_->view(), Qt::Key_Return);
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(1, 2));

        // A refused number keeps its cell and its editor.
        QTest::keyClick(grid_->view(), 'x');
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(1, 2));
        QVERIFY(grid_->is_editing());
        QCOMPARE(dialogs::seam::last_text(), QString::fromUtf8("单价只能填数字，请重新输入！"));
    }

    void without_an_entry_column_enter_keeps_the_cell() {
        grid_->set_allow_update(true);
        show_grid();
        click_cell(0, 2);
        type_into_current("11");
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(0, 2));
        QCOMPARE(grid_->display_text(0, 2), QString("11"));
    }

    void arrows_can_wrap_from_row_to_row() {
        show_grid();
        click_cell(0, 2);  // the last shown column (the fourth is hidden)
        QTest::keyClick(grid_->view(), Qt::Key_Right);
        QCOMPARE(grid_->view()->currentIndex().row(), 0);  // stays without wrapping
        grid_->set_wrap_cell_pointer(true);
        QTest::keyClick(grid_->view(), Qt::Key_Right);
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(1, 0));
        QCOMPARE(dc_->recordset().position(), 1);
        QTest::keyClick(grid_->view(), Qt::Key_Left);
        QCOMPARE(grid_->view()->currentIndex(), grid_->view()->model()->index(0, 2));
    }

    void a_row_that_cannot_be_written_is_reported_and_kept() {
        {
            db::Connection c(path_);
            c.exec("CREATE TRIGGER no_change BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'read only'); END");
        }
        show_grid();
        grid_->set_allow_update(true);
        click_cell(1, 1);
        type_into_current("X");
        click_cell(2, 1);
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(dialogs::seam::last_text().contains("read only"));
        QCOMPARE(dc_->recordset().position(), 1);  // the grid stays on the row it could not leave
        QCOMPARE(grid_->view()->currentIndex().row(), 1);
        QVERIFY(dc_->recordset().is_pending(1));
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
