#pragma once

#include "platform/dialogs/dialogs.h"
#include "reference/department_tree.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellidor::reference {

// The members of the reference-data editor family; each is one row of configuration.
enum class ReferenceEditor { Staff, Department, Doctor, Material, Header };

// What picks a record on the left of the window.
enum class SelectorKind { None, Tree, List };

// The preset fields that a new row takes its department (and job) from.
enum class PresetKind {
    None,
    StaffDepartmentAndJob,  // Text1 "名称|编号" and the job list Combo1
    DoctorDepartment,       // Text1 "名称编号"
    ParentDepartment,       // Combo1 of first-level departments "名称|编号"
};

// The code a new row is given.
enum class NewCode {
    None,
    DepartmentNumber,  // "B" after the greatest department number
    MaterialCode,      // "CL" after the code of the last row shown
};

// What 删除 checks before it deletes the current row.
enum class DeleteCheck {
    None,
    DepartmentHolds,  // a department that still holds sub-departments, staff or doctors stays
};

// What a confirmed save does after writing.
enum class AfterSave {
    ReReadCurrent,            // show the saved row again; refill tree and list
    ShowFirstAndShareHeader,  // show the first row and make it the shared report header
    ListAndShowLast,          // refill the list and show the last row
};

enum class CheckKind {
    Empty,                // no characters at all (blanks pass)
    NotFiveChars,         // length other than 5, counted as typed
    NotFiveCharsTrimmed,  // length other than 5 once blanks (U+0020 only) are trimmed at both ends
};

struct BoxSpec {
    int index;           // place in the input array Text(i)
    QString field;       // bound column
    QString label;
    QString label_name;  // control name of the label, where it has one
    int width_twips;
};

// A check of 确认 on one box; when it fails, its message is said and the cursor goes to that box.
struct ConfirmCheck {
    int box;
    CheckKind kind;
    QString message;
    dialogs::Icon icon;
};

struct TreeClickSpec {
    QString department_field;    // what a department node searches: "bmbh" or "bmmc"
    bool department_by_name = false;
    bool department_sets_preset = false;
    QString person_field;        // what a person node searches
    bool report_not_found = false;
};

struct ReferenceEditorConfig {
    QString window_name;
    QString caption;
    QString table;                    // the edited table, read in its stored order
    bool reference_placement = true;  // else placed like the other work windows
    QList<BoxSpec> boxes;             // in their order on the screen
    QStringList button_captions;      // the ten buttons from the left
    QString button_font;              // empty: the window's own
    SelectorKind selector = SelectorKind::None;
    DepartmentTreeSpec tree;
    TreeClickSpec click;
    PresetKind preset = PresetKind::None;
    QString preset_frame_caption;
    NewCode new_code = NewCode::None;
    // Said after 确认 stored a new row under another code than the one proposed (another station
    // took that one first): %1 the code proposed, %2 the code stored.
    QString code_taken_message;
    int first_input = 0;              // Text(i) the user types into first: the cursor goes there on 添加
    QList<ConfirmCheck> checks;       // in order; the first that fails ends the confirm
    QList<QPair<int, QString>> defaults;  // boxes that get a text when left empty, in order
    AfterSave after_save = AfterSave::ReReadCurrent;
    QString delete_question;          // empty: delete without asking
    DeleteCheck delete_check = DeleteCheck::None;
    QString note;
};

const ReferenceEditorConfig& reference_editor_config(ReferenceEditor member);
const QList<ReferenceEditor>& reference_editors();

}  // namespace vellidor::reference
