/*
 * Runs SQL through sqlite3_exec and turns a failure into an exception.
 */
#include "classroom/store/Sql.h"

#include <sqlite3.h>

#include <string>

#include "classroom/store/StoreError.h"

namespace fig::classroom {

void executeSql(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before sqlite3_free releases the buffer; sqlite3_errmsg stands in when SQLite
        // allocated no text.
        const std::string message = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreError(message);
    }
}

}  // namespace fig::classroom
