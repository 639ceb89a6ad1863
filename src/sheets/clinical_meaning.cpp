/*
 * Decides the line of clinical meaning in three steps that must run in order: ask() settles the
 * text or the row count wanted, read() interprets the results, take() delivers the line. Without
 * an interpretation to make, read() does nothing and take() returns the settled text.
 */
#include "sheets/clinical_meaning.h"

#include "platform/dialogs/dialogs.h"

namespace vellidor::sheets {

ClinicalMeaningLine ClinicalMeaningLine::ask(ClinicalMeaning meaning, QWidget* parent) {
    ClinicalMeaningLine line;
    switch (meaning) {
    // Returned with no text at all, which take() passes on as an absent line, unlike the blank one
    // below.
    case ClinicalMeaning::None: return line;
    case ClinicalMeaning::Blank: line.text_ = kHbvInterpretationDeclined; return line;
    case ClinicalMeaning::FiveItems:
    case ClinicalMeaning::Series: break;
    }
    // Yes on a FiveItems sheet asks for ExactlyFive rows, on a Series sheet for AtLeastFive.
    if (dialogs::system_message(kHbvInterpretationQuestion, dialogs::Icon::Question, dialogs::Buttons::YesNo,
                                parent) == dialogs::Answer::Yes)
        line.interpret_ = meaning == ClinicalMeaning::FiveItems ? HbvRowCount::ExactlyFive : HbvRowCount::AtLeastFive;
    else
        line.text_ = kHbvInterpretationDeclined;
    return line;
}

void ClinicalMeaningLine::read(db::Connection& conn, const db::TableName& header_table,
                               const db::TableName& result_table, const QVariant& header_rowid) {
    if (interpret_) reading_ = read_hbv_sheet(conn, header_table, result_table, header_rowid, *interpret_);
}

void ClinicalMeaningLine::read(const QVariantList& results) {
    if (interpret_) reading_ = read_hbv_results(results, *interpret_);
}

bool ClinicalMeaningLine::take(std::optional<QString>& line, QWidget* parent) const {
    if (!interpret_) {
        line = text_;
        return true;
    }
    if (reading_.check == HbvCheck::Passed) {
        line = reading_.text;
        return true;
    }
    // On failure the caller's line is left as it was.
    dialogs::system_message(hbv_check_message(reading_.check), dialogs::Icon::Critical, dialogs::Buttons::Ok, parent);
    return false;
}

}  // namespace vellidor::sheets
