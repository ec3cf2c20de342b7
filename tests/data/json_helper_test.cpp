/*
 * Runs a table of texts through JsonHelper::Parse and compares the compact dump and the list of
 * repeated keys with what is expected. Texts that are not JSON must give no value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/JsonHelper.h"

namespace {

// Repeats are judged per object and noted by bare key name, once for each repeat. In the nested
// case both o and an element of p repeat k, giving two entries, while the outer k counts as new.
TEST(JsonHelper, ParsesDocumentsAndNotesKeysRepeatedWithinOneObject) {
    const struct {
        const char* name;
        const char* text;
        const char* dump;  // the parsed document, compact; empty when the text is not JSON
        std::vector<std::string> duplicates;
    } cases[] = {
        {"scalars",
         R"([null,true,-3,18446744073709551615,2.5,"a\"\u00e9"])",
         "[null,true,-3,18446744073709551615,2.5,\"a\\\"\xC3\xA9\"]",
         {}},
        {"nesting",
         R"({"a":[{"b":{}},[]],"c":{"d":[1]}})",
         R"({"a":[{"b":{}},[]],"c":{"d":[1]}})",
         {}},
        {"repeat keeps first place, last value",
         R"({"x":1,"y":2,"x":{"z":3}})",
         R"({"x":{"z":3},"y":2})",
         {"x"}},
        {"repeats inside nested objects",
         R"({"o":{"k":1,"k":2},"p":[{"k":1,"k":1}],"k":0})",
         R"({"o":{"k":2},"p":[{"k":1}],"k":0})",
         {"k", "k"}},
        {"same key in sibling objects", R"([{"k":1},{"k":2}])", R"([{"k":1},{"k":2}])", {}},
        {"bare scalar", "7", "7", {}},
        {"byte-order mark", "\xEF\xBB\xBF{}", "{}", {}},
        {"trailing text", "{} x", "", {}},
        {"unclosed", R"({"a":[1,)", "", {}},
        {"empty", "", "", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> duplicates;
        const auto parsed = JsonHelper::Parse(c.text, &duplicates);
        // An empty expected dump marks a text that must be refused; there is then no document to
        // compare, so the case ends here.
        if (!*c.dump) {
            EXPECT_FALSE(parsed) << c.name;
            continue;
        }
        ASSERT_TRUE(parsed) << c.name;
        // Comparing text also checks key order and number precision: a repeated x stays ahead of
        // y, and 18446744073709551615, the largest unsigned 64-bit value, keeps all its digits.
        EXPECT_EQ(parsed->dump(), c.dump) << c.name;
        EXPECT_EQ(duplicates, c.duplicates) << c.name;
        // Without a list to fill, the document is the same.
        EXPECT_EQ(JsonHelper::Parse(c.text)->dump(), c.dump) << c.name;
    }
}

}  // namespace
