#pragma once

#include "platform/db/query.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vellidor::db {
class Connection;
}

namespace vellidor::reference {

// Who hangs under the departments of a department tree: nobody, the staff or the referring doctors.
enum class TreePeople { None, Staff, Doctors };

// The SQL of the reference windows: the record sources of their data controls and the lists
// their trees and pick lists are filled from. Tables come from the editors' configuration, never
// from input; every value is bound. Functions that read throw db::DbError.

// A reference editor's rows, in the table's stored order (the order the start-up reads the
// hospital header in, and the material codes are counted on).
db::Query editor_record_source(const QString& table);
// The users with their rights, by name in Chinese order.
db::Query users_record_source();

// A department's name and number.
using Department = QPair<QString, QString>;
// The first-level departments (their parent is "无").
QList<Department> first_level_departments(db::Connection& conn);
// The departments directly under a parent department, by its name.
QList<Department> departments_under(db::Connection& conn, const QString& parent);
// The first-level departments, each as "name|number", for the parent department pick list.
QStringList first_level_department_entries(db::Connection& conn);
// The job titles the staff table holds, each once.
QStringList job_titles(db::Connection& conn);

// A person's name and number.
using Person = QPair<QString, QString>;
// The staff or referring doctors of a department, by its name; none for TreePeople::None.
QList<Person> people_of(db::Connection& conn, TreePeople people, const QString& department);

}  // namespace vellidor::reference
