#include "app/tool_dispatch.h"

#include <array>

namespace vellidor::app {

namespace {

constexpr Placement W = Placement::WorkArea;
constexpr Placement R = Placement::ReferenceEditor;
constexpr Placement C = Placement::ScreenCentre;

// The eleven modal windows and the exit tool come first; the order is the order of comparison.
constexpr auto kDispatch = std::to_array<ToolDispatch>({
    {"Tool5", "Sys_XTYh", true, C, 0},
    {"Tool55", "sys_QXSZ", true, W, 400},
    {"Tool19", "", false, Placement::None, 0},
    {"Tool6", "frmSplash", true, C, 0},
    {"Tool57", "sys_bmsz", true, R, 0},
    {"Tool54", "Sys_YYsz", true, R, 0},
    {"Tool56", "sys_gzry", true, R, 0},
    {"Tool58", "SyS_SjYs", true, W, 400},
    {"Tool8", "GY_ygwx_JYdj", true, W, 500},
    {"Tool14", "GY_GYXL_jydj", true, W, 400},
    {"Tool50", "Xj_XcG_jyDj", true, W, 400},
    {"Tool51", "xj_GTXL_jYdj", true, W, 400},
    {"Tool10", "SH_Qxjy_dJ", false, W, 400},
    {"Tool31", "GY_Xljy_XMsz", false, W, 400},
    {"Tool36", "SH_qxjy_XMsz", false, W, 400},
    {"Tool32", "XJ_XcG_XMsZ", false, W, 400},
    {"Tool34", "XJ_GtXl_XMSZ", false, W, 400},
    {"Tool44", "Qt_FSJY_XmSz", false, W, 400},
    {"Tool37", "SH_GGJY_XMSz", false, W, 400},
    {"Tool39", "SH_SGjy_XMsz", false, W, 400},
    {"Tool40", "SH_LZjy_XMSZ", false, W, 400},
    {"Tool38", "SH_LzSGjy_XMSZ", false, W, 400},
    {"Tool41", "SH_xTXzDGC_xmsz", false, W, 400},
    {"Tool11", "SH_GGJY_DJb", false, W, 400},
    {"Tool12", "SH_SGJY_DJB", false, W, 400},
    {"Tool47", "SH_LZSG_DJB", false, W, 400},
    {"Tool48", "SH_LZJY_DJB", false, W, 400},
    {"Tool49", "SH_XtXzDGC_DJB", false, W, 400},
    {"Tool52", "QT_FSjy_DJB", false, W, 400},
    {"Tool45", "QT_XJMP_XMSZ", false, W, 400},
    {"Tool53", "QT_XJMP_DJB", false, W, 400},
    {"Tool71", "GY_XLjY_CxFX", false, W, 400},
    {"Tool72", "SH_xLjY_CxFx", false, W, 400},
    {"Tool73", "XJ_XZjy_CxFx", false, W, 400},
    {"Tool78", "sys_ylmc", false, R, 0},
    {"Tool79", "SH_zHjY_DJB", false, W, 400},
    {"Tool80", "GY_ZHJY_DJB", false, W, 500},
    {"Tool59", "frmAbout", false, C, 0},
    {"Tool81", "ZH_SfTj_RPT", false, W, 400},
    {"Tool83", "ZH_JYjL_CXxG", false, W, 400},
    {"Tool61", "frmODBCLogon", false, C, 0},
    {"Tool60", "sYS_ReS_BaK", false, C, 0},
    {"Tool87", "XJ_XnJy_XmSz", false, W, 400},
    {"Tool88", "XJ_XnJy_DjB", false, W, 400},
    {"Tool89", "Sh_SHQX_XmSz", false, W, 400},
    {"Tool94", "SH_xYdFM_DjB", false, W, 400},
    {"Tool95", "Sh_Ndfm_DjB", false, W, 400},
    {"Tool98", "SH_NDFM_xMsZ", false, W, 400},
    {"Tool96", "SH_XdfM_XMsZ", false, W, 400},
    {"Tool102", "Vs_gjym_XmSz", false, W, 400},
    {"Tool103", "VS_FFX_XmSz", false, W, 400},
    {"Tool105", "Vs_Ptym_Xmsz", false, W, 400},
    {"Tool104", "Vs_CqYm_Xmsz", false, W, 400},
    {"Tool106", "Vs_QtYm_XmSz", false, W, 500},
    {"Tool85", "Vs_GjYm_Djb", false, W, 400},
    {"Tool86", "Vs_FFXYm_DjB", false, W, 400},
    {"Tool84", "VS_CqYm_DjB", false, W, 400},
    {"Tool99", "Vs_PTYm_DjB", false, W, 400},
    {"Tool100", "Vs_QtYm_DjB", false, W, 400},
    {"Tool109", "VS_Dj_Cx", false, W, 400},
    {"Tool108", "VS_YM_ZHTJB", false, W, 400},
    {"Tool110", "SH_XNDFM_DJB", false, W, 400},
    {"Tool111", "SH_XnDfM_XmSz", false, W, 400},
    {"Tool113", "SH_ZdY_jY_XMSZ", false, W, 500},
    {"Tool114", "SH_ZdY_Jy_DjB", false, W, 400},
    {"Tool115", "VS_ZJPY_DjB", false, W, 400},
    {"Tool116", "VS_ZJPY_XMSZ", false, W, 400},
    {"Tool117", "VS_FMW_JYDJB", false, W, 400},
    {"Tool119", "VS_FMW_JY_XmSz", false, W, 400},
    {"Tool118", "MY_ZDy_jY_XMSZ", false, W, 500},
    {"Tool120", "MY_XDY_JY_DJB", false, W, 400},
    {"Tool121", "VS_ZdYJy_CX", false, W, 400},
    {"Tool124", "MY_ZdYjY_CX", false, W, 400},
    {"Tool122", "SH_ZDyjY_CX", false, W, 400},
    {"Tool70", "Vs_YPZHSZ_RpT", false, W, 400},
    {"Tool126", "QT_BlZd_DjB", false, W, 400},
    {"Tool127", "QT_BLZD_CxTjB", false, W, 400},
});

}  // namespace

std::span<const ToolDispatch> tool_dispatch() { return kDispatch; }

const ToolDispatch* find_dispatch(const QString& tool) {
    for (const ToolDispatch& d : kDispatch)
        if (tool == QLatin1String(d.tool)) return &d;
    return nullptr;
}

const ToolDispatch* dispatch_for_window(const QString& window) {
    for (const ToolDispatch& d : kDispatch)
        if (!d.is_exit() && window == QLatin1String(d.window)) return &d;
    return nullptr;
}

}  // namespace vellidor::app
