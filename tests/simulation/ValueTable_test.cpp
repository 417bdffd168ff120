// The five values' table is the one place their names, bounds and rules are written; the
// browser's copy must say the same, row for row.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/ValueRules.h"

namespace fig {
namespace {

using Row = std::map<std::string, std::string>;

// An unreadable file gives an empty string rather than an error here; rowsOf then reports the
// table as not found, so the test still fails.
std::string browserTable() {
    std::ifstream file(std::string(FIG_TEST_DATA) + "/../web/shared/values.js");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The rows of the array assigned to `name`: each {field: 'text' or number, ...}.
std::vector<Row> rowsOf(const std::string& script, const std::string& name) {
    // The match needs this exact spelling, spaces included, so the script must keep writing its
    // tables as `name = frozen([`. The first `]);` after it ends the table.
    const std::size_t start = script.find(name + " = frozen([");
    const std::size_t end = script.find("]);", start);
    if (start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << name << " is not in web/shared/values.js";
        return {};
    }
    const std::string table = script.substr(start, end - start);
    // A row runs from `{` to the nearest `}`, so a row can hold neither nested braces nor a `}`
    // inside a text.
    const std::regex rowPattern(R"(\{([^}]*)\})");
    // Group 1 is the field's name, group 2 a quoted text without its quotes, group 3 a whole
    // number: `smallest: -1` gives "smallest" and "-1".
    const std::regex fieldPattern(R"(([A-Za-z]+):\s*(?:'([^']*)'|(-?[0-9]+)))");
    std::vector<Row> rows;
    for (std::sregex_iterator row(table.begin(), table.end(), rowPattern), done; row != done;
         ++row) {
        // The field iterator keeps pointing into this string, so it needs a named copy that
        // outlives the inner loop.
        const std::string fields = (*row)[1];
        Row read;
        for (std::sregex_iterator field(fields.begin(), fields.end(), fieldPattern); field != done;
             ++field) {
            // Asking whether group 2 took part, not whether it is empty, keeps `''` as an empty
            // text.
            read[(*field)[1]] = (*field)[2].matched ? (*field)[2].str() : (*field)[3].str();
        }
        rows.push_back(read);
    }
    return rows;
}

TEST(ValueTable, TheBrowsersCopyHasEveryValueAsTheProgramHasIt) {
    std::vector<Row> expected;
    for (const AlbumValue& value : albumValues) {
        expected.push_back({{"key", std::string(value.key)},
                            {"option", std::string(value.option)},
                            {"column", std::string(value.column)},
                            {"label", std::string(value.label)},
                            {"smallest", std::to_string(value.smallest)},
                            {"largest", std::to_string(value.largest)}});
    }
    // Vectors of maps compare row order, row count and the exact set of fields, so an extra field
    // on either side fails too.
    EXPECT_EQ(rowsOf(browserTable(), "figurinhas.shared.values"), expected);
}

TEST(ValueTable, TheBrowsersCopyHasEveryRuleAsTheProgramHasIt) {
    std::vector<Row> expected;
    for (const ValueOrder& order : valueOrders) {
        // The script holds the rule as the enumerator's number, so renumbering ValueRule means
        // changing the script as well.
        expected.push_back({{"rule", std::to_string(static_cast<int>(order.rule))},
                            {"value", std::string(albumValueOf(order.value).key)},
                            {"atMost", std::string(albumValueOf(order.atMost).key)}});
    }
    EXPECT_EQ(rowsOf(browserTable(), "figurinhas.shared.valueRules"), expected);
}

TEST(ValueTable, EachValueIsOneMemberWithNamesOfItsOwn) {
    const std::vector<double AlbumParameters::*> members{
        &AlbumParameters::albumSize, &AlbumParameters::packSize, &AlbumParameters::gluedCount,
        &AlbumParameters::packLimit, &AlbumParameters::packPrice};
    // Stops the test here on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(albumValues.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_TRUE(albumValues[i].member == members[i]) << albumValues[i].key;
        // Comparing addresses demands the table's own entry, not an equal copy.
        EXPECT_EQ(&albumValueOf(members[i]), &albumValues[i]) << albumValues[i].key;
    }
    std::set<std::string_view> names;
    for (const AlbumValue& value : albumValues) {
        names.insert({value.key, value.option, value.column, value.label});
        EXPECT_LE(value.smallest, value.largest) << value.key;
    }
    // A name repeated within a row or between rows shrinks the set: five values must leave 20
    // names.
    EXPECT_EQ(names.size(), 4 * albumValues.size());
    EXPECT_TRUE(brokenRules(defaultParameters).empty());
}

// Each rule refuses exactly the values past its bound, whichever value breaks it.
TEST(ValueTable, EveryBoundAndOrderIsARefusal) {
    for (const AlbumValue& value : albumValues) {
        // The other members must break no rule while the tested one stands at its largest.
        AlbumParameters values{1000, 0, 0, 0, 0};
        values.*value.member = value.largest;
        EXPECT_EQ(brokenRules(values), std::vector<ValueRule>{}) << value.key;
        values.*value.member = value.largest + 1;
        // Only the first broken rule is compared, since a value past its bound may break an order
        // as well.
        EXPECT_EQ(brokenRules(values).front(), ValueRule::withinBounds) << value.key;
        values.*value.member = value.smallest - 1;
        EXPECT_EQ(brokenRules(values).front(), ValueRule::withinBounds) << value.key;
    }
    for (const ValueOrder& order : valueOrders) {
        AlbumParameters values{50, 5, 0, 500, 100};
        // One past the limit is enough: a limit of 50 makes the value 51. The starting values must
        // leave this order as the only rule broken, as the whole list is compared.
        values.*order.value = values.*order.atMost + 1;
        EXPECT_EQ(brokenRules(values), std::vector<ValueRule>{order.rule});
    }
}

}  // namespace
}  // namespace fig
