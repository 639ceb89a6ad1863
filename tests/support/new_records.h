#pragma once

// A record entered in any window of records listed by day (every result sheet and register) the
// way its user enters one: what the file must hold for 新增 to begin a record (the items of its
// panel, its organism group's antibiotics, a user-defined kind, an organism, a cultured item), and
// what the user does around 新增 besides typing the patient's name (an item set chosen first, an
// item picked, a kind, an organism or an item chosen while the record is added), so that the
// record has rows to show and to print where the window has rows.

#include <QString>
#include <QVariantList>
#include <functional>

class QWidget;

namespace vellidor::test {

// Through exec, what every window's 新增 needs, for all of them at once.
void seed_for_new_records(const std::function<void(const QString&, const QVariantList&)>& exec);

// 新增 in the window named window, as its user presses it, the patient's name typed, and what the
// member asks for while a record is added.
void begin_new_record(QWidget* w, const QString& window, const QString& patient);

}  // namespace vellidor::test
