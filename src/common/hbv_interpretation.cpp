/*
 * Turns the results of a hepatitis-B sheet into the clinical text printed beneath them. A reading
 * starts from the database query, passes through the row checks, and only then has its first five
 * results classed and looked up in a table of marker patterns. Each later stage can also be
 * entered by itself, with results or classes already in hand. A refused sheet comes back as a code
 * inside the reading, whose message is looked up separately, while database errors are thrown.
 */
#include "common/hbv_interpretation.h"

#include "common/text.h"
#include "platform/db/connection.h"
#include "platform/db/table_name.h"

#include <QSqlQuery>

namespace vellidor {

namespace {

// One-letter names let a table row read as the sheet's own signature: results positive, negative,
// positive, positive, negative are the row {P, N, P, P, N}.
constexpr HbvMarker P = HbvMarker::Positive;
constexpr HbvMarker N = HbvMarker::Negative;

struct Pattern {
    std::array<HbvMarker, 5> markers;  // HBsAg, anti-HBs, anti-HBc, HBeAg, anti-HBe
    // UTF-8 bytes, decoded only on a match, so the literals must be compiled as UTF-8.
    const char* text;
};

// Tried in this order. Every pattern fixes all five positions and no two are alike, so at most
// one matches; the order is kept anyway, as the printed texts were always chosen by it.
// The blanks, the half-width ";" and "(" and the missing closing sentence of the 小三阳 text are
// the printed texts' own.
constexpr Pattern kPatterns[] = {
    {{P, N, N, N, N}, "  临床意义：急性HBV感染早期（潜伏期后期），慢性HBsAg携带者。结合临床，全面分析。"},
    {{N, P, N, N, N}, "  临床意义：接种乙肝疫苗后或HBV感染后康复，有免疫力。结合临床，全面分析。"},
    {{N, N, P, N, N}, "  临床意义：HBcAb隐性携带者，急性HBV感染窗口期，既住感染过。结合临床，全面分析。"},
    {{N, N, N, P, N}, "  临床意义：非典型急性感染，提示NANB型肝炎。结合临床，全面分析。"},
    {{N, N, N, N, P}, "临床意义：HBV感染恢复期（急、慢性乙肝恢复）。结合临床，全面分析。"},
    {{P, N, P, P, N}, "  临床意义：（大三阳）急、慢性乙肝，病毒复制活跃，传染性强。结合临床，全面分析。"},
    {{P, N, P, N, P}, "  临床意义：（小三阳）急性HBV感染恢复期，慢性HBsAg携带者，传染性弱（急、慢性感染后期）"},
    {{P, N, N, P, N}, "  临床意义：急性乙型肝炎早期，传染性强。结合临床，全面分析。"},
    {{P, N, P, N, N},
     "  临床意义：急性HBV感染，慢性HBsAg携带者（急或慢性乙肝，HBV携带，具有传染性），结合临床，全面分析。"},
    {{P, N, N, N, P},
     "  临床意义：慢性HBsAg携带者，易转阴，易发生基因整合；急性HBV感染趋向恢复。结合临床，全面分析。"},
    {{P, N, P, P, P}, "  临床意义：急性HBV感染趋向恢复，慢性HBsAg携带者。结合临床，全面分析。"},
    {{P, P, N, N, N}, "  临床意义：亚临床型HBV感染早期;不同亚型第二次感染。结合临床，全面分析。"},
    {{P, P, P, N, N}, "  临床意义：不同亚型HBV二次感染，亚临床HBV感染（感染早期）。结合临床，全面分析。"},
    {{P, P, N, N, P}, "  临床意义：亚临床型或非典型感染。结合临床，全面分析。"},
    {{P, P, P, N, P}, "  临床意义：亚临床或非典型性感染早期。结合临床，全面分析。"},
    {{P, P, P, P, N},
     "  临床意义：HBsAg免疫复合物，新的不同亚型再感染（亚临床型或非典型感染）。结合临床，全面分析。"},
    {{N, P, N, N, P}, "临床意义：HBV感染后已恢复。结合临床，全面分析。"},
    {{N, P, P, N, P},
     "  临床意义：急、慢性乙肝恢复期（非典型恢复、急性HBV感染，既往感染过）。仍有免疫力。结合临床，全面分析。"},
    {{N, P, P, N, N},
     "  临床意义：HBV感染，恢复期（非典型恢复、急性HBV感染，既往感染过）。仍有免疫力。结合临床，全面分析。"},
    {{N, P, N, P, N}, "  临床意义：非典型或亚临床型HBV感染。结合临床，全面分析。"},
    {{N, N, P, P, N}, "  临床意义：非典型急性感染（提示NANB型肝炎）。结合临床，全面分析。 "},
    {{N, N, P, P, P}, "  临床意义：急性感染中期。结合临床，全面分析。"},
    {{N, N, P, N, P},
     "临床意义：急性HBV感染恢复期或有既往感染史，传染性弱。（1.HBV感染已过。2.抗-HBs出现前的窗口期）。结合临床，"
     "全面分析。"},
    {{P, P, P, P, P},
     "  临床意义：1.一种亚型HBsAg及异型的抗-HBs(常见）。2.血清从HBsAg转化为抗HBs过程（少见）。结合临床，全面分析。"},
};

// Must agree with the array size spelled out in Pattern and in the function signatures.
constexpr int kMarkers = 5;

}  // namespace

HbvMarker hbv_marker(const QString& result) {
    // Two characters are enough to class "弱阳性" and "弱阳（±）" alike, whatever follows them.
    const QString head = trim_blanks(result).left(2);
    if (head == QStringLiteral("阳性") || head == QStringLiteral("弱阳")) return HbvMarker::Positive;
    if (head == QStringLiteral("阴性")) return HbvMarker::Negative;
    return HbvMarker::Neither;
}

QString interpret_hbv_five_items(const std::array<HbvMarker, 5>& markers) {
    for (const Pattern& pattern : kPatterns)
        if (pattern.markers == markers) return QString::fromUtf8(pattern.text);
    // No pattern holds Neither, so one unreadable position is enough to end here.
    return QString();
}

QString interpret_hbv_five_items(const QStringList& results) {
    std::array<HbvMarker, 5> markers;
    // The array starts with indeterminate values. With three results given, positions four and
    // five stay Neither and the text comes out empty.
    markers.fill(HbvMarker::Neither);
    for (int k = 0; k < kMarkers && k < results.size(); ++k) markers[k] = hbv_marker(results.at(k));
    return interpret_hbv_five_items(markers);
}

QString hbv_check_message(HbvCheck check) {
    switch (check) {
    case HbvCheck::Passed: return QString();
    case HbvCheck::WrongRowCount: return QStringLiteral("请核对检验结果，是否正确，再执行打印。");
    case HbvCheck::NullResult: return QStringLiteral("测定值不允许为空，请核对！");
    }
    // Reached only by a value outside the enumerators; having no default lets a compiler warn when
    // a new one is left unhandled.
    return QString();
}

HbvReading read_hbv_results(const QVariantList& results, HbvRowCount rule) {
    HbvReading reading;
    const bool count_ok =
        rule == HbvRowCount::ExactlyFive ? results.size() == kMarkers : results.size() >= kMarkers;
    // The count is judged before the nulls, so four rows with one null among them are reported as
    // a wrong count. It also guarantees the five elements that are read by index further down.
    if (!count_ok) {
        reading.check = HbvCheck::WrongRowCount;
        return reading;
    }
    // Every row must hold a result, even the ones after the fifth that are not interpreted.
    for (int row = 0; row < results.size(); ++row) {
        if (results.at(row).isNull()) {
            reading.check = HbvCheck::NullResult;
            return reading;
        }
    }
    QStringList first_five;
    for (int k = 0; k < kMarkers; ++k) first_five << results.at(k).toString();
    reading.text = interpret_hbv_five_items(first_five);
    return reading;
}

HbvReading read_hbv_sheet(db::Connection& conn, const db::TableName& header_table, const db::TableName& result_table,
                          const QVariant& header_rowid, HbvRowCount rule) {
    // Table names cannot be bound, so they are put into the text, while the rowid is bound. The
    // join finds the sheet's number from its header row; if that row is gone, no results come back
    // and the reading is a wrong row count. The order by xc decides which marker each result is
    // taken for.
    QSqlQuery q = conn.query(QStringLiteral("SELECT b.cdz FROM %1 b INNER JOIN %2 h ON h.jydh = b.jydh "
                                            "WHERE h.rowid = ? ORDER BY b.xc")
                                 .arg(result_table.text(), header_table.text()),
                             {header_rowid});
    // Kept as variants because a null turned into a string would look like an empty text and pass
    // the null check.
    QVariantList results;
    while (q.next()) results << q.value(0);
    return read_hbv_results(results, rule);
}

}  // namespace vellidor
