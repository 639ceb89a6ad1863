#pragma once

#include <QString>
#include <stdexcept>

namespace vellidor::db {

// What a person is told when another connection held the file's write lock (another station
// writing, or a restore) until the busy timeout ran out: nothing was done, and it may be tried again.
inline constexpr char kBusySentence[] = "数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。";
// What a person is told when a row is no longer stored as it was read (changed or deleted at
// another station, its rowid perhaps given to a new row): nothing was written, and what the
// file holds is shown again.
inline constexpr char kChangedElsewhereSentence[] = "记录已被其他用户修改或删除，已重新读取。";

// Storage never shows a window: it throws this, and the window shows it.
class DbError : public std::runtime_error {
public:
    enum class Kind { Failed, Busy, WriteFailed, NotPermitted, ChangedElsewhere };

    DbError(QString doing, QString sql, QString driver_text, Kind kind = Kind::Failed, QString refused = {},
            QString remedy = {})
        : std::runtime_error((doing + ": " + driver_text).toStdString()),
          doing_(std::move(doing)), sql_(std::move(sql)), driver_text_(std::move(driver_text)), kind_(kind),
          refused_(std::move(refused)), remedy_(std::move(remedy)) {}

    const QString& doing() const { return doing_; }
    const QString& sql() const { return sql_; }
    const QString& driver_text() const { return driver_text_; }
    bool busy() const { return kind_ == Kind::Busy; }
    // The disk refused a write: full, an input/output error, or a file it needed not made.
    bool write_failed() const { return kind_ == Kind::WriteFailed; }
    // The operating system refused this user a right the work needs: a file or folder it may only
    // read (no write permission, a read-only disk), or a file it may not read.
    bool not_permitted() const { return kind_ == Kind::NotPermitted; }
    // Which file or folder was refused and which right, in plain words ("文件夹 … 没有写入权限"),
    // or which disk refused a write and why ("文件夹 … 所在的磁盘已满…"), where the refusal was
    // told apart as that; else nothing.
    const QString& refused() const { return refused_; }
    // A row no longer stored as it was read (db::changed_elsewhere): nothing was written.
    bool changed_elsewhere() const { return kind_ == Kind::ChangedElsewhere; }
    // What a person can do about the refusal, in plain words without a closing full stop
    // ("请让系统管理员…"), where whoever told it apart knows; else nothing.
    const QString& remedy() const { return remedy_; }
    // True when the opening check of a database file (Connection::open) refused it: refused()
    // names the file, folder or disk and what was refused, remedy() what to do about it.
    bool refused_opening() const { return opening_; }
    // This refusal as the opening check's.
    DbError as_opening_refusal() const {
        DbError e(*this);
        e.opening_ = true;
        return e;
    }
    // What failed and the engine's own words.
    QString what_failed() const { return driver_text_.isEmpty() ? doing_ : doing_ + "\n" + driver_text_; }
    // Why a write did not land, in plain words, where the disk refused it (full, or failing to read
    // or write) or the operating system refused this user the right: "数据写入失败（…）". Empty for
    // any other failure.
    QString write_refusal() const {
        if (write_failed()) return QStringLiteral("数据写入失败（磁盘已满或读写错误）");
        if (not_permitted())
            return QStringLiteral("数据写入失败（%1）")
                .arg(refused_.isEmpty() ? QStringLiteral("没有写入数据库的权限") : refused_);
        return {};
    }
    // The text a person is shown: what failed and the engine's own words; for a busy file, a
    // refused write or a refused right a plain sentence alone, since what failed and the engine's
    // words tell the user nothing more. A refused write was rolled back whole, and at 确认 the
    // window still holds everything typed. A database file refused at its opening is said to be
    // that, with what was refused and what to do, since nothing was being saved.
    QString description() const {
        if (opening_ && !refused_.isEmpty())
            return QStringLiteral("不能打开数据库：%1。").arg(refused_) +
                   (remedy_.isEmpty() ? QString() : QStringLiteral("\n%1。").arg(remedy_));
        if (busy()) return QString::fromUtf8(kBusySentence);
        if (const QString refusal = write_refusal(); !refusal.isEmpty())
            return refusal + QStringLiteral("，本次没有保存，输入的内容仍在。");
        return what_failed();
    }
    // What the description leaves out, for a person who asks (a message box's details): what
    // failed and the engine's words where the description is a plain sentence; else nothing.
    QString details() const { return busy() || write_failed() || not_permitted() ? what_failed() : QString(); }

private:
    QString doing_;
    QString sql_;
    QString driver_text_;
    Kind kind_;
    QString refused_;
    QString remedy_;
    bool opening_ = false;
};

// The refusal of a row no longer stored as it was read, while doing what doing says with sql: said
// is what the person is told, kChangedElsewhereSentence where the step that refuses says no more.
inline DbError changed_elsewhere(QString doing, QString sql, QString said = QString::fromUtf8(kChangedElsewhereSentence)) {
    return DbError(std::move(doing), std::move(sql), std::move(said), DbError::Kind::ChangedElsewhere);
}

}  // namespace vellidor::db
