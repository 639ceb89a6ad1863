#pragma once

#include <QString>
#include <cerrno>
#include <stdexcept>

namespace vellidor::db {

// The causes a person is told of, as literals, so that every sentence naming one is joined from
// the one text at compile time:
// - another connection held the file's write lock (another station writing, or a restore) until
//   the busy timeout ran out;
#define VELLIDOR_BUSY_CAUSE "数据库正忙（其他工作站正在写入或恢复数据库）"
// - a row is no longer stored as it was read (changed or deleted at another station, its rowid
//   perhaps given to a new row).
#define VELLIDOR_CHANGED_ELSEWHERE_CAUSE "记录已被其他用户修改或删除"
// - the process, or the system, had no descriptor left to open a file or hold a lock with.
#define VELLIDOR_TOO_MANY_FILES_CAUSE "打开的文件太多"

// What a person can do where too many files are open, without a closing full stop.
inline constexpr char kTooManyFilesRemedy[] = "请关闭一些窗口或其他程序后再试，或请系统管理员提高允许打开的文件数";

// True where the system's error number says descriptors ran out: the process has none left
// (EMFILE), or the system has none (ENFILE).
inline bool no_descriptor_left(int system_error) { return system_error == EMFILE || system_error == ENFILE; }

// What a person is told of a busy file: nothing was done, and it may be tried again.
inline constexpr char kBusySentence[] = VELLIDOR_BUSY_CAUSE "，请稍后再试。";
// What a person is told of a row changed elsewhere: nothing was written, and what the file holds
// is shown again.
inline constexpr char kChangedElsewhereSentence[] = VELLIDOR_CHANGED_ELSEWHERE_CAUSE "，已重新读取。";

// Storage never shows a window: it throws this, and the window shows it.
class DbError : public std::runtime_error {
public:
    enum class Kind { Failed, Busy, WriteFailed, NotPermitted, ChangedElsewhere, Missing, Moved };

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
    // The database file to open is not there (and not merely hidden behind a folder this user
    // may not enter, which is refused as that).
    bool missing() const { return kind_ == Kind::Missing; }
    // The name the database file was opened by no longer leads to the file the connection holds
    // (renamed, moved or replaced while the program works): nothing was written. refused() says
    // what happened to the file, remedy() what to do.
    bool moved() const { return kind_ == Kind::Moved; }
    // What a person can do about the refusal, in plain words without a closing full stop
    // ("请让系统管理员…"), where whoever told it apart knows; else nothing.
    const QString& remedy() const { return remedy_; }
    // The engine's extended result code of the failure and the system's error number it kept, where
    // whoever ran the statement kept them (a raw handle's statements); else 0. The handle's own may
    // be another statement's by the time the failure is told (a rollback's).
    int engine_code() const { return engine_code_; }
    int system_error() const { return system_error_; }
    DbError& with_codes(int engine_code, int system_error) {
        engine_code_ = engine_code;
        system_error_ = system_error;
        return *this;
    }
    // True when the opening check of a database file (Connection::open) refused it: refused()
    // names the file, folder or disk and what was refused, remedy() what to do about it.
    bool from_opening_check() const { return opening_; }
    // This refusal, which names what was refused (refused()), as the opening check's.
    DbError as_opening_refusal() const {
        DbError e(*this);
        e.opening_ = true;
        return e;
    }
    // What follows what to do about a refused opening: nothing (the person may try again), or
    // that the program is to be started again, where it cannot go on without the file.
    enum class OnceDone { TryAgain, StartAgain };
    // The opening check's refusal in plain words after lead ("不能打开数据库："): what was refused,
    // then on a line of its own what to do about it, and with StartAgain that the program is to be
    // started again then. Every message that tells a refused opening words it here.
    QString opening_refusal(const QString& lead, OnceDone then) const {
        const QString remedy =
            remedy_.isEmpty() ? QStringLiteral("请让系统管理员检查数据库文件和它所在的文件夹") : remedy_;
        return QStringLiteral("%1%2。\n%3%4").arg(lead, refused_, remedy,
                                                then == OnceDone::StartAgain ? QStringLiteral("，然后重新启动程序。")
                                                                             : QStringLiteral("。"));
    }
    // This failure told of the file as, wherever its plain words (refused()) name file: a working
    // file the program made for the file the user chose, which the user does not know. The
    // engine's and the system's words (the details) still name the file they refused.
    DbError told_of(const QString& file, const QString& as) const {
        DbError e(*this);
        e.refused_.replace(file, as);
        return e;
    }
    // This refusal as that of a deletion, which nothing typed was at stake in: its words say the
    // record was not deleted where they would say that nothing was saved and what was typed is
    // still there.
    DbError as_deletion_refusal() const {
        DbError e(*this);
        e.deleting_ = true;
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
    // refused write, a refused right or too many open files a plain sentence alone, since what
    // failed and the engine's words tell the user nothing more. A refused write was rolled back
    // whole, and at 确认 the window still holds everything typed (of a deletion: the record was not
    // deleted). A database file refused at its opening is said to be that, with what was refused
    // and what to do, since nothing was being saved.
    QString description() const {
        if (from_opening_check()) return opening_refusal(QStringLiteral("不能打开数据库："), OnceDone::TryAgain);
        // A lock or a file SQLite could not have for want of a descriptor, whatever SQLite made of
        // it (an input/output error, a busy file): nothing was written, and what to do is told.
        if (no_descriptor_left(system_error_))
            return QStringLiteral(VELLIDOR_TOO_MANY_FILES_CAUSE "，不能读写数据库，%1。\n%2。")
                .arg(left_undone(), QString::fromUtf8(kTooManyFilesRemedy));
        if (busy()) return QString::fromUtf8(kBusySentence);
        if (moved()) return QStringLiteral("%1，%2。\n%3。").arg(refused_, left_undone(), remedy_);
        // A write the disk refused where nothing typed was at stake (the consolidated copy), told
        // apart by its cause: which disk, and what to do.
        if (write_failed() && !refused_.isEmpty())
            return QStringLiteral("%1。\n%2。").arg(refused_, remedy_.isEmpty() ? QStringLiteral("请检查该磁盘") : remedy_);
        if (const QString refusal = write_refusal(); !refusal.isEmpty())
            return refusal + QStringLiteral("，%1。").arg(left_undone());
        return what_failed();
    }
    // What the description leaves out, for a person who asks (a message box's details): what
    // failed and the engine's words where the description is a plain sentence; else nothing.
    QString details() const {
        return busy() || write_failed() || not_permitted() || from_opening_check() || !refused_.isEmpty() ||
                       no_descriptor_left(system_error_)
                   ? what_failed()
                   : QString();
    }

private:
    // What the refusal left undone, in the words of a refused write.
    QString left_undone() const {
        return deleting_ ? QStringLiteral("记录没有删除") : QStringLiteral("本次没有保存，输入的内容仍在");
    }

    QString doing_;
    QString sql_;
    QString driver_text_;
    Kind kind_;
    QString refused_;
    QString remedy_;
    bool opening_ = false;
    bool deleting_ = false;
    int engine_code_ = 0;
    int system_error_ = 0;
};

// The kind of failure an SQLite result code (primary or extended) stands for: the one sorting of
// codes into kinds, for statements, backups, raw handles and the file layer alike. A lock another
// connection holds (busy) or one held in the same file by another statement (locked) is busy.
DbError::Kind failure_kind(int sqlite_code);

// The refusal of a row no longer stored as it was read, while doing what doing says with sql: said
// is what the person is told, kChangedElsewhereSentence where the step that refuses says no more.
inline DbError changed_elsewhere(QString doing, QString sql, QString said = QString::fromUtf8(kChangedElsewhereSentence)) {
    return DbError(std::move(doing), std::move(sql), std::move(said), DbError::Kind::ChangedElsewhere);
}

}  // namespace vellidor::db
