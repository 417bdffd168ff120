/*
 * Runs transactions on an in-memory database, new for each test, to show that rows stay after
 * commit, go when the scope ends without one, and that a second transaction on the same connection
 * is refused. Inserts and reads share the fixture's connection, because another one opened on
 * :memory: would see a database of its own.
 */
#include "classroom/store/Transaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "classroom/store/StoreError.h"
#include "classroom/store/StoreFile.h"

namespace fig::classroom::test {
namespace {

class TransactionTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(file_.run("CREATE TABLE t(x INTEGER)")) << file_.error; }
    std::string rows() { return file_.column("SELECT x FROM t ORDER BY x"); }
    void insert(int x) {
        ASSERT_TRUE(file_.run("INSERT INTO t VALUES(" + std::to_string(x) + ")"));
    }

    StoreFile file_{":memory:"};
};

TEST_F(TransactionTest, WhatIsCommittedStays) {
    Transaction transaction(file_.db());
    insert(1);
    insert(2);
    transaction.commit();
    EXPECT_EQ(rows(), "1|2");
}

TEST_F(TransactionTest, WhatIsNotCommittedIsRolledBack) {
    {
        const Transaction transaction(file_.db());
        insert(1);
    }
    // The inner block has ended the transaction. A failed query would read "error: ...", so the
    // empty text does mean no rows.
    EXPECT_EQ(rows(), "");
    try {
        const Transaction transaction(file_.db());
        insert(2);
        throw std::runtime_error("a step fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rows(), "");
    // The connection is usable again: no transaction is left open.
    Transaction transaction(file_.db());
    insert(3);
    transaction.commit();
    EXPECT_EQ(rows(), "3");
}

TEST_F(TransactionTest, OneInsideAnotherIsRefused) {
    const Transaction outer(file_.db());
    EXPECT_THROW(Transaction{file_.db()}, StoreError);
}

}  // namespace
}  // namespace fig::classroom::test
