/*
 * Ties edit widgets to fields of a record set's current row. show_current copies the row into the
 * widgets, and commit_bound copies changed widgets back when the record set is about to write.
 * ensure_open makes the connection and record set on first need, so the connection setters only
 * drop what was open. Binding fills nothing in: a widget shows data after the next refresh or row
 * move.
 */
#include "platform/datacontrol/datacontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace vellidor {

namespace {

// The match is case-sensitive, so a stored "1" or "true" leaves a check box clear.
bool is_true_text(const QVariant& v) { return v.toString().trimmed() == QLatin1String("True"); }

QString widget_text(QWidget* w) {
    if (auto* k = qobject_cast<QCheckBox*>(w)) return k->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return {};
}

}  // namespace

DataControl::DataControl(QObject* parent) : QObject(parent) {}

// The record set was built on *conn_, so it goes before this object's hold on the connection.
DataControl::~DataControl() {
    rs_.reset();
    conn_.reset();
}

void DataControl::set_connection_string(const QString& conn_str) {
    if (conn_str == conn_str_) return;
    conn_str_ = conn_str;
    rs_.reset();
    conn_.reset();
}

// conn_str_ follows the given connection, so a later set_connection_string with the same path
// returns early and keeps it; a null connection leaves an empty path.
void DataControl::set_connection(std::shared_ptr<db::Connection> conn) {
    rs_.reset();
    conn_ = std::move(conn);
    conn_str_ = conn_ ? conn_->path() : QString();
}

std::shared_ptr<db::Connection> DataControl::shared_connection() {
    ensure_open();
    return conn_;
}

void DataControl::set_record_source(const db::Query& source) { source_ = source; }

void DataControl::ensure_open() {
    if (!conn_) conn_ = std::make_shared<db::Connection>(conn_str_);
    if (!rs_) {
        rs_ = std::make_unique<db::Recordset>(*conn_);
        rs_->set_batch_mode(batch_);
        connect(rs_.get(), &db::Recordset::current_changed, this, [this] {
            if (refreshing_) return;
            show_current();
            emit moved();
        });
        // Typed text reaches the record set only here, just before it writes.
        connect(rs_.get(), &db::Recordset::about_to_write, this, &DataControl::commit_bound);
    }
}

void DataControl::set_batch_mode(bool on) {
    batch_ = on;
    if (rs_) rs_->set_batch_mode(on);
}

void DataControl::refresh() {
    ensure_open();
    {
        // Opening moves onto the first row: that move is the re-read's own, told once below, so
        // what follows the current row reads it once.
        const QScopedValueRollback quiet(refreshing_, true);
        rs_->open(source_);
    }
    show_current();
    emit moved();
    emit refreshed();
}

db::Recordset& DataControl::recordset() {
    ensure_open();
    return *rs_;
}

void DataControl::write_together(const std::function<void()>& steps) {
    db::run_in_transaction(connection(), steps);
}

db::Connection& DataControl::connection() {
    ensure_open();
    return *conn_;
}

void DataControl::bind(QLineEdit* box, const QString& field) {
    // The text the widget holds now counts as shown, so a box bound but not yet filled is not
    // taken for an edit.
    bindings_.append({box, field, widget_text(box)});
    box->setReadOnly(locked_);
}

void DataControl::bind(QComboBox* box, const QString& field) {
    bindings_.append({box, field, widget_text(box)});
    box->setEnabled(!locked_);
}

void DataControl::bind(QCheckBox* box, const QString& field) {
    bindings_.append({box, field, widget_text(box)});
    box->setEnabled(!locked_);
}

void DataControl::bind(QPlainTextEdit* box, const QString& field) {
    bindings_.append({box, field, widget_text(box)});
    box->setReadOnly(locked_);
}

void DataControl::set_locked(bool locked) {
    locked_ = locked;
    for (const Binding& b : bindings_) {
        if (!b.widget) continue;
        if (auto* e = qobject_cast<QLineEdit*>(b.widget)) e->setReadOnly(locked);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(b.widget)) p->setReadOnly(locked);
        else b.widget->setEnabled(!locked);
    }
}

void DataControl::commit_bound() {
    if (showing_ || !rs_ || !rs_->has_current()) return;
    for (const Binding& b : bindings_) {
        if (!b.widget) continue;
        // A box left as it was shown writes nothing, so a value that a fixed list cannot show
        // is not blanked by merely passing over the row.
        const QString text = widget_text(b.widget);
        if (text == b.shown) continue;
        // shown is not renewed after a commit. With "A" shown and "B" typed, the first commit
        // stores "B"; the next still sees "B" differ from "A", but finds the record set already
        // holding "B" and skips it. A toggled check box is set again each time.
        if (qobject_cast<QCheckBox*>(b.widget)) rs_->set_value(b.field, text);
        else if (text != rs_->value(b.field).toString()) rs_->set_value(b.field, text);
    }
}

void DataControl::show_current() {
    // Keeps commit_bound out while the widgets hold a mix of the old row and the new.
    showing_ = true;
    const bool has = rs_ && rs_->has_current();
    for (Binding& b : bindings_) {
        if (!b.widget) continue;
        // Without a current row the value is invalid, which empties texts and clears check boxes.
        const QVariant v = has ? rs_->value(b.field) : QVariant();
        if (auto* e = qobject_cast<QLineEdit*>(b.widget)) e->setText(v.toString());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(b.widget)) p->setPlainText(v.toString());
        else if (auto* c = qobject_cast<QComboBox*>(b.widget)) {
            if (c->isEditable()) c->setEditText(v.toString());
            else c->setCurrentIndex(c->findText(v.toString()));
        } else if (auto* k = qobject_cast<QCheckBox*>(b.widget)) k->setChecked(is_true_text(v));
        // Read back from the widget, not taken from v: a null field shows as an unchecked box,
        // "False", and must not look edited.
        b.shown = widget_text(b.widget);
    }
    showing_ = false;
}

}  // namespace vellidor
