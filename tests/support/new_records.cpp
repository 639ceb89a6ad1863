#include "new_records.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>

namespace vellidor::test {

namespace {

using sheets::SheetKind;

// The organism, the kind and the cultured item a new record chooses in its box Combo(7).
const QString kOrganism = QStringLiteral("甲菌");
const QString kKind = QStringLiteral("微量元素");
const QString kCultured = QStringLiteral("培养项目");
// The item of a combination sheet's list that its new sheets pick.
const QString kPicked = QStringLiteral("3");

// Types the item number into the result grid's line for a new row and picks that item from the
// list it opens, as the user of a combination sheet adds a row.
void pick_item(QWidget* w, const QString& xc) {
    auto* rows = find<grid::Grid>(w, QStringLiteral("TDBGrid1"));
    type_cell(rows, row_count(rows) - 1, rows->column_of_field(QStringLiteral("xc")), xc, Commit::None);
    auto* picker = find<grid::Grid>(w, QStringLiteral("TDBGrid2"));
    for (int r = 0; r < row_count(picker); ++r)
        if (cell_text(picker, r, 0) == xc) return click_cell(picker, r, 1);
    qFatal("item %s is not listed in %s", qPrintable(xc), qPrintable(w->objectName()));
}

}  // namespace

void seed_for_new_records(const std::function<void(const QString&, const QVariantList&)>& exec) {
    QSet<QString> seeded;  // an item table several members share is seeded once
    const auto once = [&seeded](const db::TableName& table) {
        const QString name = table.text().toLower();
        if (seeded.contains(name)) return false;
        seeded.insert(name);
        return true;
    };
    for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) {
        switch (s.kind) {
        case SheetKind::Susceptibility:
            exec(QStringLiteral("INSERT INTO %1 (xc, kss, ksszl, pd_st, pd_en, jydj) VALUES "
                                "(1, '氨苄西林', '青霉素类', '13', '17', 4), (2, '头孢他啶', '头孢菌素类', '14', '18', 6)")
                     .arg(s.item_table.text()),
                 {});
            exec(QStringLiteral("INSERT INTO %1 (btmc, xmmc, sfbz, xmbh) VALUES ('药敏', '药敏', 25, 'G')")
                     .arg(s.settings<sheets::SusceptibilitySpec>().group_header.text()),
                 {});
            break;
        case SheetKind::OrganismSusceptibility:
            exec(QStringLiteral("INSERT INTO %1 (xmbh, btmc, xmmc, sfbz, jm) VALUES ('XM0001', '报告', ?, 30, ?)")
                     .arg(s.settings<sheets::SusceptibilitySpec>().group_header.text()),
                 {kOrganism, kOrganism});
            exec(QStringLiteral("INSERT INTO %1 (xc, kss, ksszl, pd_st, pd_en, jydj, xmbh) VALUES "
                                "(1, '青霉素', '青霉素类', '15', '20', 3, 'XM0001'), "
                                "(2, '红霉素', '大环内酯类', '13', '23', 3, 'XM0001')")
                     .arg(s.item_table.text()),
                 {});
            break;
        case SheetKind::CustomKind:
        case SheetKind::QualitativeCustomKind:
            exec(QStringLiteral("INSERT INTO %1 (xmbh, xmmc, btmc) VALUES ('XM0001', ?, '自定义检验报告单')")
                     .arg(s.settings<sheets::CustomKindSpec>().kind_table.text()),
                 {kKind});
            exec(QStringLiteral("INSERT INTO %1 (xc, jyxm, bsfh, jydj, xmbh) VALUES (1, '锌', 'Zn', 8, 'XM0001')")
                     .arg(s.item_table.text()),
                 {});
            break;
        default:
            // Ten items: the hepatitis-B sheet takes the first five, the largest item set ten.
            if (!once(s.item_table)) break;
            for (int xc = 1; xc <= 10; ++xc)
                exec(QStringLiteral("INSERT INTO %1 (xc, jyxm, bsfh, jydj) VALUES (?, ?, ?, ?)").arg(s.item_table.text()),
                     {xc, QStringLiteral("项目%1").arg(xc), QStringLiteral("X%1").arg(xc), xc});
        }
    }
    for (const sheets::RegisterSpec& r : sheets::register_catalogue())
        if (!r.item_table.isEmpty())
            exec(QStringLiteral("INSERT INTO %1 (xc, btmc, jyxm, jydj, xmbh) VALUES (1, '检验报告单', ?, 35, 'Z1')")
                     .arg(r.item_table.text()),
                 {kCultured});
}

void begin_new_record(QWidget* w, const QString& window, const QString& patient) {
    const sheets::SheetSpec* s = sheets::find_sheet(window);
    // The item set is chosen before 新增, which takes its items.
    if (s && s->kind == SheetKind::QualitativeItemSets)
        click(find<QAbstractButton>(w, s->settings<sheets::ItemSetSpec>().options.first().name));
    click(w, QStringLiteral("Cmdadd"));
    type(find<QLineEdit>(w, QStringLiteral("Text1_1")), patient);
    if (!s) {
        for (const sheets::RegisterSpec& r : sheets::register_catalogue())
            if (r.window == window && !r.item_table.isEmpty()) pick(find<QComboBox>(w, QStringLiteral("Combo_7")), kCultured);
        return;
    }
    switch (s->kind) {
    case SheetKind::Combination:
    case SheetKind::QualitativeCombination:
        pick_item(w, kPicked);
        break;
    case SheetKind::CustomKind:
    case SheetKind::QualitativeCustomKind:
        pick(find<QComboBox>(w, QStringLiteral("Combo_7")), kKind);
        break;
    case SheetKind::OrganismSusceptibility:
        pick(find<QComboBox>(w, QStringLiteral("Combo_7")), kOrganism);
        break;
    default:
        break;
    }
}

}  // namespace vellidor::test
