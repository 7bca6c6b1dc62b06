// The four bond-length tables of the added groups: every supported key of
// every site symbol, every unsupported one with its exact record and the end
// of the run, and the phosphorus keys where the tables differ.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/sink.hpp"
#include "text/stop.hpp"
#include "chem/adduct_lengths.hpp"

namespace adductprep {
namespace {

using Key = std::pair<int, int>;  // (heavy neighbours, hydrogens)
using Lookup = double (*)(Sink&, std::string_view, std::int32_t, std::int32_t);

struct Table {
    const char* name;
    Lookup lookup;
    std::string message;
    std::set<Key> phosphorus_keys;
    int column;  // into the lengths below
};

const Table tables[] = {
    {"xhdistance", xhdistance, "check library XHdistance", {{1, 2}, {2, 0}, {2, 1}, {3, 0}}, 0},
    {"xlidistance", xlidistance, "check library XLIdistance", {{1, 1}, {2, 0}}, 1},
    {"xbh3distance", xbh3distance, "check library XBH3distance", {{1, 2}, {2, 0}, {2, 1}, {3, 0}}, 2},
    {"xbf3distance", xbf3distance, "check library XBF3distance", {{1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}}, 3},
};

struct Site {
    std::string_view symbol;  // as held in the molecule: two characters
    std::set<Key> keys;       // every table but phosphorus's
    double lengths[4];        // H, Li, BH3, BF3
};

const Site sites[] = {
    {"O ", {{1, 0}, {1, 1}, {2, 0}}, {0.96, 1.89, 1.54, 1.54}},
    {"C ", {{1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}}, {1.1, 2.0, 2.0, 2.0}},
    {"N ", {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}}, {1.0, 1.93, 1.58, 1.58}},
    {"S ", {{1, 0}, {1, 1}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {4, 0}}, {1.31, 2.24, 1.89, 1.89}},
    {"P ", {}, {1.35, 2.28, 1.93, 1.93}},
    {"Cl", {{1, 0}, {2, 0}}, {1.5, 2.0, 2.0, 2.0}},
    {"B ", {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}}, {1.2, 2.11, 2.11, 2.11}},
    {"Si", {{1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}}, {1.1, 2.0, 2.0, 2.0}},
};

// Message, then the two-character symbol directly after it, then the two
// counts right-justified in 12 columns each.
std::string failure_record(const std::string& message, std::string_view symbol, int heavy, int hydrogens) {
    auto column = [](int value) {
        std::string digits = std::to_string(value);
        return std::string(12 - digits.size(), ' ') + digits;
    };
    return " " + message + std::string(symbol) + column(heavy) + column(hydrogens) + "\n";
}

// Looks up a key and reports the length, or -1 when the lookup ended the run.
double look_up(const Table& table, Sink& out, std::string_view symbol, int heavy, int hydrogens) {
    try {
        return table.lookup(out, symbol, heavy, hydrogens);
    } catch (const Stop& stop) {
        EXPECT_EQ(stop.status, 0);
        return -1.0;
    }
}

TEST(AdductLengths, EveryKeyOfEverySiteSymbol) {
    for (const Table& table : tables) {
        int supported = 0;
        for (const Site& site : sites) {
            const std::set<Key>& keys = site.symbol == "P " ? table.phosphorus_keys : site.keys;
            for (int heavy = -1; heavy <= 6; ++heavy) {
                for (int hydrogens = -1; hydrogens <= 5; ++hydrogens) {
                    SCOPED_TRACE(std::string(table.name) + " " + std::string(site.symbol) + " " +
                                 std::to_string(heavy) + "," + std::to_string(hydrogens));
                    Sink out;
                    const double length = look_up(table, out, site.symbol, heavy, hydrogens);
                    if (keys.count({heavy, hydrogens}) != 0) {
                        ++supported;
                        EXPECT_EQ(length, site.lengths[table.column]);
                        EXPECT_EQ(out.text, "");
                    } else {
                        EXPECT_EQ(length, -1.0);
                        EXPECT_EQ(out.text, failure_record(table.message, site.symbol, heavy, hydrogens));
                    }
                }
            }
        }
        SCOPED_TRACE(table.name);
        EXPECT_EQ(supported, table.column == 1 ? 43 : table.column == 3 ? 46 : 45);
    }
}

// A one-character symbol is the same element as its padded form.
TEST(AdductLengths, UnpaddedSymbols) {
    Sink out;
    EXPECT_EQ(xhdistance(out, "O", 1, 1), 0.96);
    EXPECT_EQ(xlidistance(out, "C", 3, 0), 2.0);
    EXPECT_EQ(xbf3distance(out, "N", 3, 0), 1.58);
    EXPECT_EQ(out.text, "");
}

TEST(AdductLengths, PhosphorusDiffersBetweenTables) {
    Sink out;
    EXPECT_EQ(xbf3distance(out, "P ", 1, 1), 1.93);
    EXPECT_EQ(xlidistance(out, "P ", 1, 1), 2.28);
    EXPECT_EQ(xhdistance(out, "P ", 3, 0), 1.35);
    EXPECT_EQ(xbh3distance(out, "P ", 3, 0), 1.93);
    EXPECT_EQ(xbf3distance(out, "P ", 3, 0), 1.93);
    EXPECT_EQ(out.text, "");

    struct Stopped {
        Lookup lookup;
        int heavy, hydrogens;
        const char* record;
    };
    const Stopped stops[] = {
        {xhdistance, 1, 1, " check library XHdistanceP            1           1\n"},
        {xbh3distance, 1, 1, " check library XBH3distanceP            1           1\n"},
        {xlidistance, 3, 0, " check library XLIdistanceP            3           0\n"},
    };
    for (const Stopped& s : stops) {
        SCOPED_TRACE(s.record);
        Sink failed;
        EXPECT_THROW(s.lookup(failed, "P ", s.heavy, s.hydrogens), Stop);
        EXPECT_EQ(failed.text, s.record);
    }
}

// Symbols outside the tables fail in every table whatever the counts,
// including the tables' own symbols in another letter case.
TEST(AdductLengths, UnsupportedSymbols) {
    const std::string_view unsupported[] = {"F ", "H ", "Br", "cl", "CL", "Li", "o ", "SI", "  "};
    for (const Table& table : tables) {
        for (std::string_view symbol : unsupported) {
            for (const Key& key : std::vector<Key>{{1, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}) {
                SCOPED_TRACE(std::string(table.name) + " '" + std::string(symbol) + "'");
                Sink out;
                EXPECT_EQ(look_up(table, out, symbol, key.first, key.second), -1.0);
                EXPECT_EQ(out.text, failure_record(table.message, symbol, key.first, key.second));
            }
        }
    }
}

}  // namespace
}  // namespace adductprep
