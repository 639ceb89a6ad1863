/*
 * Builds the shared body of the settings windows: an optional block of header boxes, a grid and a
 * button row, with header and list rows in separate data controls. A derived window calls
 * use_editor in its constructor, then open_connection in load before it reads any rows. On saving,
 * number_boxes_readable checks the typed amounts first, and take_header_boxes then moves them into
 * the header row ahead of the caller's update_batch.
 */
#include "settings/header_list_window.h"

#include "common/session.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/format/number_format.h"
#include "platform/grid/grid.h"
#include "settings/navigating_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vellidor::settings {

namespace {

QFont song_font() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
    font.setPointSizeF(11.25);
    return font;
}

// What a label shows as the name of its box: its caption without the colon and the blanks.
QString box_name(const HeaderBox& b) {
    QString name = b.label.isEmpty() ? b.accessible : b.label;
    return name.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
}

}  // namespace

HeaderListWindow::HeaderListWindow(const HeaderListSpec& spec, QWidget* parent) : SettingsListWindow(parent), spec_(spec) {
    setObjectName(spec_.window);
    setWindowTitle(spec_.caption);
    // CustomizeWindowHint switches off the default title bar hints, so only the title and the
    // close button asked for here remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    if (!spec_.header_table.isEmpty()) {
        header_ = new DataControl(this);
        header_->setObjectName(QStringLiteral("AdoprimaryRS"));
        // In batch mode changes wait in the recordset: update_batch writes them and cancel_batch
        // drops them, which is what lets a window undo a whole edit.
        header_->set_batch_mode(true);
    }
    list_ = new DataControl(this);
    list_->setObjectName(QStringLiteral("Adodc_Body_General"));
    list_->set_batch_mode(true);

    if (header_) {
        auto* frame = new QFrame(this);
        build_header(frame);
        outer_layout()->insertWidget(0, frame);
    }
    grid()->set_columns(spec_.columns);
    grid()->set_caption(spec_.grid_caption);
    grid()->set_data_control(list_);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(frame);
    set_buttons(make_button_row(frame, row, navigating_buttons(), {{}, -1, song_font()}));
    outer_layout()->addWidget(frame);
}

// Must run after the constructor has filled boxes_, since the typed boxes are looked up there by
// index.
void HeaderListWindow::use_editor(DataControl* records, const RecordEditorOptions& options,
                                  const GridEditing& editing) {
    QList<QWidget*> inputs;
    for (const HeaderBox& b : spec_.boxes)
        if (!b.kind_code) inputs << boxes_.value(b.index);
    make_editor(records, options, editing, inputs);
}

void HeaderListWindow::build_header(QWidget* frame) {
    auto* lines = new QVBoxLayout(frame);
    QList<HeaderBox> ordered = spec_.boxes;
    // Made line by line and from the left, so that Tab and Enter walk them in reading order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const HeaderBox& a, const HeaderBox& b) { return a.line < b.line; });
    QHBoxLayout* line = nullptr;
    // No line numbered from 0 matches this start value, so the first visible box creates a row
    // layout before line is used.
    int line_number = -1;
    for (const HeaderBox& b : ordered) {
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QStringLiteral("Text1_%1").arg(b.index));
        edit->setFont(song_font());
        boxes_.insert(b.index, edit);
        // Bound before the kind code branch, so the hidden box follows the current record like the
        // others.
        header_->bind(edit, b.field);
        if (b.kind_code) {
            // The handlers keep it; the user neither sees nor types it.
            edit->setAccessibleName(b.accessible);
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            edit->hide();
            continue;
        }
        if (b.line != line_number) {
            if (line) line->addStretch(1);
            line = new QHBoxLayout;
            lines->addLayout(line);
            line_number = b.line;
        }
        if (b.label.isEmpty()) {
            // With no label there is no buddy to name the box for assistive tools, so the name is
            // set on the box itself.
            edit->setAccessibleName(b.accessible);
        } else {
            auto* label = new QLabel(b.label, frame);
            if (!b.label_name.isEmpty()) label->setObjectName(b.label_name);
            label->setBuddy(edit);
            line->addWidget(label);
        }
        // A wide box takes four shares of the spare width: beside one normal box and the closing
        // stretch, the row divides 4:1:1.
        line->addWidget(edit, b.wide ? 4 : 1);
        if (!b.after.isEmpty()) {
            auto* after = new QLabel(b.after, frame);
            if (!b.after_name.isEmpty()) after->setObjectName(b.after_name);
            line->addWidget(after);
        }
    }
    // The loop closes a row only when the next one begins, so the last is closed here; line is
    // null when no box is visible.
    if (line) line->addStretch(1);

    QList<int> indexes;
    for (const HeaderBox& b : spec_.boxes)
        if (!b.kind_code) indexes << b.index;
    std::sort(indexes.begin(), indexes.end());
    QList<QWidget*> walked;
    for (int i : indexes) walked << boxes_.value(i);
    enter_to_tab(walked);
    // Up and Down by index; the kind code is out of reach, so Up from the first box goes to the last.
    arrow_focus(walked, ArrowVariant::StopAtEnd);
}

void HeaderListWindow::show_buttons_by_rights() {
    const EditButtons b = buttons().edit_buttons();
    b.add->setVisible(can_edit());
    b.edit->setVisible(can_edit());
    // A deletion changes the list too: it needs the right to change it as well.
    b.del->setVisible(can_edit() && can_delete());
}

// The header's control, or the list's when there is no header, opens the connection. The list
// shares it rather than opening its own, so that both can be written in one transaction.
void HeaderListWindow::open_connection() {
    DataControl* first = header_ ? header_ : list_;
    first->set_connection_string(session::shared().conn_str);
    conn_ = first->shared_connection();
    if (header_) list_->set_connection(conn_);
}

// Needs a header: header_ is used unchecked, so callers without one must not come here. The new
// row stays in the batch until update_batch, and fields without a valid new_value are left as
// add_new made them.
void HeaderListWindow::begin_header_row() {
    db::Recordset& rs = header_->recordset();
    if (rs.record_count() > 0) rs.move_last();
    rs.add_new();
    for (const HeaderBox& b : spec_.boxes)
        if (b.new_value.isValid()) rs.set_value(b.field, b.new_value);
    header_->show_current();
}

// Stops at the first unreadable amount, so one message appears per attempt and the focus lands on
// that box. Empty text passes, as does "12.5", while "abc" is refused.
bool HeaderListWindow::number_boxes_readable() {
    for (const HeaderBox& b : spec_.boxes) {
        QLineEdit* edit = boxes_.value(b.index);
        if (!b.number || !edit) continue;
        const QString text = trim_blanks(edit->text());
        if (text.isEmpty() || format::read_number(text)) continue;
        dialogs::system_message(QStringLiteral("%1只能填数字，请重新输入！").arg(box_name(b)), dialogs::Icon::Exclamation,
                                dialogs::Buttons::Ok, this);
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void HeaderListWindow::take_header_boxes() {
    if (!header_ || !header_->recordset().has_current()) return;
    // Pushes the typed text into the recordset first; the loop below reads the fields, not the
    // boxes.
    header_->commit_bound();
    db::Recordset& rs = header_->recordset();
    for (const HeaderBox& b : spec_.boxes) {
        if (!b.number) continue;
        const QVariant stored = rs.value(b.field);
        const std::optional<double> number = format::read_number(stored);
        if (number) {
            // Writes only when type or value differs: the text "12.50" becomes the number 12.5,
            // while a stored double 12.5 is left untouched.
            if (stored.typeId() != QMetaType::Double || stored.toDouble() != *number) rs.set_value(b.field, *number);
        } else if (!stored.isNull()) {
            // Unreadable text would end here as null too, so number_boxes_readable has to pass
            // before this method runs.
            rs.set_value(b.field, QVariant());  // an empty amount is no amount
        }
    }
}

}  // namespace vellidor::settings
