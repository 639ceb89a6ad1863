#pragma once

#include <QString>
#include <stdexcept>

namespace vellidor::db {

// Storage never shows a window: it throws this, and the window shows it.
class DbError : public std::runtime_error {
public:
    DbError(QString doing, QString sql, QString driver_text)
        : std::runtime_error((doing + ": " + driver_text).toStdString()),
          doing_(std::move(doing)), sql_(std::move(sql)), driver_text_(std::move(driver_text)) {}

    const QString& doing() const { return doing_; }
    const QString& sql() const { return sql_; }
    const QString& driver_text() const { return driver_text_; }
    // The text a person is shown: what failed and the engine's own words.
    QString description() const { return driver_text_.isEmpty() ? doing_ : doing_ + "\n" + driver_text_; }

private:
    QString doing_;
    QString sql_;
    QString driver_text_;
};

}  // namespace vellidor::db
