#pragma once

#include <sqlite3.h>

#include <string>

namespace fig::classroom::test {

// A raw connection to a class's SQLite file, to set up what a program of another version
// would have left and to read what the store wrote.
class StoreFile {
  public:
    explicit StoreFile(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~StoreFile() { sqlite3_close(db_); }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    [[nodiscard]] sqlite3* db() const { return db_; }
    // False, with SQLite's reason in `error`, when the SQL fails.
    bool run(const std::string& sql) {
        char* message = nullptr;
        const bool done = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
        error = message != nullptr ? message : "";
        sqlite3_free(message);
        return done;
    }
    // The first column of the query's rows, as text ("NULL" for none), joined by '|'.
    std::string column(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string rows;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            return "error: " + std::string(sqlite3_errmsg(db_));
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            rows += (rows.empty() ? "" : "|") +
                    (text == nullptr ? std::string("NULL") : reinterpret_cast<const char*>(text));
        }
        sqlite3_finalize(statement);
        return rows;
    }

    std::string error;

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace fig::classroom::test
