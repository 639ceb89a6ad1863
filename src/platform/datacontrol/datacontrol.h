#pragma once

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace vellidor {

// The bound-record component: a connection string and a record source, refreshed into a
// recordset whose current row the bound boxes show and write back into. The data controls of
// one window share one connection (set_connection), so one db::Transaction on it covers every
// row the window writes through any of them; a data control given none opens its own.
//
// A save as one unit (a sheet's header and its result rows): batch mode on each data control,
// so rows wait for the save; then a db::Transaction on connection(), update_batch() on each
// recordset, commit(). When it fails, nothing is in the table and every row is pending again,
// to be saved again or dropped with the recordset's cancel_batch().
class DataControl : public QObject {
    Q_OBJECT
public:
    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    void set_connection_string(const QString& conn_str);
    // Uses the given open connection (the window's) instead of opening one of its own.
    void set_connection(std::shared_ptr<db::Connection> conn);
    // The connection, opened from the connection string when there is none yet (throws
    // db::DbError); hand it to the window's other data controls.
    std::shared_ptr<db::Connection> shared_connection();
    const QString& connection_string() const { return conn_str_; }
    // The query names the table its rows are written to; one naming none gives read-only rows.
    void set_record_source(const db::Query& source);
    const db::Query& record_source() const { return source_; }
    // Opens the record source anew; its first row becomes current (none when empty). Like
    // Recordset::open, it first writes what is pending (throws db::DbError, and then keeps the
    // rows as they were); to drop pending changes instead, cancel_batch() the recordset first.
    void refresh();
    // The recordset's batch mode (see db::Recordset), kept when the data control makes a new
    // recordset (another connection).
    void set_batch_mode(bool on);

    db::Recordset& recordset();
    db::Connection& connection();
    // Runs steps, which write this control's pending rows and whatever else a save takes on its
    // connection (the window's other controls share it), in one transaction: all of it lands, or
    // none of it (the error is thrown on).
    void write_together(const std::function<void()>& steps);
    bool is_open() const { return rs_ && rs_->is_open(); }

    void bind(QLineEdit* box, const QString& field);
    void bind(QComboBox* box, const QString& field);
    void bind(QCheckBox* box, const QString& field);  // 'True' / 'False' text
    void bind(QPlainTextEdit* box, const QString& field);
    void set_locked(bool locked);  // bound boxes read-only (combo and check boxes disabled)
    bool locked() const { return locked_; }

    // Copies into the current row what the user changed in the bound boxes since the row was shown.
    void commit_bound();
    // Shows the current row in the bound boxes.
    void show_current();

signals:
    void moved();      // the current row changed (or the rows were re-read)
    void refreshed();

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        QString shown;  // what show_current put there: only a change from it is the user's
    };
    void ensure_open();

    QString conn_str_;
    db::Query source_;
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<db::Recordset> rs_;
    QList<Binding> bindings_;
    bool locked_ = false;
    bool showing_ = false;
    bool refreshing_ = false;  // the move of the re-read is told once, when it is done
    bool batch_ = false;
};

}  // namespace vellidor
