#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/tool_dispatch.h"
#include "app/window_catalogue.h"
#include "common/date_text.h"
#include "common/session.h"
#include "platform/bar/bar.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "ui_driver.h"
#include "waits.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <memory>

using namespace vellidor;

namespace {

QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

}  // namespace

// Every window as it opens on a day's work: each column of each of its grids shows its caption
// and the texts it holds whole, at the program's fonts.
class TestWindowFit : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // A printed liver sheet and a susceptibility sheet of today, with a four-character name.
    void a_days_work() {
        f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, bgrq, sfzj, prt) "
               "VALUES (?, '肝功检验', '欧阳娜娜', '45', '岁', '女', '心血管内科病区', '司马医生', ?, 22.5, '已印')",
               {"SB" + QDate::currentDate().toString("yyMMdd") + "0001", today_at(9)});
        f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, bsfh, cdz, dw, bqts, bz_st, bz_en, dj) "
               "VALUES (?, 1, '谷丙转氨酶', 'ALT', '135.5', 'U/L', '↑', '0', '40', 10)",
               {"SB" + QDate::currentDate().toString("yyMMdd") + "0001"});
        f.exec("INSERT INTO vs_gjym_h (jydh, jyxm_ms, hzxm, bgrq, prt) VALUES (?, '杆菌试敏', '欧阳娜娜', ?, '已印')",
               {"VA" + QDate::currentDate().toString("yyMMdd") + "0001", today_at(10)});
    }

    static QString where(const QWidget* window, const grid::Grid* grid, const QString& column) {
        return window->objectName() + " " + grid->objectName() + " " + column;
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        test::grant_every_right();
        a_days_work();
    }
    void cleanup() { f.finish(); }

    // On the common desktop (1920 x 1080, unscaled, the program's fonts) the small windows drawn
    // by positions open from the main window at the size they are drawn to: every text in them
    // shows whole in its box, though the lines their fonts set are taller than some boxes.
    void the_small_windows_open_at_their_designed_size_data() {
        QTest::addColumn<QString>("tool");  // none: the login of the start-up
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("twips");
        QTest::newRow("用户登录") << "" << "frmLogin" << QSize(4695, 1875);
        QTest::newRow("服务器连接设置") << "Tool61" << "frmODBCLogon" << QSize(6135, 2805);
        QTest::newRow("关于") << "Tool59" << "frmAbout" << QSize(7110, 4200);
    }
    void the_small_windows_open_at_their_designed_size() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(QSize, twips);
        app::MainFrm main;
        main.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWait));
        std::unique_ptr<app::FrmLogin> login;
        QWidget* w = nullptr;
        if (tool.isEmpty()) {
            login = std::make_unique<app::FrmLogin>(main.bar(), &main);
            login->show();
            w = login.get();
        } else {
            main.bar().action(tool)->trigger();
            w = windows::instance(window);
        }
        QVERIFY(w && QTest::qWaitForWindowExposed(w, test::kWait));
        QCOMPARE(w->size(), QSize(windows::twips_to_pixels(twips.width()), windows::twips_to_pixels(twips.height())));
        login.reset();
        test::close_all_windows();
    }

    // On a 1600 x 1000 screen (the maximized main window's outer size; the work area is laid out
    // from it) a new sheet of a twenty-item panel or of a thirty-antibiotic list shows every row
    // at once.
    void a_long_sheet_is_read_without_scrolling_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("count");
        QTest::newRow("liver panel") << "SH_GGJY_DJb" << "INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, dw) VALUES (?, ?, 5, 'U/L')" << 20;
        QTest::newRow("bacilli") << "Vs_GjYm_Djb" << "INSERT INTO Vs_gjym_xmSZ (xc, kss, ksszl, jydj) VALUES (?, ?, '青霉素类', 1)" << 30;
    }
    void a_long_sheet_is_read_without_scrolling() {
        QFETCH(QString, window);
        QFETCH(QString, items);
        QFETCH(int, count);
        f.exec("INSERT INTO Vs_gjym_xmSZ_H (btmc, xmmc, sfbz, xmbh) VALUES ('杆菌', '杆菌药敏', 25, 'G')");
        for (int i = 1; i <= count; ++i) f.exec(items, {i, QString("第%1项检验项目").arg(i)});
        app::MainFrm main;
        main.resize(1600, 1000);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWait));
        QWidget* w = windows::open_window(window, false);
        QVERIFY(w);
        test::click(w, "Cmdadd");
        auto* view = test::find<grid::Grid>(w, "TDBGrid1")->view();
        QCOMPARE(view->model()->rowCount() >= count, true);
        const QRect last = view->visualRect(view->model()->index(count - 1, 1));
        QVERIFY2(last.isValid() && last.bottom() < view->viewport()->height(),
                 qPrintable(QString("row %1 ends at %2 of %3").arg(count).arg(last.bottom()).arg(view->viewport()->height())));
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        test::close_all_windows();
    }

    void every_grid_column_shows_its_caption_and_texts_data() {
        QTest::addColumn<QString>("window");
        for (const app::ToolDispatch& d : app::tool_dispatch())
            if (!d.is_exit() && windows::is_registered(QLatin1String(d.window)))
                QTest::newRow(d.window) << QString::fromLatin1(d.window);
    }
    void every_grid_column_shows_its_caption_and_texts() {
        QFETCH(QString, window);
        const app::ToolDispatch* d = app::dispatch_for_window(window);
        QWidget* w = windows::open_window(window, d && d->modal);
        QVERIFY2(w, qPrintable(test::last_message()));
        QCoreApplication::processEvents();
        for (grid::Grid* grid : w->findChildren<grid::Grid*>()) {
            grid::GridView* view = grid->view();
            const QAbstractItemModel* model = view->model();
            QStyle* style = view->style();
            const int header_margins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view->horizontalHeader());
            const int cell_margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            const QFontMetrics header_font(view->horizontalHeader()->font());
            const QFontMetrics cell_font(view->font());
            for (int c = 0; c < model->columnCount(); ++c) {
                if (view->isColumnHidden(c)) continue;
                const QString caption = model->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(view->columnWidth(c) >= header_font.horizontalAdvance(caption) + header_margins,
                         qPrintable(where(w, grid, caption)));
                for (int r = 0; r < std::min(model->rowCount(), 50); ++r) {
                    const QString text = model->index(r, c).data().toString();
                    QVERIFY2(view->columnWidth(c) >= cell_font.horizontalAdvance(text) + cell_margins,
                             qPrintable(where(w, grid, caption) + ": " + text));
                }
            }
        }
    }

    // A ward's name longer than the usual four characters shows whole in every ward box of the
    // record query, case analysis and statistics windows: the boxes follow their entries.
    void a_long_ward_shows_whole_in_its_box_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("record query, its search") << "ZH_JYjL_CXxG" << "A_Bmmc";
        QTest::newRow("record query, the sheet") << "ZH_JYjL_CXxG" << "Combo_2";
        QTest::newRow("case analysis, its filter") << "SH_xLjY_CxFx" << "Combo2";
        QTest::newRow("case analysis, the sheet") << "SH_xLjY_CxFx" << "Combo_2";
        QTest::newRow("statistics by patient") << "ZH_SfTj_RPT" << "A_Bmmc";
    }
    void a_long_ward_shows_whole_in_its_box() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        const QString ward = QStringLiteral("心血管内科第二病区（东院）");
        f.exec("INSERT INTO sys_bmsz (bmmc, sjbm) VALUES ('内一病区', '无'), (?, '无')", {ward});
        QWidget* w = test::open(window);
        QCoreApplication::processEvents();
        auto* combo = test::find<QComboBox>(w, box);
        QCOMPARE(combo->findText(ward) >= 0, true);
        // What the box shows of a picked entry: its edit field, less the line edit's side margins.
        const int room = combo->lineEdit()->width() - 4;
        const int needed = combo->lineEdit()->fontMetrics().horizontalAdvance(ward);
        QVERIFY2(room >= needed, qPrintable(QString("%1 of %2 px").arg(room).arg(needed)));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
