#include "app/main_tools.h"
#include "app/rights.h"
#include "app/tool_dispatch.h"

#include <QSet>
#include <QTest>

using namespace vellidor;
using app::Placement;

class TestToolDispatch : public QObject {
    Q_OBJECT

private slots:
    void the_order_of_comparison() {
        const QStringList expected = QString(
            "Tool5 Tool55 Tool19 Tool6 Tool57 Tool54 Tool56 Tool58 Tool8 Tool14 Tool50 Tool51 Tool10 Tool31 Tool36 "
            "Tool32 Tool34 Tool44 Tool37 Tool39 Tool40 Tool38 Tool41 Tool11 Tool12 Tool47 Tool48 Tool49 Tool52 "
            "Tool45 Tool53 Tool71 Tool72 Tool73 Tool78 Tool79 Tool80 Tool59 Tool81 Tool83 Tool61 Tool60 Tool87 "
            "Tool88 Tool89 Tool94 Tool95 Tool98 Tool96 Tool102 Tool103 Tool105 Tool104 Tool106 Tool85 Tool86 Tool84 "
            "Tool99 Tool100 Tool109 Tool108 Tool110 Tool111 Tool113 Tool114 Tool115 Tool116 Tool117 Tool119 "
            "Tool118 Tool120 Tool121 Tool124 Tool122 Tool70 Tool126 Tool127").split(' ');
        QStringList actual;
        for (const auto& d : app::tool_dispatch()) actual << d.tool;
        QCOMPARE(actual.size(), 77);
        QCOMPARE(actual, expected);
        QCOMPARE(QSet<QString>(actual.begin(), actual.end()).size(), 77);
    }

    void each_name_opens_its_window_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("height_cut");
        QTest::newRow("tidy-up") << "Tool5" << "Sys_XTYh" << true << "" << 0;
        QTest::newRow("rights editor") << "Tool55" << "sys_QXSZ" << true << "t28" << 400;
        QTest::newRow("version") << "Tool6" << "frmSplash" << true << "" << 0;
        QTest::newRow("departments") << "Tool57" << "sys_bmsz" << true << "" << 0;
        QTest::newRow("hospital header") << "Tool54" << "Sys_YYsz" << true << "t29" << 0;
        QTest::newRow("staff") << "Tool56" << "sys_gzry" << true << "" << 0;
        QTest::newRow("doctors") << "Tool58" << "SyS_SjYs" << true << "" << 400;
        QTest::newRow("hepatitis B") << "Tool8" << "GY_ygwx_JYdj" << true << "t1" << 500;
        QTest::newRow("hepatitis series") << "Tool14" << "GY_GYXL_jydj" << true << "t2" << 400;
        QTest::newRow("blood routine") << "Tool50" << "Xj_XcG_jyDj" << true << "t19" << 400;
        QTest::newRow("minerals") << "Tool51" << "xj_GTXL_jYdj" << true << "t11" << 400;
        QTest::newRow("liver") << "Tool11" << "SH_GGJY_DJb" << false << "t6" << 400;
        QTest::newRow("materials") << "Tool78" << "sys_ylmc" << false << "" << 0;
        QTest::newRow("hepatitis combination") << "Tool80" << "GY_ZHJY_DJB" << false << "t3" << 500;
        QTest::newRow("about") << "Tool59" << "frmAbout" << false << "" << 0;
        QTest::newRow("server") << "Tool61" << "frmODBCLogon" << false << "" << 0;
        QTest::newRow("backup") << "Tool60" << "sYS_ReS_BaK" << false << "" << 0;
        QTest::newRow("statistics") << "Tool81" << "ZH_SfTj_RPT" << false << "t31" << 400;
        QTest::newRow("other organisms settings") << "Tool106" << "Vs_QtYm_XmSz" << false << "t36" << 500;
        QTest::newRow("biochem custom settings") << "Tool113" << "SH_ZdY_jY_XMSZ" << false << "t33" << 500;
        QTest::newRow("immuno custom settings") << "Tool118" << "MY_ZDy_jY_XMSZ" << false << "t32" << 500;
        QTest::newRow("rheumatism settings") << "Tool44" << "Qt_FSJY_XmSz" << false << "t32" << 400;
        QTest::newRow("pathology") << "Tool126" << "QT_BlZd_DjB" << false << "t44" << 400;
        QTest::newRow("pathology query") << "Tool127" << "QT_BLZD_CxTjB" << false << "t44" << 400;
        QTest::newRow("antibiotics") << "Tool70" << "Vs_YPZHSZ_RpT" << false << "t36" << 400;
    }
    void each_name_opens_its_window() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(bool, modal);
        QFETCH(QString, right);
        QFETCH(int, height_cut);
        const app::ToolDispatch* d = app::find_dispatch(tool);
        QVERIFY(d);
        QCOMPARE(QString(d->window), window);
        QCOMPARE(d->modal, modal);
        QCOMPARE(QString(d->right), right);
        QCOMPARE(d->height_cut, height_cut);
        QCOMPARE(app::dispatch_for_window(window), d);
    }

    void eleven_windows_are_modal_and_one_name_is_the_exit() {
        QStringList modal;
        QStringList exits;
        for (const auto& d : app::tool_dispatch()) {
            if (d.modal) modal << d.tool;
            if (d.is_exit()) exits << d.tool;
        }
        QCOMPARE(modal, QString("Tool5 Tool55 Tool6 Tool57 Tool54 Tool56 Tool58 Tool8 Tool14 Tool50 Tool51").split(' '));
        QCOMPARE(exits, QStringList{"Tool19"});
        QCOMPARE(app::find_dispatch("Tool19")->placement, Placement::None);
    }

    void names_match_exactly() {
        QVERIFY(app::find_dispatch("Tool11"));
        QCOMPARE(app::find_dispatch("tool11"), nullptr);
        QCOMPARE(app::find_dispatch("Tool11 "), nullptr);
        QCOMPARE(app::find_dispatch("Tool7"), nullptr);
        QCOMPARE(app::find_dispatch("Tool23"), nullptr);
        QCOMPARE(app::find_dispatch("Tool0"), nullptr);
    }

    void every_name_is_a_tool_of_the_main_bar() {
        QSet<QString> buttons;
        for (const auto& t : app::main_tools())
            if (t.kind == bar::ToolKind::Button) buttons.insert(t.name);
        for (const auto& d : app::tool_dispatch()) QVERIFY2(buttons.contains(d.tool), d.tool);
        // Eight tools are known to no row: the two help tools, online service, the clock and the
        // four status panes.
        QCOMPARE(buttons.size(), 77 + 8);
    }

    // The right column of the dispatch and the tools each right switches off at login are one
    // and the same relation.
    void the_rights_govern_the_same_tools_as_the_dispatch() {
        QHash<QString, QString> governed;
        int flags = 0;
        for (const auto& rule : app::right_rules()) {
            if (rule.effect != app::RightEffect::Tools) {
                ++flags;
                continue;
            }
            for (const QString& t : rule.tools) {
                QVERIFY2(!governed.contains(t), qPrintable(t));
                governed.insert(t, rule.column);
            }
        }
        QCOMPARE(flags, 3);
        QCOMPARE(governed.size(), 67);
        for (const auto& d : app::tool_dispatch())
            QCOMPARE(QString(d.right), governed.value(d.tool));
    }

    void the_rights_are_applied_in_their_order() {
        QStringList order;
        for (const auto& rule : app::right_rules()) order << rule.column;
        QStringList expected;
        for (int i = 1; i <= 40; ++i) expected << QString("t%1").arg(i);
        expected << "t42" << "t41" << "t43" << "t44";
        QCOMPARE(order, expected);
        QCOMPARE(app::right_rules().last().tools, (QStringList{"Tool127", "Tool126"}));
    }

    void a_right_is_granted_only_by_true_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("granted");
        QTest::newRow("True") << QVariant("True") << true;
        QTest::newRow("blanks around") << QVariant("  True ") << true;
        QTest::newRow("False") << QVariant("False") << false;
        QTest::newRow("small letters") << QVariant("true") << false;
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("one") << QVariant(1) << false;
    }
    void a_right_is_granted_only_by_true() {
        QFETCH(QVariant, stored);
        QFETCH(bool, granted);
        QCOMPARE(app::right_granted(stored), granted);
    }
};

QTEST_MAIN(TestToolDispatch)
#include "tst_tool_dispatch.moc"
