/*
 * Checks the text printed for five hepatitis-B results and the conditions a sheet must meet first.
 * The tests climb in layers: one result is classed by hbv_marker, five classes select a text in
 * interpret_hbv_five_items, read_hbv_results adds the row count and Null checks, and
 * read_hbv_sheet gets the results from the database. Result position carries the meaning
 * throughout, so the database rows must be put in xc order before they are interpreted. An empty
 * text can come from a failed check or from a valid pattern without a text, so the check value is
 * compared as well.
 */
#include "common/hbv_interpretation.h"

#include "platform/db/connection.h"
#include "platform/db/table_name.h"
#include "test_db.h"

#include <QSet>
#include <QTest>

using namespace vellidor;

// Needed so that the enums can be test data columns and be fetched again. The macro specialises a
// Qt template and must stand outside any namespace.
Q_DECLARE_METATYPE(HbvCheck)
Q_DECLARE_METATYPE(HbvRowCount)

namespace {

const QString kPos = QStringLiteral("阳性（＋）");
// This spelling starts with 弱阳 and not with 阳性, so it has to be recognised separately from the
// plain positive.
const QString kWeak = QStringLiteral("弱阳（±）");
const QString kNeg = QStringLiteral("阴性（－）");

// Results of rows 1 to 5 from a pattern such as "PNPPN", a positive written as `positive`.
QStringList results_of(const QString& pattern, const QString& positive) {
    // Any letter other than P becomes a negative, so a pattern cannot express a result that is
    // neither.
    QStringList results;
    for (QChar c : pattern) results << (c == 'P' ? positive : kNeg);
    return results;
}

QString pattern_text(int bits) {  // bit 4 is position 1
    QString pattern;
    // Runs from the highest bit down so that the text reads from position 1 to 5. For example 22
    // is binary 10110 and gives PNPPN.
    for (int k = 4; k >= 0; --k) pattern += (bits >> k & 1) ? 'P' : 'N';
    return pattern;
}

// "~" stands for a Null result.
QVariantList variants_of(const QStringList& results) {
    QVariantList out;
    // Only "~" turns into Null. An empty string stays a string, and the sheet checks treat the two
    // differently.
    for (const QString& r : results) out << (r == "~" ? QVariant() : QVariant(r));
    return out;
}

}  // namespace

// The clinical interpretation of the hepatitis-B five items and the checks a print makes first.
class TstHbvInterpretation : public QObject {
    Q_OBJECT
private slots:
    void pattern_texts_data();
    void pattern_texts();
    void eight_combinations_have_no_text();
    void marker_class_data();
    void marker_class();
    void results_outside_the_patterns_data();
    void results_outside_the_patterns();
    void sheet_checks_data();
    void sheet_checks();
    void sheet_read_from_the_database_data();
    void sheet_read_from_the_database();
    void sheet_of_another_table_or_none();
};

void TstHbvInterpretation::pattern_texts_data() {
    QTest::addColumn<QString>("pattern");  // positions 1 to 5: HBsAg anti-HBs anti-HBc HBeAg anti-HBe
    QTest::addColumn<QString>("text");
    // The row name carries the pattern: mid(3) drops the two digits and the blank, so "01 PNNNN"
    // gives "PNNNN". A new row must keep this form or its pattern is cut wrongly.
    const auto row = [](const char* name, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(name).mid(3) << QString::fromUtf8(text);
    };
    // The texts are compared exactly, with their uneven spacing and punctuation. Most start with
    // two blanks, but 05, 17 and 23 have none, and 21 ends with a blank; tidying one here makes
    // its row fail.
    row("01 PNNNN", "  临床意义：急性HBV感染早期（潜伏期后期），慢性HBsAg携带者。结合临床，全面分析。");
    row("02 NPNNN", "  临床意义：接种乙肝疫苗后或HBV感染后康复，有免疫力。结合临床，全面分析。");
    row("03 NNPNN", "  临床意义：HBcAb隐性携带者，急性HBV感染窗口期，既住感染过。结合临床，全面分析。");
    row("04 NNNPN", "  临床意义：非典型急性感染，提示NANB型肝炎。结合临床，全面分析。");
    row("05 NNNNP", "临床意义：HBV感染恢复期（急、慢性乙肝恢复）。结合临床，全面分析。");
    row("06 PNPPN", "  临床意义：（大三阳）急、慢性乙肝，病毒复制活跃，传染性强。结合临床，全面分析。");
    row("07 PNPNP", "  临床意义：（小三阳）急性HBV感染恢复期，慢性HBsAg携带者，传染性弱（急、慢性感染后期）");
    row("08 PNNPN", "  临床意义：急性乙型肝炎早期，传染性强。结合临床，全面分析。");
    row("09 PNPNN", "  临床意义：急性HBV感染，慢性HBsAg携带者（急或慢性乙肝，HBV携带，具有传染性），结合临床，全面分析。");
    row("10 PNNNP", "  临床意义：慢性HBsAg携带者，易转阴，易发生基因整合；急性HBV感染趋向恢复。结合临床，全面分析。");
    row("11 PNPPP", "  临床意义：急性HBV感染趋向恢复，慢性HBsAg携带者。结合临床，全面分析。");
    row("12 PPNNN", "  临床意义：亚临床型HBV感染早期;不同亚型第二次感染。结合临床，全面分析。");
    row("13 PPPNN", "  临床意义：不同亚型HBV二次感染，亚临床HBV感染（感染早期）。结合临床，全面分析。");
    row("14 PPNNP", "  临床意义：亚临床型或非典型感染。结合临床，全面分析。");
    row("15 PPPNP", "  临床意义：亚临床或非典型性感染早期。结合临床，全面分析。");
    row("16 PPPPN", "  临床意义：HBsAg免疫复合物，新的不同亚型再感染（亚临床型或非典型感染）。结合临床，全面分析。");
    row("17 NPNNP", "临床意义：HBV感染后已恢复。结合临床，全面分析。");
    row("18 NPPNP", "  临床意义：急、慢性乙肝恢复期（非典型恢复、急性HBV感染，既往感染过）。仍有免疫力。结合临床，全面分析。");
    row("19 NPPNN", "  临床意义：HBV感染，恢复期（非典型恢复、急性HBV感染，既往感染过）。仍有免疫力。结合临床，全面分析。");
    row("20 NPNPN", "  临床意义：非典型或亚临床型HBV感染。结合临床，全面分析。");
    row("21 NNPPN", "  临床意义：非典型急性感染（提示NANB型肝炎）。结合临床，全面分析。 ");
    row("22 NNPPP", "  临床意义：急性感染中期。结合临床，全面分析。");
    row("23 NNPNP", "临床意义：急性HBV感染恢复期或有既往感染史，传染性弱。（1.HBV感染已过。2.抗-HBs出现前的窗口期）。结合临床，全面分析。");
    row("24 PPPPP", "  临床意义：1.一种亚型HBsAg及异型的抗-HBs(常见）。2.血清从HBsAg转化为抗HBs过程（少见）。结合临床，全面分析。");
}

void TstHbvInterpretation::pattern_texts() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(interpret_hbv_five_items(results_of(pattern, kPos)), text);
    // A weak positive counts as a positive wherever it stands.
    QCOMPARE(interpret_hbv_five_items(results_of(pattern, kWeak)), text);
    // Mixes both spellings in one sheet: positions 1, 3 and 5 become weak where they are positive,
    // while 2 and 4 keep the plain form. PNPPN thus has weak results at 1 and 3 and a plain one at
    // 4.
    QStringList mixed = results_of(pattern, kPos);
    for (int k = 0; k < mixed.size(); k += 2)
        if (mixed[k] == kPos) mixed[k] = kWeak;
    QCOMPARE(interpret_hbv_five_items(mixed), text);
    // The classes themselves give the same text.
    std::array<HbvMarker, 5> markers;
    // Calls the overload that takes classes instead of strings, so the choice of text is also
    // tested without the parsing of results.
    for (int k = 0; k < 5; ++k) markers[k] = pattern[k] == 'P' ? HbvMarker::Positive : HbvMarker::Negative;
    QCOMPARE(interpret_hbv_five_items(markers), text);
}

void TstHbvInterpretation::eight_combinations_have_no_text() {
    // Of the 32 combinations of positive and negative, 24 have a text of their own and these
    // eight print nothing.
    const QSet<QString> without{"NNNNN", "NNNPP", "NPNPP", "NPPPN", "NPPPP", "PNNPP", "PPNPN", "PPNPP"};
    QSet<QString> texts;
    // Five two-valued positions give the numbers 0 to 31, so the loop meets each combination once.
    for (int bits = 0; bits < 32; ++bits) {
        const QString pattern = pattern_text(bits);
        const QString text = interpret_hbv_five_items(results_of(pattern, kPos));
        if (without.contains(pattern)) {
            QCOMPARE(text, QString());
        } else {
            // The pattern is passed as the failure message, because a loop has no row name to show
            // which combination failed.
            QVERIFY2(text.contains("临床意义："), qPrintable(pattern));
            texts.insert(text);
        }
    }
    // The set drops duplicates, so 24 entries also prove that no two patterns share a text.
    QCOMPARE(texts.size(), 24);
}

void TstHbvInterpretation::marker_class_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("marker");
    // The classes are kept as int to fit the int column; the test casts its result in the same
    // way.
    const int p = int(HbvMarker::Positive), n = int(HbvMarker::Negative), x = int(HbvMarker::Neither);
    QTest::newRow("positive") << kPos << p;
    QTest::newRow("weak positive") << kWeak << p;
    QTest::newRow("negative") << kNeg << n;
    // Ordinary blanks in front are skipped before the word is read.
    QTest::newRow("blanks around a positive") << "  阳性（＋） " << p;
    QTest::newRow("blanks before a negative") << " 阴性（－）" << n;
    QTest::newRow("word alone") << "阳性" << p;
    // Text after the recognised word does not matter: this starts with 弱阳, just as the usual weak
    // spelling does.
    QTest::newRow("word with other text after it") << "弱阳性" << p;
    // A single character is not enough, so a half-typed result is neither positive nor negative
    // and leaves the sheet without a text.
    QTest::newRow("one character") << "阳" << x;
    QTest::newRow("one character of a negative") << "阴" << x;
    QTest::newRow("empty") << "" << x;
    QTest::newRow("blanks only") << "   " << x;
    QTest::newRow("sign alone") << "（＋）" << x;
    QTest::newRow("half-width sign") << "+" << x;
    // The word must come first once blanks are skipped; it is not searched for further along.
    QTest::newRow("sign before the word") << "（＋）阳性" << x;
    // Only the ordinary blank is skipped. QString::trimmed() would also remove this space and the
    // tab below, so using it in hbv_marker would break both rows.
    QTest::newRow("ideographic space is no blank") << "　阳性（＋）" << x;
    QTest::newRow("tab is no blank") << "\t阴性（－）" << x;
}

void TstHbvInterpretation::marker_class() {
    QFETCH(QString, result);
    QFETCH(int, marker);
    QCOMPARE(int(hbv_marker(result)), marker);
}

void TstHbvInterpretation::results_outside_the_patterns_data() {
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("text");
    const QString big_three = "  临床意义：（大三阳）急、慢性乙肝，病毒复制活跃，传染性强。结合临床，全面分析。";
    QTest::newRow("big three, as typed") << QStringList{kPos, kNeg, kPos, kPos, kNeg} << big_three;
    QTest::newRow("big three, blanks around") << QStringList{" 阳性（＋）", kNeg, kPos, kPos, "阴性（－） "} << big_three;
    // One position that is neither is enough to suppress the text, even though the other four fit
    // the pattern.
    QTest::newRow("big three, one position neither")
        << QStringList{kPos, kNeg, "阳", kPos, kNeg} << QString();
    // Were the empty result taken as negative, this would read PNPPN and print the 大三阳 text. An
    // unfilled result must not pass for a negative one.
    QTest::newRow("big three, one position empty") << QStringList{kPos, kNeg, kPos, kPos, ""} << QString();
    QTest::newRow("all negative") << QStringList{kNeg, kNeg, kNeg, kNeg, kNeg} << QString();
    QTest::newRow("all neither") << QStringList{"", "", "", "", ""} << QString();
    // Filling the missing fifth with a negative would give PNNNN, which has a text of its own. The
    // empty text shows that no result is made up for a short list.
    QTest::newRow("four results: the fifth is neither") << QStringList{kPos, kNeg, kNeg, kNeg} << QString();
    QTest::newRow("none") << QStringList{} << QString();
    // Results after the fifth are ignored, even one that is neither positive nor negative.
    QTest::newRow("a sixth result is not read")
        << QStringList{kPos, kNeg, kPos, kPos, kNeg, kPos, "阳"} << big_three;
}

void TstHbvInterpretation::results_outside_the_patterns() {
    QFETCH(QStringList, results);
    QFETCH(QString, text);
    QCOMPARE(interpret_hbv_five_items(results), text);
}

void TstHbvInterpretation::sheet_checks_data() {
    QTest::addColumn<HbvRowCount>("rule");
    QTest::addColumn<QStringList>("results");  // "~" is Null
    QTest::addColumn<HbvCheck>("check");
    QTest::addColumn<QString>("text");
    const auto five = HbvRowCount::ExactlyFive;
    const auto series = HbvRowCount::AtLeastFive;
    const QString small_three =
        "  临床意义：（小三阳）急性HBV感染恢复期，慢性HBsAg携带者，传染性弱（急、慢性感染后期）";
    // Reads PNPNP with a weak positive in the third place, so it must give the 小三阳 text. The
    // series rows below extend this same list.
    const QStringList small{kPos, kNeg, kWeak, kNeg, kPos};
    QTest::newRow("five items, five rows") << five << small << HbvCheck::Passed << small_three;
    QTest::newRow("five items, all negative")
        << five << QStringList{kNeg, kNeg, kNeg, kNeg, kNeg} << HbvCheck::Passed << QString();
    // An empty result passes the check but matches no pattern, so the sheet is Passed with an
    // empty text. Only a Null is refused.
    QTest::newRow("five items, an empty result is no Null")
        << five << QStringList{kPos, kNeg, kPos, kPos, ""} << HbvCheck::Passed << QString();
    QTest::newRow("five items, four rows")
        << five << QStringList{kPos, kNeg, kPos, kNeg} << HbvCheck::WrongRowCount << QString();
    QTest::newRow("five items, six rows")
        << five << (small + QStringList{kNeg}) << HbvCheck::WrongRowCount << QString();
    QTest::newRow("five items, no rows") << five << QStringList{} << HbvCheck::WrongRowCount << QString();
    QTest::newRow("five items, third result Null")
        << five << QStringList{kPos, kNeg, "~", kNeg, "~"} << HbvCheck::NullResult << QString();
    // Both faults are present, and the row count is the one reported. Swapping the two checks
    // would change the answer to NullResult.
    QTest::newRow("five items, four rows with a Null: the count comes first")
        << five << QStringList{kPos, "~", kPos, kNeg} << HbvCheck::WrongRowCount << QString();
    QTest::newRow("series, five rows") << series << small << HbvCheck::Passed << small_three;
    // The series rule sets only a lower limit. The extra rows take part in the count but not in
    // the text.
    QTest::newRow("series, seven rows: the first five are read")
        << series << (small + QStringList{kPos, "阳"}) << HbvCheck::Passed << small_three;
    // The Null check covers all rows, not just the five that are interpreted: five good markers
    // followed by a Null in the tenth row still refuse the sheet.
    QTest::newRow("series, ten rows, the tenth Null")
        << series << (small + QStringList{kNeg, kNeg, kNeg, kNeg, "~"}) << HbvCheck::NullResult << QString();
    QTest::newRow("series, four rows")
        << series << QStringList{kPos, kNeg, kWeak, kNeg} << HbvCheck::WrongRowCount << QString();
    QTest::newRow("series, no rows") << series << QStringList{} << HbvCheck::WrongRowCount << QString();
}

void TstHbvInterpretation::sheet_checks() {
    QFETCH(HbvRowCount, rule);
    QFETCH(QStringList, results);
    QFETCH(HbvCheck, check);
    QFETCH(QString, text);
    // Takes variants, not strings, because Null has to remain distinguishable from an empty result
    // up to this point.
    const HbvReading reading = read_hbv_results(variants_of(results), rule);
    QCOMPARE(reading.check, check);
    QCOMPARE(reading.text, text);
}

void TstHbvInterpretation::sheet_read_from_the_database_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<HbvRowCount>("rule");
    QTest::addColumn<QStringList>("rows");  // "xc|cdz" in the order they are inserted; "~" is Null
    QTest::addColumn<HbvCheck>("check");
    QTest::addColumn<QString>("text");
    const auto five = HbvRowCount::ExactlyFive;
    const auto series = HbvRowCount::AtLeastFive;
    const QString big_three = "  临床意义：（大三阳）急、慢性乙肝，病毒复制活跃，传染性强。结合临床，全面分析。";
    // Read in insertion order these would be P N P N P (小三阳) or N P N P N (no. 20); only xc
    // order gives P N P P N.
    QTest::newRow("five items inserted out of order")
        << "gy_ygwx_b" << five
        << QStringList{"3|" + kPos, "2|" + kNeg, "4|" + kWeak, "5|" + kNeg, "1|" + kPos}
        << HbvCheck::Passed << big_three;
    QTest::newRow("five items, four rows")
        << "gy_ygwx_b" << five << QStringList{"1|" + kPos, "2|" + kNeg, "3|" + kPos, "4|" + kPos}
        << HbvCheck::WrongRowCount << QString();
    // The Null rows arrive last and one of them belongs at position 2. Four rows plus one more
    // make five, so the count passes and the Null is what gets reported.
    QTest::newRow("five items, Null result at xc 2 inserted last")
        << "gy_ygwx_b" << five << QStringList{"1|" + kPos, "3|" + kPos, "4|" + kPos, "5|~", "2|~"}
        << HbvCheck::NullResult << QString();
    QTest::newRow("five items, empty result is no Null")
        << "gy_ygwx_b" << five << QStringList{"1|" + kPos, "2|" + kNeg, "3|" + kPos, "4|" + kPos, "5|"}
        << HbvCheck::Passed << QString();
    // xc is a number: 10 comes after 9, not after 1.
    QTest::newRow("series of ten, markers first by number")
        << "gy_xljy_b" << series
        << QStringList{"10|阳", "9|" + kPos, "8|" + kPos, "7|" + kPos, "6|" + kPos, "5|" + kNeg, "4|" + kPos,
                       "3|" + kPos, "2|" + kNeg, "1|" + kPos}
        << HbvCheck::Passed << big_three;
    // The first five by number read PNPPN and would have a text, but the Null at xc 10 refuses the
    // whole sheet. Its being inserted first makes no difference.
    QTest::newRow("series of ten, the last by number Null")
        << "gy_xljy_b" << series
        << QStringList{"10|~", "2|" + kNeg, "3|" + kPos, "4|" + kPos, "5|" + kNeg, "6|" + kNeg, "7|" + kNeg,
                       "8|" + kNeg, "9|" + kNeg, "1|" + kPos}
        << HbvCheck::NullResult << QString();
    QTest::newRow("series, four rows")
        << "gy_xljy_b" << series << QStringList{"1|" + kPos, "2|" + kNeg, "3|" + kPos, "4|" + kPos}
        << HbvCheck::WrongRowCount << QString();
    QTest::newRow("series, no rows") << "gy_xljy_b" << series << QStringList{} << HbvCheck::WrongRowCount
                                     << QString();
}

namespace {

// The header table that goes with a result table of the hepatitis sheets.
db::TableName header_of(const QString& result_table) {
    // Replaces the last letter by h, so gy_ygwx_b gives gy_ygwx_h. It expects a result table name
    // with a one-letter ending.
    return db::TableName(result_table.left(result_table.size() - 1) + QLatin1Char('h'));
}

// A header row of the number in the header table, its rowid.
QVariant header_row(db::Connection& conn, const db::TableName& header, const QString& number) {
    // A table name cannot be a bound parameter in SQL, so it is written into the statement; the
    // number is bound as usual.
    conn.exec(QString("INSERT INTO %1 (jydh, hzxm) VALUES (?, '张三')").arg(header.text()), {number});
    // Must follow the insert directly on the same connection, since another insert in between
    // would change the rowid returned.
    return conn.last_insert_rowid();
}

}  // namespace

void TstHbvInterpretation::sheet_read_from_the_database() {
    QFETCH(QString, table);
    QFETCH(HbvRowCount, rule);
    QFETCH(QStringList, rows);
    QFETCH(HbvCheck, check);
    QFETCH(QString, text);
    test::TestDatabase db;
    db::Connection conn(db.path());
    const QString number = "GA0403120001";
    const QString insert = QString("INSERT INTO %1 (jydh, xc, cdz) VALUES (?, ?, ?)").arg(table);
    for (const QString& row : rows) {
        const QStringList parts = row.split('|');
        // xc is bound as an integer, so the database holds numbers to sort by; "~" is stored as a
        // Null result.
        conn.exec(insert, {number, parts[0].toInt(), parts[1] == "~" ? QVariant() : QVariant(parts[1])});
    }
    // Another sheet's rows, lower in xc and all negative, count for nothing.
    for (int xc = 0; xc < 3; ++xc) conn.exec(insert, {"GA0403120002", xc, kNeg});
    const db::TableName header = header_of(table);
    // The other sheet's header goes in first, so code that simply took the first header row would
    // read the wrong sheet.
    header_row(conn, header, "GA0403120002");
    // The reader is given a header rowid, not the number, and has to find the number through the
    // header table. The header row for this sheet is inserted while the arguments are evaluated,
    // before the reading starts.
    const HbvReading reading = read_hbv_sheet(conn, header, db::TableName(table), header_row(conn, header, number), rule);
    QCOMPARE(reading.check, check);
    QCOMPARE(reading.text, text);
}

void TstHbvInterpretation::sheet_of_another_table_or_none() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    const QString number = "GA0403120001";
    for (int xc = 1; xc <= 5; ++xc)
        conn.exec("INSERT INTO gy_ygwx_b (jydh, xc, cdz) VALUES (?, ?, ?)", {number, xc, xc == 2 ? kPos : kNeg});
    const QVariant five = header_row(conn, "gy_ygwx_h", number);
    const QString immune = "  临床意义：接种乙肝疫苗后或HBV感染后康复，有免疫力。结合临床，全面分析。";
    QCOMPARE(read_hbv_sheet(conn, "gy_ygwx_h", "gy_ygwx_b", five, HbvRowCount::ExactlyFive).text, immune);
    // The tables are the caller's: the series tables hold no sheet of this number, even under the
    // same rowid.
    const QVariant series = header_row(conn, "gy_xljy_h", "GB0403120001");
    // Makes sure both headers really have the same rowid; otherwise the next check would not show
    // that the tables passed in decide which sheet is read.
    QCOMPARE(series, five);
    // The series header exists but its number has no result rows, so zero rows fail the lower
    // limit of five.
    QCOMPARE(read_hbv_sheet(conn, "gy_xljy_h", "gy_xljy_b", series, HbvRowCount::AtLeastFive).check,
             HbvCheck::WrongRowCount);
    // A header row that is not there has no results.
    QCOMPARE(read_hbv_sheet(conn, "gy_ygwx_h", "gy_ygwx_b", five.toLongLong() + 1, HbvRowCount::ExactlyFive).check,
             HbvCheck::WrongRowCount);
    // A missing table is an error and is thrown, so it is not reported as a wrong row count.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             read_hbv_sheet(conn, "gy_ygwx_h", "no_such_table", five, HbvRowCount::ExactlyFive));
}

QTEST_MAIN(TstHbvInterpretation)
#include "tst_hbv_interpretation.moc"
