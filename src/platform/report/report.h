#pragma once

// The report engine: everything a designer and its callers need.
//
// A designer is a Layout (bands of elements in twips, or cm() for layouts given in centimetres)
// and a few handlers, registered once by name:
//
//     report::register_designer("SH_SHXL_JY_RPT", [] {
//         using namespace report;
//         Layout l;
//         l.caption = "生化系列检验报告单";
//         l.print_width = 9105;
//         l.page_header.height = 4485;
//         l.page_header.add(label("L_BT", "临床化学检验报告单", {425, 992, 8504, 567},
//                                 font("宋体", 21.75), Align::Centre));
//         l.detail.height = 315;
//         l.detail.add(field("Field25", "jyxm", {709, 0, 2126, 283}, font("宋体", 11.25)));
//         l.detail.on_format = [](FormatContext& c) { ... c.text("Field25") ... };
//         return l;
//     });
//
// and printed by a window in three steps; the window hands in everything the print shows
// (the engine and the designers read no program state):
//
//     auto& r = report::designer("SH_SHXL_JY_RPT");
//     r.set_label("L_BT", title);                       // this showing only
//     r.set_label("l_gsmc", lab_name);
//     r.set_rows(std::move(rows));                       // the sheet's rows, as the window read them
//     r.show_preview(this);                              // modal; throws db::DbError
//
// A sheet is always printed from the rows its window hands in, read with its record, never read
// again by its number; only a statistics or comparison table gives the designer its statement
// instead, read when the report runs: r.set_connection_string(database_path);
// r.set_record_source(sql, params).
//
// A handler stamps a print time with c.now(), the program's clock (platform/system/clock.h).
// Tests read what a showing printed from report::seam::shown() (the dialogs seam keeps the
// preview from opening) or render it with render_pdf(); tests/support/report_pdf_text.h reads
// the printed pages back as text.

#include "platform/report/designer.h"
#include "platform/report/format.h"
#include "platform/report/preview.h"
#include "platform/report/registry.h"
