#pragma once
// The stores game-backend runs on, for tests that run on each: SQLite, and PostgreSQL (a
// throw-away server of the test program's own, skipped with the reason where its programs are
// missing).
#include <gtest/gtest.h>

#include <string>

#include "support/PostgresServer.h"

namespace test_support {

enum class StoreKind { Sqlite, Postgres };
inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}
#define INSTANTIATE_FOR_BOTH_STORES(fixture)                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                  \
        Stores, fixture,                                                                       \
        ::testing::Values(test_support::StoreKind::Sqlite, test_support::StoreKind::Postgres), \
        test_support::StoreKindName)
// Inside a test's SetUp: the --database value for the kind ("" for SQLite, a fresh PostgreSQL
// database otherwise); skips the test with the reason when PostgreSQL can't run here.
#define DATABASE_FOR(kind, out)                                               \
    do {                                                                      \
        if ((kind) == test_support::StoreKind::Postgres) {                    \
            auto& pg = testsupport::PostgresServer::Shared();                 \
            if (!pg.Available()) GTEST_SKIP() << pg.Why();                    \
            (out) = pg.NewDatabase();                                         \
            ASSERT_FALSE((out).empty()) << "no PostgreSQL database was made"; \
        }                                                                     \
    } while (false)

}  // namespace test_support
