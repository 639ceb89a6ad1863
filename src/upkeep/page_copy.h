#pragma once

// Copies of a database's pages, and of files whole, as a backup and a restore make them.

#include "platform/db/copy_pages.h"

#include <QString>
#include <functional>

struct sqlite3;

namespace vellidor::db {
class LayerFile;
}

namespace vellidor::upkeep {

// The page copy itself lies with the connections.
using db::copy_pages;
using db::try_copy_pages;

// Copies the file at from, whole, into the empty file at to, through SQLite's file layer, and
// waits until the copy is on the disk. from is only read. With passed, it runs once the copy has
// passed its first megabyte with more to come. Throws db::DbError.
void copy_file(const QString& from, const QString& to, const QString& doing);
void copy_file(const db::LayerFile& from, const QString& to, const QString& doing, const std::function<void()>& passed = {});

}  // namespace vellidor::upkeep
