#include "sheets/clinical_meaning.h"

#include "common/hbv_interpretation.h"
#include "platform/dialogs/dialogs.h"
#include "sheets/sheet_catalogue.h"

namespace vellidor::sheets {

ClinicalMeaningLine clinical_meaning_line(const SheetSpec& spec, db::Connection& conn, const QString& number,
                                          QWidget* parent) {
    switch (spec.clinical_meaning) {
    case ClinicalMeaning::None: return {};
    case ClinicalMeaning::Blank: return {.stop = false, .text = kHbvInterpretationDeclined};
    case ClinicalMeaning::FiveItems:
    case ClinicalMeaning::Series: break;
    }
    if (dialogs::system_message(kHbvInterpretationQuestion, dialogs::Icon::Question, dialogs::Buttons::YesNo,
                                parent) != dialogs::Answer::Yes)
        return {.stop = false, .text = kHbvInterpretationDeclined};
    const HbvRowCount rule =
        spec.clinical_meaning == ClinicalMeaning::FiveItems ? HbvRowCount::ExactlyFive : HbvRowCount::AtLeastFive;
    const HbvReading reading = read_hbv_sheet(conn, spec.result_table.text(), number, rule);
    if (reading.check != HbvCheck::Passed) {
        dialogs::system_message(hbv_check_message(reading.check), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                                parent);
        return {.stop = true, .text = std::nullopt};
    }
    return {.stop = false, .text = reading.text};
}

}  // namespace vellidor::sheets
