#pragma once

struct sqlite3;

namespace fig::classroom {

// One write transaction, begun when made (BEGIN IMMEDIATE: the file's write lock at once)
// and rolled back when it ends without commit(), by an exception or an early return alike.
class Transaction {
  public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace fig::classroom
