#pragma once

#include "common/examination_types.h"

#include <QList>
#include <QString>

namespace vellidor::analysis {

// One entry of a case analysis window's type list: the sheets it lists and the texts it shows.
// The tables and the reprint designer are those of its test type in the catalogue.
struct CaseAnalysisType {
    QString entry;                 // the list text, matched exactly
    db::TableName header_table;    // the key into test_types()
    QString caption_after_type;    // the rows grid's caption after the type is picked
    QString caption_after_find;    // ... and after 查询
    QString comparison_title{};    // L_BT of the comparison; empty where the member has none
    // The reprint's title and its line of clinical meaning are its test type's.
    // Susceptibility groups: the group's designer, and whether its antibiotics print by xc first.
    QString susceptibility_report{};
    bool by_place_first = false;

    const TestType& test_type() const;
};

// What a member's rows grid and header frame show.
enum class CaseAnalysisKind {
    Numeric,         // item, symbol, value, unit, flag, bounds
    Qualitative,     // item, symbol, result
    Susceptibility,  // antibiotics with their breakpoints
};

struct CaseAnalysisMember {
    QString window;   // registry key and objectName
    QString caption;
    CaseAnalysisKind kind = CaseAnalysisKind::Numeric;
    QString type_caption;     // the label of the type box
    QString initial_caption;  // the rows grid's caption before any listing
    QString comparison_report;  // empty: the member has no comparison print
    QList<CaseAnalysisType> types;

    const CaseAnalysisType* find_type(const QString& entry) const;  // exact text
};

// The biochemistry, hepatitis and rheumatism, clinical-test and susceptibility windows.
const QList<CaseAnalysisMember>& case_analysis_members();
const CaseAnalysisMember* find_case_analysis_member(const QString& window);

}  // namespace vellidor::analysis
