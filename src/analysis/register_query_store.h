#pragma once

#include "analysis/record_query_store.h"
#include "platform/db/query.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vellidor::db {
class Connection;
}

namespace vellidor::analysis {

struct RegisterQueryMember;

// The statements of a register query window (register_query_members()) over the tables of the
// kind it searches: its pick lists, the list of a search, the print's title and the pathology
// count. Widget-free; table names come from the test types and the member's catalogue row, every
// value is bound.
class RegisterQueryStore {
public:
    // Throws std::invalid_argument when the member's ward column is none of the registers' ward
    // columns (bmmc, sjdw): the only column name a pick list takes from the member.
    RegisterQueryStore(db::Connection& conn, const RegisterQueryMember& member);

    // Pick lists in Chinese order, each value once, none missing; the ward and doctor given are
    // trimmed of blanks. A member with a consolidated table offers the reference tables' wards and
    // doctors; one without offers the values stored in the kind's own header table. The patients
    // of a ward and doctor come from the consolidated table, or else from the header table.
    // Throw db::DbError.
    QStringList wards(const TestType& kind);
    QStringList doctors_of(const TestType& kind, const QString& ward);
    QStringList patients_of(const TestType& kind, const QString& ward, const QString& doctor);

    // The kind's records reported in the period that meet the search's criteria (each trimmed by
    // the caller; an empty one adds no condition), in the member's list order.
    db::Query search(const TestType& kind, const RecordSearch& search) const;

    // The pathology count: the records reported in the period by sending unit and doctor
    // (bmmc, sjys, zjcs), in that order.
    db::Query count_by_unit_and_doctor(const TestType& kind, const Period& period) const;

private:
    enum class Pick { Ward, Doctor, Patient };
    QString column(Pick pick) const;
    // The distinct values of a pick column of a table, in Chinese order.
    QStringList distinct(Pick pick, const QString& table, const QString& where, const QVariantList& params = {});

    db::Connection& conn_;
    const RegisterQueryMember& member_;
    QString ward_column_;
};

}  // namespace vellidor::analysis
