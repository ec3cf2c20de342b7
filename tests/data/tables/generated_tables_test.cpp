// The tables are generated: the generator writes the same bytes every time, and the committed
// tables are exactly what it writes (a hand edit or a stale table fails here).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that cannot
// be opened reads as an empty string, so a table missing from one side shows up as a difference
// from its text.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(GeneratedTables, GeneratorIsDeterministicAndMatchesTheCommittedTables) {
    const fs::path source(GAME_SOURCE_DIR);
    // The process id keeps test processes running side by side out of one another's directory;
    // remove_all clears what an earlier process with the same id left.
    const fs::path tmp = fs::temp_directory_path() / ("tables-" + std::to_string(getpid()));
    fs::remove_all(tmp);
    // Two separate processes write into a and b. The single quotes keep paths with spaces whole.
    for (const char* run : {"a", "b"}) {
        const std::string command = "python3 '" +
                                    (source / "tools/tables/make_tables.py").string() + "' '" +
                                    (tmp / run).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const fs::path committed = source / "assets/TableDatas";
    int tables = 0;
    for (const auto& entry : fs::directory_iterator(tmp / "a")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string text = Read(entry.path());
        EXPECT_EQ(text, Read(tmp / "b" / name)) << "two runs differ";
        EXPECT_EQ(text, Read(committed / name))
            << "the committed table differs from what tools/tables/make_tables.py writes";
        ++tables;
    }
    int shipped = 0;
    // The loop above visits generated names, so a committed table the generator no longer writes
    // shows only in this count.
    for (const auto& entry : fs::directory_iterator(committed))
        shipped += entry.path().extension() == ".json";
    EXPECT_EQ(tables, shipped) << "every shipped table comes from the generator";
    fs::remove_all(tmp);
}

}  // namespace
