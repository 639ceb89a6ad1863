#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <map>
#include <vector>

namespace vellidor::sample {

class SqliteFile;

// An item of a list with reference ranges, as its settings window holds it.
struct NumericItem {
    int xc = 0;
    QString name;    // jyxm
    QString symbol;  // bsfh
    QString unit;    // dw
    double fee = 0;  // jydj
    int decimals = 0;  // how a result of it is typed
    QString beishu;    // power of ten of the unit; null where none
    // zc_st, zc_en, woman_st, woman_en, oldman_st, oldman_en, child_st, child_en; null where empty.
    std::array<QString, 8> bounds;
    QString basis;      // ts_yj, as the settings window computes it; null when no pair is filled
    QString kind_code;  // xmbh of a user-defined kind's item

    // A column of the item's row, by name (the bounds and ts_yj), as the range routines read it.
    QVariant value_of(const QString& field) const;
};

// An item with a qualitative result.
struct QualitativeItem {
    int xc = 0;
    QString name;
    QString symbol;
    double fee = 0;
    double positive = 0;  // how often it is found positive
    double weak = 0;      // how often weakly positive
    QString kind_code;
};

// A user-defined kind (xmbh, xmmc, btmc).
struct Kind {
    QString code;
    QString name;
    QString title;
};

// An antibiotic of an organism group's list with its breakpoints in mm (R, S; empty: none).
struct ListAntibiotic {
    int xc = 0;
    QString name;
    QString klass;
    QString r;
    QString s;
};

// A fixed organism group: its one-row header and its list.
struct OrganismGroup {
    QString list_table;
    double fee = 0;  // sfbz of the header
    std::vector<ListAntibiotic> list;
    std::vector<QString> organisms;  // what the laboratory finds and names in jm
};

// An organism of the other-organism group: its own header row and list.
struct Organism {
    QString code;  // xmbh
    QString name;  // jm
    double fee = 0;
    std::vector<ListAntibiotic> list;
};

// An item of the culture or secretion register.
struct RegisterItem {
    QString name;   // jyxm
    QString title;  // btmc
    double fee = 0;
    std::vector<QString> results;    // result texts the laboratory writes for it
    std::vector<QString> specimens;  // what is sent for it
    QString sex;                     // 男 or 女 where only one sex is tested for it
};

// Everything the item settings hold, as written, for the sheets to copy from. Lists are keyed
// by their table name in lower case.
struct ItemSettings {
    std::map<QString, std::vector<NumericItem>> numeric;
    std::map<QString, std::vector<QualitativeItem>> qualitative;
    std::vector<Kind> chemistry_kinds;  // SH_ZdY_XMSZ_H
    std::vector<Kind> immunology_kinds;  // MY_Zdy_XmSZ_H
    std::map<QString, OrganismGroup> groups;  // by list table
    std::vector<Organism> organisms;          // Vs_QTym_xmSZ_H
    std::map<QString, std::vector<RegisterItem>> registers;

    const std::vector<NumericItem>& numeric_list(const QString& table) const;
    const std::vector<QualitativeItem>& qualitative_list(const QString& table) const;
};

// Writes the item and fee settings of every list the sheets and settings windows read, and
// returns them. Throws db::DbError.
ItemSettings write_item_settings(SqliteFile& file);

}  // namespace vellidor::sample
