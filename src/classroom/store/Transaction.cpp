#include "classroom/store/Transaction.h"

#include <sqlite3.h>

#include "classroom/store/Sql.h"

namespace fig::classroom {

Transaction::Transaction(sqlite3* db) : db_(db) {
    executeSql(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) {
        // A destructor does not throw: a failed rollback leaves SQLite's own, which ends the
        // transaction when the connection closes.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    executeSql(db_, "COMMIT");
    open_ = false;
}

}  // namespace fig::classroom
