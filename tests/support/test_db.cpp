#include "test_db.h"

#include "app/shared_state.h"
#include "platform/db/database_setup.h"

namespace vellidor::test {

TestDatabase::TestDatabase() : dir_(std::make_unique<QTemporaryDir>()) {
    path_ = dir_->filePath(QStringLiteral("data_link.db"));
    db::create_database(path_, QStringLiteral("admin"), QStringLiteral("secret"));
}

void TestDatabase::make_shared() {
    app::reset_shared_state();
    app::open_database(path_);
}

}  // namespace vellidor::test
