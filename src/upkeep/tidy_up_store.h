#pragma once

#include <QVector>

namespace vellidor::db {
class Connection;
}

namespace vellidor::upkeep {

// One delete statement of the tidy-up and the bar value shown after it (0: the bar stays).
struct TidyUpStatement {
    const char* sql;
    int bar_after;
};

// The tidy-up's statements in the order they run.
const QVector<TidyUpStatement>& tidy_up_statements();

// Runs one statement on its own (it commits by itself). Throws db::DbError.
void run_tidy_up_statement(db::Connection& conn, const TidyUpStatement& statement);

}  // namespace vellidor::upkeep
