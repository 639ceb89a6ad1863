#include "test_db.h"

#include "common/session.h"
#include "common/database_creation.h"

namespace vellidor::test {

TestDatabase::TestDatabase() : dir_(std::make_unique<QTemporaryDir>()) {
    path_ = dir_->filePath(QStringLiteral("data_link.db"));
    create_database(path_, QStringLiteral("admin"), QStringLiteral("secret"));
}

void TestDatabase::make_shared() {
    session::reset_shared_state();
    session::open_database(path_);
}

}  // namespace vellidor::test
