#pragma once

struct sqlite3;

namespace fig::classroom {

// Runs SQL text of the program's own (never a value from outside: those are bound to
// prepared statements); throws StoreError with SQLite's reason.
void executeSql(sqlite3* db, const char* sql);

}  // namespace fig::classroom
