#include "sample_database.h"

#include "platform/db/db_error.h"

namespace vellidor::sample {

SampleSummary write_sample_database(const QString&, const SampleOptions&, const std::function<void(int, int)>&) {
    throw db::DbError(QStringLiteral("生成样本数据库"), {}, QStringLiteral("尚未实现"));
}

}  // namespace vellidor::sample
