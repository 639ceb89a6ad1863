#pragma once

#include "sheets/sheet_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace vellidor::db {
class Connection;
}

namespace vellidor::sheets {

struct SheetSpec;

// One antibiotic of an organism group's list, values as stored (an empty breakpoint stays
// empty).
struct Antibiotic {
    QVariant xc;
    QVariant kss;
    QVariant ksszl;
    QVariant pd_st;  // breakpoint R, mm
    QVariant pd_en;  // breakpoint S, mm
    QVariant jydj;   // fee of the antibiotic
};

// An organism of the other-organism group, found by its name.
struct Organism {
    QString code;  // xmbh: the key of its antibiotics
    QVariant fee;  // sfbz: the fee of one test
};

// Whether a susceptibility member keeps one antibiotic list for its whole group, or one per
// organism (the organism's code xmbh on every row of the list).
enum class AntibioticList { OfGroup, OfOrganism };

// The statements of a susceptibility member beyond the family's: its antibiotic list, its group
// header and its organisms, on the window's connection. Table names come from the member's
// catalogue row only, every value is bound; no window is shown: failures throw db::DbError.
//
// Where the list is kept per organism, every read of it names the organism's code:
// a sheet never takes the rows, breakpoints or fee of another organism.
class SusceptibilityStore {
public:
    // spec must outlive the store. Its table names were checked when the row was made
    // (db::TableName); the store makes no check of its own.
    SusceptibilityStore(db::Connection& conn, const SheetSpec& spec, AntibioticList list);

    // The rows a new sheet copies: the list's rows, those equal in every column once, in item
    // order xc; of the organism's code where the list is kept per organism.
    QList<Antibiotic> antibiotics(const QString& organism = {});
    // 新增 of a fixed group: one result row per antibiotic of the list under number (jydh, xc,
    // kss, ksszl and both breakpoints), in one transaction (the caller's when one is open); false,
    // with nothing written, when the list is empty. A failing insert throws and nothing of it
    // stays.
    bool insert_list_rows(const QString& number);
    // sfbz of the group header's first row; nothing when the header has no row.
    std::optional<QVariant> group_fee();
    // The organism of exactly that name (the first row that carries it); nothing when none does.
    std::optional<Organism> organism(const QString& name);
    // The first row of the list of that antibiotic name, exactly as written, in class and item
    // order; of the organism's code where the list is kept per organism.
    std::optional<Antibiotic> look_up(const QString& name, const QString& organism = {});
    // The names the organism box offers, distinct, without empty ones, in Chinese order: the
    // organisms named on the group's sheets, or, where kept per organism, those configured.
    QStringList organisms();
    // The drop-down of the antibiotic column: the list by class and item order; of the
    // organism's code where kept per organism (an empty code gives no row).
    db::Query drop_down(const QString& organism = {}) const;

private:
    QString list_filter() const;  // " WHERE xmbh = ?" where kept per organism
    bool has_name_index(const QString& table);  // the index on jm the schema gives a header table

    db::Connection& conn_;
    const SheetSpec& spec_;
    const bool by_organism_;
};

}  // namespace vellidor::sheets
