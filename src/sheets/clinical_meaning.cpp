#include "sheets/clinical_meaning.h"

#include "platform/dialogs/dialogs.h"
#include "sheets/sheet_catalogue.h"

namespace vellidor::sheets {

ClinicalMeaningAnswer ask_clinical_meaning(ClinicalMeaning member, QWidget* parent) {
    switch (member) {
    case ClinicalMeaning::None: return {};
    case ClinicalMeaning::Blank: return {.text = kHbvInterpretationDeclined, .interpret = std::nullopt};
    case ClinicalMeaning::FiveItems:
    case ClinicalMeaning::Series: break;
    }
    if (dialogs::system_message(kHbvInterpretationQuestion, dialogs::Icon::Question, dialogs::Buttons::YesNo,
                                parent) != dialogs::Answer::Yes)
        return {.text = kHbvInterpretationDeclined, .interpret = std::nullopt};
    return {.text = std::nullopt,
            .interpret = member == ClinicalMeaning::FiveItems ? HbvRowCount::ExactlyFive : HbvRowCount::AtLeastFive};
}

std::optional<QString> interpreted_line(const HbvReading& reading, QWidget* parent) {
    if (reading.check == HbvCheck::Passed) return reading.text;
    dialogs::system_message(hbv_check_message(reading.check), dialogs::Icon::Critical, dialogs::Buttons::Ok, parent);
    return std::nullopt;
}

}  // namespace vellidor::sheets
