#include "common/session.h"

#include "common/schema_check.h"

#include <QCoreApplication>
#include <QDir>

namespace vellidor::session {

SharedState& shared() {
    static SharedState state;
    return state;
}

namespace {

std::function<void()>& header_listener() {
    static std::function<void()> listener;
    return listener;
}

}  // namespace

db::Connection& conn() {
    auto& s = shared();
    if (!s.conn || !s.conn->is_open())
        throw db::DbError(QStringLiteral("使用共享连接"), {}, QStringLiteral("数据库没有打开"));
    return *s.conn;
}

QString default_database_path() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data_link.db"));
}

namespace {

struct HospitalHeader {
    QString name;
    QString lab;
    QVariant phone;
    QVariant fax;
};

HospitalHeader hospital_header_of(db::Connection& conn) {
    HospitalHeader header;
    QSqlQuery q = conn.query(QStringLiteral("SELECT yymc, jybm, phone, fax FROM sys_gsmc ORDER BY rowid LIMIT 1"));
    if (q.next()) {
        header.name = q.value(0).toString();
        header.lab = q.value(1).toString();
        header.phone = q.isNull(2) ? QVariant() : q.value(2);
        header.fax = q.isNull(3) ? QVariant() : q.value(3);
    }
    return header;
}

}  // namespace

namespace {

// The program's database, refused where it does not hold the program's data before anything
// writes into it: an empty file is no new database here, but one whose data was lost on the way.
db::Connection opened(const QString& path) {
    return db::Connection(path, program_contents(path));
}

}  // namespace

void open_database(const QString& path) {
    auto& s = shared();
    s.conn_str = path;
    s.conn = std::make_unique<db::Connection>(opened(path));
}

void read_hospital_header() {
    auto& s = shared();
    // Read first: a header that cannot be read leaves the one shared before.
    const HospitalHeader header = hospital_header_of(conn());
    s.hospital_name = header.name;
    s.lab_name = header.lab;
    s.hospital_phone = header.phone;
    s.hospital_fax = header.fax;
}

void try_opening(const QString& path) {
    db::Connection conn = opened(path);
    hospital_header_of(conn);
}

void share_hospital_header(const QString& name, const QString& lab, const QVariant& phone, const QVariant& fax) {
    auto& s = shared();
    s.hospital_name = name;
    s.lab_name = lab;
    s.hospital_phone = phone;
    s.hospital_fax = fax;
    if (header_listener()) header_listener()();
}

void set_header_listener(std::function<void()> listener) { header_listener() = std::move(listener); }

void reset_shared_state() {
    auto& s = shared();
    s.conn.reset();
    s = SharedState{};
}

}  // namespace vellidor::session
