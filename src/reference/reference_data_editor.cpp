#include "reference/reference_data_editor.h"

#include "common/session.h"
#include "common/editing.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dbfiles/db_error.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/focus_marks.h"
#include "reference/place_reference_editor.h"
#include "reference/deletion_guard.h"
#include "reference/reference_rules.h"
#include "reference/reference_store.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vellidor::reference {

namespace {

bool is_person_tag(const QString& tag) {
    return tag == QLatin1String("name") || tag == QLatin1String("c_namef") || tag == QLatin1String("ysmc") ||
           tag == QLatin1String("c_ysmcf");
}

bool check_fails(CheckKind kind, const QString& text) {
    switch (kind) {
    case CheckKind::Empty: return text.isEmpty();
    case CheckKind::NotFiveChars: return text.size() != 5;
    case CheckKind::NotFiveCharsTrimmed: return trim_blanks(text).size() != 5;
    }
    return false;
}

QFont song_font(qreal points) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
    font.setPointSizeF(points);
    return font;
}

QString split_failure(const QString& preset) {
    return QStringLiteral("预设部门“%1”分不出部门名称和编号").arg(preset);
}

}  // namespace

ReferenceDataEditor::ReferenceDataEditor(const ReferenceEditorConfig& config, QWidget* parent)
    : WorkWindow(parent), config_(config) {
    setObjectName(config_.window_name);
    setWindowTitle(config_.caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    build();
}

ReferenceDataEditor::~ReferenceDataEditor() = default;

void ReferenceDataEditor::build() {
    setFont(song_font(11.25));
    auto* outer = new QHBoxLayout(this);
    if (config_.selector == SelectorKind::Tree) {
        tree_ = new windows::FocusMarkedView<QTreeWidget>(this);
        tree_->setObjectName(QStringLiteral("TreeView1"));
        tree_->setAccessibleName(QStringLiteral("部门"));
        tree_->setMinimumWidth(windows::twips_to_pixels(2460));
        outer->addWidget(tree_, 27);
        reference::on_node_chosen(tree_, this, [this](QTreeWidgetItem* node) { on_node_chosen(node); });
    } else if (config_.selector == SelectorKind::List) {
        list_ = new windows::FocusMarkedView<QListWidget>(this);
        list_->setObjectName(QStringLiteral("List1"));
        list_->setAccessibleName(QStringLiteral("材料"));
        list_->setMinimumWidth(windows::twips_to_pixels(2460));
        outer->addWidget(list_, 27);
        connect(list_, &QListWidget::itemClicked, this, &ReferenceDataEditor::on_list_clicked);
    }
    auto* right = new QVBoxLayout;
    outer->addLayout(right, 73);

    if (config_.preset != PresetKind::None) {
        auto* frame = new QGroupBox(config_.preset_frame_caption, this);
        auto* row = new QHBoxLayout(frame);
        auto add_preset = [&](QWidget* input, const QString& caption, const QString& label_name) {
            auto* label = new QLabel(caption, frame);
            if (!label_name.isEmpty()) label->setObjectName(label_name);
            label->setBuddy(input);
            row->addWidget(label);
            row->addWidget(input, 1);
        };
        if (config_.preset == PresetKind::ParentDepartment) {
            frame->setObjectName(QStringLiteral("Frame3"));
            preset_combo_ = new QComboBox(frame);
            preset_combo_->setObjectName(QStringLiteral("Combo1"));
            preset_combo_->setEditable(true);
            add_preset(preset_combo_, QStringLiteral("上级部门:"), QStringLiteral("Label1_3"));
        } else {
            preset_text_ = new QLineEdit(frame);
            preset_text_->setObjectName(QStringLiteral("Text1"));
            const bool with_job = config_.preset == PresetKind::StaffDepartmentAndJob;
            add_preset(preset_text_, QStringLiteral("部门:"), with_job ? QStringLiteral("Label2_1") : QString());
            if (with_job) {
                preset_combo_ = new QComboBox(frame);
                preset_combo_->setObjectName(QStringLiteral("Combo1"));
                preset_combo_->setEditable(true);
                add_preset(preset_combo_, QStringLiteral("职务:"), QStringLiteral("Label2_0"));
            }
        }
        if (preset_combo_) preset_combo_->setEditText(QString());
        // The staff and doctor presets are set smaller than the rest of the window.
        if (preset_text_) preset_text_->setFont(song_font(9.75));
        if (preset_combo_ && preset_text_) preset_combo_->setFont(song_font(9.75));
        right->addWidget(frame);
    }

    auto* grid = new QGridLayout;
    boxes_.resize(config_.boxes.size());
    int line = 0;
    for (const BoxSpec& spec : config_.boxes) {
        auto* label = new QLabel(spec.label, this);
        if (!spec.label_name.isEmpty()) label->setObjectName(spec.label_name);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text_%1").arg(spec.index));
        label->setBuddy(box);
        grid->addWidget(label, line, 0);
        grid->addWidget(box, line, 1, Qt::AlignLeft);
        box->setFixedWidth(windows::twips_to_pixels(spec.width_twips));
        boxes_[spec.index] = box;
        ++line;
    }
    for (QLineEdit* b : boxes_) inputs_.append(b);
    grid->setColumnStretch(2, 1);
    right->addStretch(1);
    right->addLayout(grid);
    if (!config_.note.isEmpty()) {
        auto* note = new QLabel(config_.note, this);
        note->setObjectName(QStringLiteral("Label1_4"));
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        note->setPalette(p);
        right->addWidget(note);
    }
    right->addStretch(2);

    auto* button_frame = new QFrame(this);
    button_frame->setFrameShape(QFrame::StyledPanel);
    if (!config_.button_font.isEmpty()) {
        QFont font = button_frame->font();
        font.setFamilies({config_.button_font});
        button_frame->setFont(font);
    }
    buttons_ = make_editor_buttons(button_frame, config_.button_captions);
    right->addWidget(button_frame);

    data_ = new DataControl(this);
    data_->set_connection_string(session::shared().conn_str);
    data_->set_record_source(editor_record_source(config_.table));
    for (const BoxSpec& spec : config_.boxes) data_->bind(box(spec.index), spec.field);
    editor_ = new RecordEditor(this, buttons_, data_, *this,
                               {.record_rights = false,
                                .navigation_rests_while_editing = false,
                                .record_gone_ends_edit = true});
    session_ = editor_->session();
    session_->set_inputs(inputs_);  // after binding, which would open them again
    enter_to_tab(inputs_);
    arrow_focus(inputs_, ArrowVariant::Wrap);
    // After the box placed last (the array's order is not always the screen's), 确认.
    const EditButtons b = buttons_.edit_buttons();
    if (!config_.boxes.isEmpty()) confirm_follows(box(config_.boxes.last().index), b.ok, b.cancel);
}

void ReferenceDataEditor::load() {
    if (config_.reference_placement) place_reference_editor(this);
    else windows::place_in_work_area(this, 400, windows::Sizing::Fixed);
    // Rows that cannot be read keep the window from opening (the registry says why); a tree that
    // cannot be read whole is reported and the window opens with what it has.
    data_->refresh();
    tree_load();
    list_load();
    fill_combo();
}

bool ReferenceDataEditor::refuses_user_close() const { return session_->editing(); }

void ReferenceDataEditor::fill_tree() {
    if (tree_) reference::tree_load(tree_, session::conn(), config_.tree);
}

void ReferenceDataEditor::tree_load() {
    guarded(this, [this] { fill_tree(); });
}

void ReferenceDataEditor::fill_combo() {
    if (!preset_combo_) return;
    const QStringList entries = config_.preset == PresetKind::StaffDepartmentAndJob
                                    ? job_titles(session::conn())
                                    : first_level_department_entries(session::conn());
    if (entries.isEmpty()) return;  // an empty result leaves the list as it was
    const QString chosen = preset_combo_->currentText();
    preset_combo_->clear();
    preset_combo_->addItems(entries);
    preset_combo_->setEditText(chosen);  // a preset survives the refill
}

void ReferenceDataEditor::combo_load() {
    guarded(this, [this] { fill_combo(); });
}

void ReferenceDataEditor::list_load() {
    if (!list_) return;
    list_->clear();
    auto& rs = data_->recordset();
    const int name = rs.field_index(QStringLiteral("clmc"));
    const int code = rs.field_index(QStringLiteral("clbh"));
    for (int row = 0; row < rs.record_count(); ++row) {
        const QVariant value = rs.value_at(row, name);
        if (value.isNull()) continue;  // a row without a name has nothing to show
        list_->addItem(value.toString() + rs.value_at(row, code).toString());
    }
}

void ReferenceDataEditor::reload_selectors() {
    tree_load();
    combo_load();
}

void ReferenceDataEditor::show_record_in_selector() {
    auto& rs = data_->recordset();
    const bool stored = rs.has_current() && !rs.is_added(rs.position());
    if (tree_) {
        const bool people = config_.tree.people != TreePeople::None;
        const QString field = people ? config_.click.person_field : config_.click.department_field;
        show_node(tree_, stored ? find_numbered_node(tree_, people, rs.text(field)) : nullptr);
    } else if (list_) {
        // An entry's code is its last six characters, as a click reads it.
        QListWidgetItem* entry = nullptr;
        const QString code = stored ? rs.text(QStringLiteral("clbh")) : QString();
        for (int i = 0; stored && !entry && i < list_->count(); ++i)
            if (list_->item(i)->text().right(6) == code) entry = list_->item(i);
        list_->setCurrentItem(entry);
        if (entry) list_->scrollToItem(entry);
        else list_->clearSelection();
    }
}

std::optional<ConfirmCheck> ReferenceDataEditor::failing_check() const {
    for (const ConfirmCheck& check : config_.checks)
        if (check_fails(check.kind, box(check.box)->text())) return check;
    return std::nullopt;
}

void ReferenceDataEditor::say(const ConfirmCheck& check) {
    dialogs::system_message(check.message, check.icon, dialogs::Buttons::Ok, this);
    box(check.box)->setFocus(Qt::OtherFocusReason);
}

bool ReferenceDataEditor::checks_pass() {
    const std::optional<ConfirmCheck> failing = failing_check();
    if (failing) say(*failing);
    return !failing;
}

void ReferenceDataEditor::set_preset_department(const Department& department) {
    chosen_department_ = department;
    chosen_preset_ = department.first + config_.tree.separator + department.second;
    preset_text_->setText(chosen_preset_);
}

std::optional<Department> ReferenceDataEditor::preset_department(const QString& preset) const {
    if (!chosen_preset_.isEmpty() && preset == chosen_preset_) return chosen_department_;
    const auto name = node_name(preset, config_.tree.separator);
    if (!name) return std::nullopt;
    return Department{*name, node_number(preset)};
}

bool ReferenceDataEditor::apply_presets() {
    auto& rs = data_->recordset();
    switch (config_.preset) {
    case PresetKind::None: break;
    case PresetKind::StaffDepartmentAndJob: {
        const QString preset = preset_text_->text();
        box(0)->setText(preset);
        if (preset.isEmpty() && preset_combo_->currentText().isEmpty()) {
            box(2)->clear();
            box(0)->clear();
            break;
        }
        const auto department = preset_department(preset);
        if (!department) {
            dialogs::show_error_description(split_failure(preset), this);
            return false;
        }
        box(0)->setText(department->first);
        rs.set_value(QStringLiteral("bmbh"), department->second);
        box(2)->setText(preset_combo_->currentText());
        break;
    }
    case PresetKind::DoctorDepartment: {
        const QString preset = preset_text_->text();
        if (preset.isEmpty()) {
            box(0)->clear();
            break;
        }
        const auto department = preset_department(preset);
        if (!department) {
            dialogs::show_error_description(split_failure(preset), this);
            return false;
        }
        box(0)->setText(department->first);
        rs.set_value(QStringLiteral("bmbh"), department->second);
        break;
    }
    case PresetKind::ParentDepartment: {
        if (preset_combo_->currentText().isEmpty()) {
            box(2)->clear();
            break;
        }
        const QString preset = trim_blanks(preset_combo_->currentText());
        const auto name = node_name(preset, QStringLiteral("|"));
        if (!name) {
            dialogs::show_error_description(split_failure(preset), this);
            return false;
        }
        box(2)->setText(*name);
        break;
    }
    }
    return true;
}

// ---- The record editor's steps

bool ReferenceDataEditor::has_current() const { return data_->is_open() && data_->recordset().has_current(); }

// The code a new row is proposed (departments, materials) is chosen before the row is begun.
bool ReferenceDataEditor::may_add() {
    return guarded(this, [this] { proposed_code_ = new_row_code(data_->connection(), config_.new_code); });
}

void ReferenceDataEditor::begin_adding() {
    auto& rs = data_->recordset();
    if (rs.record_count() > 0) rs.move_last();
    rs.add_new();
}

QWidget* ReferenceDataEditor::first_input() const { return box(config_.first_input); }

// Once the new row shows: its proposed code and the presets go into the boxes.
void ReferenceDataEditor::editing_begun(EditMode mode) {
    // The parent comes from the preset alone, so departments stay two levels deep.
    if (config_.preset == PresetKind::ParentDepartment) box(2)->setEnabled(false);
    if (mode != EditMode::Adding) return;
    guarded(this, [this] {
        if (!proposed_code_.isEmpty()) box(0)->setText(proposed_code_);
        apply_presets();
    });
}

bool ReferenceDataEditor::check_before_saving() {
    if (config_.preset == PresetKind::StaffDepartmentAndJob) combo_load();
    if (!checks_pass()) return false;
    for (const auto& [index, text] : config_.defaults)
        if (box(index)->text().isEmpty()) box(index)->setText(text);
    return true;
}

// The code of a new row is settled in the editor's transaction, with the row itself. A code
// chosen anew (another station saved the proposed one first) is checked as a typed one: past
// B9999 the department numbers run out, and the user is to type one.
bool ReferenceDataEditor::save(bool) {
    auto& rs = data_->recordset();
    refused_check_.reset();
    code_given_up_.clear();
    if (!proposed_code_.isEmpty() && rs.is_added(rs.position())) {
        const QString shown = box(0)->text();
        const QString code = code_at_save(data_->connection(), config_.new_code, proposed_code_, shown);
        if (code != shown) {
            code_given_up_ = shown;
            code_taken_ = code;
            box(0)->setText(code);
        }
        refused_check_ = failing_check();
        if (refused_check_) return false;
    }
    rs.update_batch();
    return true;
}

// Said once the refused save is rolled back, so no message waits while the file is held.
void ReferenceDataEditor::save_refused() {
    if (refused_check_) say(*refused_check_);
}

// The proposal shows again, to be settled anew by the next 确认.
void ReferenceDataEditor::save_failed() {
    if (!code_given_up_.isEmpty()) box(0)->setText(code_given_up_);
    code_given_up_.clear();
}

// The row edited was deleted elsewhere: the window browses the rows as the file holds them.
void ReferenceDataEditor::record_gone() { read_again(); }

void ReferenceDataEditor::read_again() {
    auto& rs = data_->recordset();
    rs.requery();
    data_->show_current();
    reload_selectors();
    list_load();
    show_record_in_selector();
}

void ReferenceDataEditor::saved(bool) {
    guarded(this, [this] {
        auto& rs = data_->recordset();
        switch (config_.after_save) {
        case AfterSave::ReReadCurrent:
            data_->show_current();
            reload_selectors();
            // The saved row shows in the tree, a new department under a closed branch too.
            show_record_in_selector();
            break;
        case AfterSave::ShowFirstAndShareHeader:
            if (!rs.bof()) {
                rs.move_first();
                data_->show_current();
                // Reports previewed from now on print the new header, and the main window shows the
                // new name at once.
                session::share_hospital_header(box(0)->text(), box(1)->text(), box(3)->text(), box(4)->text());
            }
            break;
        case AfterSave::ListAndShowLast:
            list_load();
            if (rs.record_count() > 0) rs.move_last();
            show_record_in_selector();
            break;
        }
    });
    // The user learns the number the row is stored under, not the one the box showed at 确认.
    if (!code_given_up_.isEmpty())
        dialogs::system_message(config_.code_taken_message.arg(code_given_up_, code_taken_), dialogs::Icon::Information,
                                dialogs::Buttons::Ok, this);
    code_given_up_.clear();
}

void ReferenceDataEditor::discard_edit(bool) {
    data_->recordset().cancel_update();
    data_->show_current();  // the boxes drop what was typed, so the move below writes nothing
}

void ReferenceDataEditor::after_cancel() { data_->recordset().move_first(); }

// A row changed or deleted elsewhere since it was read is not deleted, and the rows are read
// again; departments still holding staff or doctors stay; materials ask first; the others delete
// at once.
bool ReferenceDataEditor::confirm_removal(QWidget* window) {
    auto& rs = data_->recordset();
    if (deletion_refused(window, rs, [this] { read_again(); }, [this, &rs]() -> std::optional<QString> {
            if (config_.delete_check != DeleteCheck::DepartmentHolds) return std::nullopt;
            return department_deletion_refusal(data_->connection(), rs.rowid());
        }))
        return false;
    return config_.delete_question.isEmpty() ||
           dialogs::system_message(config_.delete_question, dialogs::Icon::Critical, dialogs::Buttons::YesNo,
                                   window) == dialogs::Answer::Yes;
}

void ReferenceDataEditor::remove() {
    auto& rs = data_->recordset();
    try {
        rs.delete_current();
    } catch (const db::DbError&) {
        // Changed or deleted elsewhere since 删除 asked (or the file refused): what it holds shows.
        read_again();
        throw;
    }
    if (!rs.eof()) rs.requery();
    if (rs.record_count() > 0) {
        rs.move_last();
        if (config_.preset == PresetKind::StaffDepartmentAndJob) {
            preset_combo_->clear();
            preset_combo_->setEditText(QString());
        }
        reload_selectors();
    }
    if (list_) list_load();
}

// Choosing a node (a click, or Enter or Space on it) is a move: while a row is edited it is first
// the row's 确认, which may refuse it (the node of the row being edited is then current again) or
// build the tree again. What the node stands for is read before that, as stored, not from its
// label, which the user may have retyped.
void ReferenceDataEditor::on_node_chosen(QTreeWidgetItem* node) {
    const QString tag = node_tag(node);
    const Department stands_for{stored_name(node), stored_number(node)};
    const QString chosen = node_key(node);
    const bool was_editing = editor_->editing();
    if (!editor_->save_before_move()) {
        show_record_in_selector();
        return;
    }
    if (was_editing) show_node(tree_, find_node(tree_, chosen));
    QString field;
    QString key;
    if (tag == QLatin1String("bmmc") || tag == config_.tree.top_tag) {
        if (config_.click.department_sets_preset && preset_text_) set_preset_department(stands_for);
        field = config_.click.department_field;
        key = config_.click.department_by_name ? stands_for.first : stands_for.second;
    } else if (is_person_tag(tag)) {
        field = config_.click.person_field;
        key = stands_for.second;
    }
    guarded(this, [&] {
        auto& rs = data_->recordset();
        if (!field.isEmpty() && rs.record_count() > 0) {
            rs.move_first();
            rs.find(field, key);
        }
        if (config_.click.report_not_found && rs.eof())
            dialogs::system_message(QStringLiteral("没有查询到相应的记录。"), dialogs::Icon::Exclamation,
                                    dialogs::Buttons::Ok, this);
    });
}

// A click is a move, as in the tree: first the 确认 of a row being edited, which may refuse it or
// fill the list again (the entry of the row moved to is then the current one).
void ReferenceDataEditor::on_list_clicked(QListWidgetItem* entry) {
    // Proposed codes have six characters: an entry's code is its last six.
    const QString code = entry->text().right(6);
    const bool was_editing = editor_->editing();
    if (!editor_->save_before_move()) {
        show_record_in_selector();
        return;
    }
    guarded(this, [&] {
        auto& rs = data_->recordset();
        rs.move_first();
        if (!rs.find(QStringLiteral("clbh"), code)) {
            dialogs::system_message(QStringLiteral("没有找到相应记录。"), dialogs::Icon::Information,
                                    dialogs::Buttons::Ok, this);
            rs.move_first();
        }
    });
    if (was_editing) show_record_in_selector();
}

}  // namespace vellidor::reference
