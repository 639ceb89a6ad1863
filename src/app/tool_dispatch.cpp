/*
 * Translates between tool names and window names through one constant table. find_dispatch goes
 * from a tool to its row, and dispatch_for_window goes back from a window to the row that opens
 * it. Both scan from the top and return a pointer into the table, so row order decides between
 * equal names. Whether the user may use a tool is not recorded here; the rights table holds that
 * under the same tool names.
 */
#include "app/tool_dispatch.h"

#include <array>

namespace vellidor::app {

namespace {

// The eleven modal windows and the exit tool come first; the order is the order of comparison.
constexpr auto kDispatch = std::to_array<ToolDispatch>({
    {"Tool5", "Sys_XTYh", true},
    {"Tool55", "sys_QXSZ", true},
    {"Tool19", "", false},
    {"Tool6", "frmSplash", true},
    {"Tool57", "sys_bmsz", true},
    {"Tool54", "Sys_YYsz", true},
    {"Tool56", "sys_gzry", true},
    {"Tool58", "SyS_SjYs", true},
    {"Tool8", "GY_ygwx_JYdj", true},
    {"Tool14", "GY_GYXL_jydj", true},
    {"Tool50", "Xj_XcG_jyDj", true},
    {"Tool51", "xj_GTXL_jYdj", true},
    {"Tool10", "SH_Qxjy_dJ", false},
    {"Tool31", "GY_Xljy_XMsz", false},
    {"Tool36", "SH_qxjy_XMsz", false},
    {"Tool32", "XJ_XcG_XMsZ", false},
    {"Tool34", "XJ_GtXl_XMSZ", false},
    {"Tool44", "Qt_FSJY_XmSz", false},
    {"Tool37", "SH_GGJY_XMSz", false},
    {"Tool39", "SH_SGjy_XMsz", false},
    {"Tool40", "SH_LZjy_XMSZ", false},
    {"Tool38", "SH_LzSGjy_XMSZ", false},
    {"Tool41", "SH_xTXzDGC_xmsz", false},
    {"Tool11", "SH_GGJY_DJb", false},
    {"Tool12", "SH_SGJY_DJB", false},
    {"Tool47", "SH_LZSG_DJB", false},
    {"Tool48", "SH_LZJY_DJB", false},
    {"Tool49", "SH_XtXzDGC_DJB", false},
    {"Tool52", "QT_FSjy_DJB", false},
    {"Tool45", "QT_XJMP_XMSZ", false},
    {"Tool53", "QT_XJMP_DJB", false},
    {"Tool71", "GY_XLjY_CxFX", false},
    {"Tool72", "SH_xLjY_CxFx", false},
    {"Tool73", "XJ_XZjy_CxFx", false},
    {"Tool78", "sys_ylmc", false},
    {"Tool79", "SH_zHjY_DJB", false},
    {"Tool80", "GY_ZHJY_DJB", false},
    {"Tool59", "frmAbout", false},
    {"Tool81", "ZH_SfTj_RPT", false},
    {"Tool83", "ZH_JYjL_CXxG", false},
    {"Tool61", "frmODBCLogon", false},
    {"Tool60", "sYS_ReS_BaK", false},
    {"Tool87", "XJ_XnJy_XmSz", false},
    {"Tool88", "XJ_XnJy_DjB", false},
    {"Tool89", "Sh_SHQX_XmSz", false},
    {"Tool94", "SH_xYdFM_DjB", false},
    {"Tool95", "Sh_Ndfm_DjB", false},
    {"Tool98", "SH_NDFM_xMsZ", false},
    {"Tool96", "SH_XdfM_XMsZ", false},
    {"Tool102", "Vs_gjym_XmSz", false},
    {"Tool103", "VS_FFX_XmSz", false},
    {"Tool105", "Vs_Ptym_Xmsz", false},
    {"Tool104", "Vs_CqYm_Xmsz", false},
    {"Tool106", "Vs_QtYm_XmSz", false},
    {"Tool85", "Vs_GjYm_Djb", false},
    {"Tool86", "Vs_FFXYm_DjB", false},
    {"Tool84", "VS_CqYm_DjB", false},
    {"Tool99", "Vs_PTYm_DjB", false},
    {"Tool100", "Vs_QtYm_DjB", false},
    {"Tool109", "VS_Dj_Cx", false},
    {"Tool108", "VS_YM_ZHTJB", false},
    {"Tool110", "SH_XNDFM_DJB", false},
    {"Tool111", "SH_XnDfM_XmSz", false},
    {"Tool113", "SH_ZdY_jY_XMSZ", false},
    {"Tool114", "SH_ZdY_Jy_DjB", false},
    {"Tool115", "VS_ZJPY_DjB", false},
    {"Tool116", "VS_ZJPY_XMSZ", false},
    {"Tool117", "VS_FMW_JYDJB", false},
    {"Tool119", "VS_FMW_JY_XmSz", false},
    {"Tool118", "MY_ZDy_jY_XMSZ", false},
    {"Tool120", "MY_XDY_JY_DJB", false},
    {"Tool121", "VS_ZdYJy_CX", false},
    {"Tool124", "MY_ZdYjY_CX", false},
    {"Tool122", "SH_ZDyjY_CX", false},
    {"Tool70", "Vs_YPZHSZ_RpT", false},
    {"Tool126", "QT_BlZd_DjB", false},
    {"Tool127", "QT_BLZD_CxTjB", false},
});

}  // namespace

// The span views a constant array that lives as long as the program, so it and the row pointers
// returned below may be kept and must not be freed.
std::span<const ToolDispatch> tool_dispatch() { return kDispatch; }

const ToolDispatch* find_dispatch(const QString& tool) {
    // Whole names are compared, so "Tool5" does not stop at the "Tool55" row. QLatin1String reads
    // the table text byte by byte as Latin-1, which means names added to the table should stay
    // plain ASCII.
    for (const ToolDispatch& d : kDispatch)
        if (tool == QLatin1String(d.tool)) return &d;
    // Callers have to test for nullptr: an unknown or empty tool name ends here.
    return nullptr;
}

const ToolDispatch* dispatch_for_window(const QString& window) {
    // The exit row has an empty window name. Without the is_exit test, an empty argument would
    // match it and return Tool19 as if it opened a window. Letter case must agree with the table's
    // mixed spelling: "frmAbout" finds the Tool59 row, "FrmAbout" finds nothing.
    for (const ToolDispatch& d : kDispatch)
        if (!d.is_exit() && window == QLatin1String(d.window)) return &d;
    return nullptr;
}

}  // namespace vellidor::app
