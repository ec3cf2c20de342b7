/*
 * Runs the SQLite wrapper against real files. A Db opens the file, executes text and prepares
 * Statements, which are then bound, stepped and read column by column, with SQLite's own result
 * codes passed back. One test follows values in and out, with stress on empty ones; the other
 * checks how a file that is no database is reported.
 */
#include "engine/Sqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using engine::sqlite::Db;
using engine::sqlite::ScopedReset;
using engine::sqlite::Statement;

TEST(Sqlite, ExecRunsEveryStatementAndEmptyValuesStayValues) {
    test_support::TempDir dir;
    Db db;
    ASSERT_EQ(db.Open((dir / "sub" / "t.db").string()), SQLITE_OK) << db.Message();
    std::string mode;
    // WAL needs a file on disk, and SQLite answers with the mode really in force, hence the check
    // of the text as well as the code.
    ASSERT_EQ(db.UseWal(&mode), SQLITE_OK);
    EXPECT_EQ(mode, "wal");
    // Several statements in one text all run; the first row's first column comes back.
    std::string first;
    // The trailing comment leaves a tail without a statement, which must not count as an error.
    ASSERT_EQ(db.Exec("CREATE TABLE a(x); CREATE TABLE b(k TEXT, v);\n"
                      "INSERT INTO a VALUES(7); SELECT x FROM a; -- done",
                      &first),
              SQLITE_OK)
        << db.Message();
    EXPECT_EQ(first, "7");

    Statement insert;
    ASSERT_EQ(db.Prepare("INSERT INTO b VALUES(?1, ?2)", insert), SQLITE_OK);
    const struct {
        // The empty row is the delicate one: SQLite binds a null pointer as NULL, and an empty
        // vector may hand out just that.
        const char* key;
        std::vector<unsigned char> blob;
    } rows[] = {{"", {}}, {"two", {0, 1, 2}}};
    for (const auto& row : rows) {
        // One reset per pass: SQLite refuses new bindings on a statement that has been stepped and
        // not reset.
        ScopedReset reset(insert);
        ASSERT_EQ(insert.BindText(1, row.key), SQLITE_OK);
        ASSERT_EQ(insert.BindBlob(2, row.blob), SQLITE_OK);
        ASSERT_EQ(insert.Step(), SQLITE_DONE) << db.Message();
        EXPECT_EQ(db.Changes(), 1);
    }
    Statement nulls;
    ASSERT_EQ(db.Prepare("SELECT count(*) FROM b WHERE k IS NULL OR v IS NULL", nulls), SQLITE_OK);
    ASSERT_EQ(nulls.Step(), SQLITE_ROW);
    EXPECT_EQ(nulls.ColumnInt(0), 0);

    Statement read;
    // Sorting by k puts "" before "two", the order of `rows`, so the loop can compare pairwise.
    ASSERT_EQ(db.Prepare("SELECT k, v FROM b ORDER BY k", read), SQLITE_OK);
    for (const auto& row : rows) {
        ASSERT_EQ(read.Step(), SQLITE_ROW);
        EXPECT_EQ(read.ColumnText(0), row.key);
        EXPECT_EQ(read.ColumnType(1), SQLITE_BLOB);
        EXPECT_EQ(read.ColumnBlob(1), row.blob);
    }
    EXPECT_EQ(read.Step(), SQLITE_DONE);

    // An error leaves its message; a bad statement is not prepared.
    Statement bad;
    EXPECT_NE(db.Prepare("SELECT x FROM nowhere", bad), SQLITE_OK);
    EXPECT_FALSE(bad);
    EXPECT_NE(db.Message().find("nowhere"), std::string::npos) << db.Message();
}

TEST(Sqlite, ANonDatabaseFileReadsAsCorruption) {
    test_support::TempDir dir;
    const std::string path = dir.Write("junk.db", std::string(4096, 'x'));
    Db db;
    // SQLite does not read the header on opening, so the failure shows only at the first real read
    // below.
    ASSERT_EQ(db.Open(path), SQLITE_OK);
    const int rc = db.Exec("PRAGMA quick_check");
    EXPECT_TRUE(engine::sqlite::IsCorruption(rc)) << rc << " " << db.Message();
    // A locked file is not a damaged one.
    EXPECT_FALSE(engine::sqlite::IsCorruption(SQLITE_BUSY));
}

}  // namespace
