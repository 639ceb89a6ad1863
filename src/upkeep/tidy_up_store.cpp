#include "upkeep/tidy_up_store.h"

#include "common/number_holds.h"
#include "platform/db/connection.h"

namespace vellidor::upkeep {

// A new sheet keeps its result rows in the table before its header row is saved, on this
// station or another; its live hold on the number keeps them. Rows under a number whose hold
// lapsed (their program ended without 确认 or 取消) go like any other rows without a header.
#define SPARING_HELD " and jydh not in (select jydh from sys_jydh_hold where " VELLIDOR_LIVE_HOLD ")"

// Reference rows missing their names first, then per test type the headers without a test
// number before the result rows whose number matches no header and no live hold. A result row
// with no number at all is left to the tables whose own line removes it; the explicit "is not
// null" keeps it even when its header table is empty, where NOT IN over no rows would be true.
const QVector<TidyUpStatement>& tidy_up_statements() {
    static const QVector<TidyUpStatement> statements{
        {"delete from sys_gzry where name='' or name is null or bmmc is null or bmmc=''", 50},  // 1
        {"delete from sys_bmsz where bmmc is null or bmmc=''", 0},  // 2
        {"delete from sys_sjys where bmmc is null or bmmc='' or ysmc is null or ysmc=''", 0},  // 3
        {"delete from sys_gsmc where yymc is null or yymc='' or jybm is null or jybm=''", 0},  // 4
        {"delete from sys_clsz where clmc is null or clmc=''", 100},  // 5
        {"delete from sh_ggjy_h where jydh is null or jydh=''", 0},  // 6
        {"delete from sh_ggjy_B where jydh is not null and jydh not in (select distinct jydh from sh_ggjy_h)" SPARING_HELD, 0},  // 7
        {"delete from sh_sgjy_h where jydh is null or jydh=''", 0},  // 8
        {"delete from SH_SGJY_B where jydh is not null and jydh not in (select distinct jydh from sh_sgjy_h)" SPARING_HELD, 0},  // 9
        {"delete from SH_ZHJY_H where jydh is null or jydh=''", 0},  // 10
        {"delete from SH_ZHJY_B where jydh is not null and jydh not in (select distinct jydh from SH_ZHJY_H)" SPARING_HELD, 200},  // 11
        {"delete from gy_ygwx_h where jydh is null or jydh=''", 0},  // 12
        {"delete from gy_ygwx_b where jydh is not null and jydh not in (select distinct jydh from gy_ygwx_h)" SPARING_HELD, 0},  // 13
        {"delete from SH_lzsg_jyh where jydh is null or jydh=''", 0},  // 14
        {"delete from SH_lzsg_jyb where jydh is not null and jydh not in (select distinct jydh from SH_lzsg_jyh)" SPARING_HELD, 0},  // 15
        {"delete from GY_ZhJy_H where jydh is null or jydh=''", 0},  // 16
        {"delete from GY_ZhJy_B where jydh is not null and jydh not in (select distinct jydh from GY_ZhJy_H)" SPARING_HELD, 400},  // 17
        {"delete from SH_lzJY_H where jydh is null or jydh=''", 0},  // 18
        {"delete from SH_lzJY_B where jydh is not null and jydh not in (select distinct jydh from SH_lzJY_H)" SPARING_HELD, 0},  // 19
        {"delete from SH_XTXZDGC_H where jydh is null or jydh=''", 0},  // 20
        {"delete from SH_XTXZDGC_B where jydh is not null and jydh not in (select distinct jydh from SH_XTXZDGC_H)" SPARING_HELD, 0},  // 21
        {"delete from sh_shqx_jyh where jydh is null or jydh=''", 0},  // 22
        {"delete from sh_shqx_jyb where jydh is not null and jydh not in (select distinct jydh from sh_shqx_jyh)" SPARING_HELD, 600},  // 23
        {"delete from QT_XJMP_JYH where jydh is null or jydh=''", 0},  // 24
        {"delete from QT_XJMP_JYB where jydh is not null and jydh not in (select distinct jydh from QT_XJMP_JYH)" SPARING_HELD, 0},  // 25
        {"delete from QT_FSJY_H where jydh is null or jydh=''", 0},  // 26
        {"delete from QT_FSJY_B where jydh is not null and jydh not in (select distinct jydh from QT_FSJY_H)" SPARING_HELD, 0},  // 27
        {"delete from MY_Zdy_JYH where jydh is null or jydh=''", 0},  // 28
        {"delete from MY_Zdy_JYB where jydh is not null and jydh not in (select distinct jydh from MY_Zdy_JYH)" SPARING_HELD, 800},  // 29
        {"delete from qt_zdy_h where jydh is null or jydh=''", 0},  // 30
        {"delete from qt_zdy_b where jydh is not null and jydh not in (select distinct jydh from qt_zdy_h)" SPARING_HELD, 0},  // 31
        {"delete from vs_ffxym_h where jydh is null or jydh=''", 0},  // 32
        {"delete from vs_ffxym_b where jydh is not null and jydh not in (select distinct jydh from vs_ffxym_h)" SPARING_HELD, 0},  // 33
        {"delete from vs_cqym_h where jydh is null or jydh=''", 0},  // 34
        {"delete from vs_cqym_b where jydh is null or jydh=''", 0},  // 35
        {"delete from vs_cqym_b where jydh is not null and jydh not in (select distinct jydh from vs_cqym_h)" SPARING_HELD, 0},  // 36
        {"delete from vs_ptym_h where jydh is null or jydh=''", 0},  // 37
        {"delete from vs_ptym_b where jydh is null or jydh=''", 0},  // 38
        {"delete from vs_ptym_b where jydh is not null and jydh not in (select distinct jydh from vs_ptym_h)" SPARING_HELD, 0},  // 39
        {"delete from vs_QtYm_h where jydh is null or jydh=''", 0},  // 40
        {"delete from vs_QtYm_B where jydh is null or jydh=''", 0},  // 41
        {"delete from vs_QtYm_B where jydh is not null and jydh not in (select distinct jydh from vs_QtYm_h)" SPARING_HELD, 0},  // 42
        {"delete from vs_gjym_h where jydh is null or jydh=''", 0},  // 43
        {"delete from vs_gjym_b where jydh is null or jydh=''", 0},  // 44
        {"delete from vs_gjym_b where jydh is not null and jydh not in (select distinct jydh from vs_gjym_h)" SPARING_HELD, 0},  // 45
        {"delete from MY_Zdy_JYH where jydh is null or jydh=''", 0},  // 46
        {"delete from MY_Zdy_JYB where jydh is null or jydh=''", 0},  // 47
        {"delete from MY_Zdy_JYB where jydh is not null and jydh not in (select distinct jydh from MY_Zdy_JYH)" SPARING_HELD, 0},  // 48
        {"delete from XJ_XnJy_jyH where jydh is null or jydh=''", 0},  // 49
        {"delete from XJ_XnJy_jyB where jydh is not null and jydh not in (select distinct jydh from XJ_XnJy_jyH)" SPARING_HELD, 1000},  // 50
        {"delete from XJ_XCG_JyH where jydh is null or jydh=''", 0},  // 51
        {"delete from XJ_XCG_Jyb where jydh is not null and jydh not in (select distinct jydh from XJ_XCG_JyH)" SPARING_HELD, 0},  // 52
        {"delete from XJ_GTXL_jyH where jydh is null or jydh=''", 0},  // 53
        {"delete from XJ_GTXL_jyB where jydh is not null and jydh not in (select distinct jydh from XJ_GTXL_jyH)" SPARING_HELD, 0},  // 54
        // The amylase sheets store their result rows at 新增, before the header; a sheet never
        // confirmed (the program ended in between) leaves rows that only these remove.
        {"delete from Sh_xdfm_h where jydh is null or jydh=''", 0},  // 55
        {"delete from Sh_xdfm_b where jydh is not null and jydh not in (select distinct jydh from Sh_xdfm_h)" SPARING_HELD, 0},  // 56
        {"delete from Sh_ndfm_h where jydh is null or jydh=''", 0},  // 57
        {"delete from Sh_ndfm_b where jydh is not null and jydh not in (select distinct jydh from Sh_ndfm_h)" SPARING_HELD, 0},  // 58
        {"delete from sh_xndfm_h where jydh is null or jydh=''", 0},  // 59
        {"delete from sh_xndfm_b where jydh is not null and jydh not in (select distinct jydh from sh_xndfm_h)" SPARING_HELD, 0},  // 60
    };
    return statements;
}

void run_tidy_up_statement(db::Connection& conn, const TidyUpStatement& statement) {
    conn.exec(QString::fromUtf8(statement.sql));
}

}  // namespace vellidor::upkeep
