#pragma once
// Helpers of the chemistry tests: molecules built in code, the geometry the
// chemistry returns listed atom by atom, the atom block of a job file read
// back, angles, and the fixture decks under
// tests/fixtures/chemistry (<name>.inp, with <name>.out holding the expected
// standard output and <name>.com the expected job file when one is written;
// every deck names its job file job.com, as the field holds 25 characters).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "chem/build.hpp"
#include "chem/molecule.hpp"
#include "chem/outcome.hpp"
#include "chem/refusal.hpp"
#include "formats/input_deck.hpp"
#include "formats/line_source.hpp"
#include "formats/records.hpp"
#include "cli/single_deck.hpp"
#include "qm/programs.hpp"
#include "test_support.hpp"
#include "chem/vec3.hpp"

namespace adductprep::testing {

// arccos(-1/3): every angle of an ideal tetrahedron.
inline constexpr double tetrahedral_degrees = 109.47122063449069;

inline double degrees_between(Vec3 a, Vec3 b) {
    const double cosine = dot(a, b) / (length(a) * length(b));
    return std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * 180.0 / 3.141592653589793;
}

struct PlacedAtom {
    const char* symbol;
    Vec3 at;
};

// A molecule as the reader would leave it: symbols blank-padded to two
// characters, with their elements looked up.
inline Molecule molecule_of(std::initializer_list<PlacedAtom> atoms) {
    Molecule molecule;
    for (const PlacedAtom& atom : atoms) {
        std::string padded = std::string(atom.symbol) + "  ";
        const Symbol symbol = {padded[0], padded[1]};
        add_atom(molecule, symbol, atom.at);
    }
    return molecule;
}

// An adduct request (run mode 0) of `group` on atom `site`, bare sites allowed.
inline Request adduct_request(std::int32_t site, Group group) {
    Request request;
    request.run_mode = 0;
    request.site_atom = site;
    request.group = group;
    request.group_name = std::string(name_of(group));
    request.bare_sites = true;
    return request;
}

// Notes as the front end prints them: one record each.
inline std::string notes_text(const std::vector<Message>& notes) {
    std::string text;
    for (const Message& note : notes) append_message(text, note);
    return text;
}

// The refusal of a step of the chemistry printed as a record, or nothing.
template <typename T>
std::optional<std::string> refusal_text(const Refusable<T>& result) {
    if (!result.refused()) return std::nullopt;
    std::string text;
    append_message(text, result.refusal().message);
    return text;
}

inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

// One line of the coordinate block, read back from its fixed layout.
struct JobAtom {
    std::string symbol;
    int width = 0;  // 2 for the molecule block and Li, 1 for the added H, B and F
    Vec3 at;
};

struct Job {
    std::string charge;          // the charge and multiplicity line without its leading blank
    std::vector<JobAtom> atoms;  // molecule block, then the added group
};

// Lines 1 to 7 are the link-0 block, the route, title and blank lines; the
// charge line is line 8 and the atom lines follow up to the first blank record.
inline Job parse_job(const std::string& text) {
    Job job;
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < 7 && std::getline(in, line); ++i) {
    }
    if (!std::getline(in, line) || line.empty()) return job;
    job.charge = line.substr(1);
    while (std::getline(in, line) && line != "  ") {
        JobAtom atom;
        atom.width = line.size() == 56 ? 2 : 1;
        atom.symbol = line.substr(0, static_cast<std::size_t>(atom.width));
        if (atom.symbol.back() == ' ') atom.symbol.pop_back();
        const char* p = line.c_str() + atom.width;
        char* end = nullptr;
        atom.at.x = std::strtod(p, &end);
        atom.at.y = std::strtod(end, &end);
        atom.at.z = std::strtod(end, &end);
        job.atoms.push_back(atom);
    }
    return job;
}

// A fixture deck and the checks worked out by hand for its job file.
struct Fixture {
    const char* name;
    void (*by_hand)(const Job&);
};

inline std::string fixture_path(const std::string& name, const char* extension) {
    return std::string(ADDUCTPREP_TEST_DATA) + "/fixtures/chemistry/" + name + extension;
}

// Runs the fixture deck in-process and compares standard output and the job
// file (named job.com in every deck) with the expected files; standard error
// stays empty and no other file appears. Returns the job read back, empty
// when the run stops. Decks named bare_site_* run with the bare-sites option,
// as tests/cli/oracle_agreement.sh runs them.
inline Job check_fixture(const std::string& name) {
    const std::string deck = read_text_file(fixture_path(name, ".inp"));
    EXPECT_FALSE(deck.empty()) << "missing deck " << fixture_path(name, ".inp");
    EXPECT_TRUE(file_exists(fixture_path(name, ".out"))) << "missing " << fixture_path(name, ".out");
    RunOptions options;
    options.bare_sites = name.starts_with("bare_site_");
    const RunResult result = run_on_text(deck, "/home/chemist", options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, read_text_file(fixture_path(name, ".out")));

    const bool writes_job = file_exists(fixture_path(name, ".com"));
    EXPECT_EQ(result.files.size(), writes_job ? 1u : 0u);
    if (!writes_job) return {};
    const auto job = result.files.find("job.com");
    if (job == result.files.end()) {
        ADD_FAILURE() << "no job file job.com";
        return {};
    }
    EXPECT_EQ(job->second, read_text_file(fixture_path(name, ".com")));
    return parse_job(job->second);
}

// Row `row` (1-based, counted over the whole coordinate block) holds `symbol`
// at `expected`, within the 7-decimal rounding of the layout.
inline void expect_atom(const Job& job, std::size_t row, const char* symbol, Vec3 expected, double slack = 1e-6) {
    ASSERT_GE(job.atoms.size(), row) << "no atom line " << row;
    const JobAtom& atom = job.atoms[row - 1];
    SCOPED_TRACE("atom line " + std::to_string(row));
    EXPECT_EQ(atom.symbol, symbol);
    EXPECT_NEAR(atom.at.x, expected.x, slack);
    EXPECT_NEAR(atom.at.y, expected.y, slack);
    EXPECT_NEAR(atom.at.z, expected.z, slack);
}

// The last four lines are a boron group bonded to the atom at `site`: the
// boron `bond` from it, each substituent `substituent_length` from the boron,
// every site-B-X and X-B-X angle tetrahedral, and the three B-X vectors
// summing to `substituent_length` along the site-to-boron direction.
inline void expect_boron_group(const Job& job, Vec3 site, double bond, const char* substituent,
                               double substituent_length) {
    ASSERT_GE(job.atoms.size(), 4u);
    const std::size_t b = job.atoms.size() - 4;
    SCOPED_TRACE("boron group");
    EXPECT_EQ(job.atoms[b].symbol, "B");
    EXPECT_EQ(job.atoms[b].width, 1);
    const Vec3 boron = job.atoms[b].at;
    EXPECT_NEAR(length(boron - site), bond, 1e-6);
    const Vec3 axis = unit(boron - site);
    Vec3 sum;
    for (std::size_t k = 1; k <= 3; ++k) {
        const JobAtom& x = job.atoms[b + k];
        EXPECT_EQ(x.symbol, substituent);
        EXPECT_EQ(x.width, 1);
        const Vec3 bx = x.at - boron;
        EXPECT_NEAR(length(bx), substituent_length, 1e-6);
        EXPECT_NEAR(degrees_between(bx, site - boron), tetrahedral_degrees, 1e-4);
        const Vec3 next = job.atoms[b + k % 3 + 1].at - boron;
        EXPECT_NEAR(degrees_between(bx, next), tetrahedral_degrees, 1e-4);
        sum = sum + bx;
    }
    EXPECT_NEAR(sum.x, axis.x * substituent_length, 1e-6);
    EXPECT_NEAR(sum.y, axis.y * substituent_length, 1e-6);
    EXPECT_NEAR(sum.z, axis.z * substituent_length, 1e-6);
}

// The geometry the chemistry returns, listed as a job file lists it: the
// molecule's atoms less the removed hydrogen, then the added atoms. Empty
// when refused.
struct BuiltAtom {
    std::string symbol;  // trailing blanks dropped
    Vec3 at;
    bool added = false;  // one of the added group's atoms
};

struct Built {
    std::vector<BuiltAtom> atoms;
    std::int32_t charge = 0;
    std::int32_t multiplicity = 0;
    std::optional<Refusal> refusal;
    std::vector<Message> notes;
};

inline Built listed(const Outcome& outcome) {
    Built built;
    built.refusal = outcome.refusal;
    built.notes = outcome.notes;
    if (outcome.refusal) return built;
    built.charge = outcome.charge;
    built.multiplicity = outcome.multiplicity;
    const Molecule& molecule = outcome.molecule;
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
        if (atom == outcome.removed_hydrogen) continue;
        std::string name(text(symbol(molecule, atom)));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        built.atoms.push_back({name, position(molecule, atom), false});
    }
    for (const AddedAtom& added : outcome.added) built.atoms.push_back({std::string(added.symbol), added.position, true});
    return built;
}

// A deck's molecule and request through the chemistry's entry point, as the
// single-deck run reads them; with no `fits_job_file`, no limit on the width
// of a number.
inline Built build_deck(const std::string& deck, bool bare_sites = false, PositionCheck fits_job_file = nullptr) {
    LineSource source = lines_from_text(deck);
    auto read = read_input(source);
    if (const Error* problem = std::get_if<Error>(&read)) {
        ADD_FAILURE() << "the deck does not read: " << problem->reason;
        return {};
    }
    Input& input = std::get<Input>(read);
    return listed(build_geometry(std::move(input.molecule), request_of(input.deck, bare_sites), {}, fits_job_file));
}

inline Built build_deck(const DeckSpec& deck) { return build_deck(deck_text(deck)); }

// A fixture deck through the chemistry as the single-deck run builds it, with
// the job file's width check; bare_site_* decks with the bare-sites option,
// as check_fixture runs them.
inline Built build_fixture(const std::string& name) {
    return build_deck(read_text_file(fixture_path(name, ".inp")), name.starts_with("bare_site_"),
                      default_program().position_fits);
}

inline std::optional<std::string> refusal_text(const Built& built) {
    if (!built.refusal) return std::nullopt;
    std::string text;
    append_message(text, built.refusal->message);
    return text;
}

inline void expect_charge(const Built& built, std::int32_t charge, std::int32_t multiplicity) {
    EXPECT_EQ(built.charge, charge);
    EXPECT_EQ(built.multiplicity, multiplicity);
}

// The job file lists the geometry the chemistry returned, row by row, within
// the 7-decimal rounding of the layout: the molecule's symbols and the added
// lithium in two columns, an added H, B or F in one. No rows when refused.
inline void expect_job_lists(const Job& job, const Built& built) {
    SCOPED_TRACE("job file against the returned geometry");
    if (built.refusal) {
        EXPECT_TRUE(job.atoms.empty());
        return;
    }
    ASSERT_EQ(job.atoms.size(), built.atoms.size());
    for (std::size_t row = 0; row < job.atoms.size(); ++row) {
        SCOPED_TRACE("atom line " + std::to_string(row + 1));
        const BuiltAtom& atom = built.atoms[row];
        EXPECT_EQ(job.atoms[row].symbol, atom.symbol);
        EXPECT_EQ(job.atoms[row].width, atom.added && atom.symbol != "Li" ? 1 : 2);
        EXPECT_NEAR(job.atoms[row].at.x, atom.at.x, 1e-6);
        EXPECT_NEAR(job.atoms[row].at.y, atom.at.y, 1e-6);
        EXPECT_NEAR(job.atoms[row].at.z, atom.at.z, 1e-6);
    }
}

// Row `row` (1-based, counted as the job file counts) holds `symbol` at
// `expected`, to `slack`.
inline void expect_atom(const Built& built, std::size_t row, const char* symbol, Vec3 expected, double slack = 1e-6) {
    ASSERT_GE(built.atoms.size(), row) << "no atom " << row;
    const BuiltAtom& atom = built.atoms[row - 1];
    SCOPED_TRACE("atom " + std::to_string(row));
    EXPECT_EQ(atom.symbol, symbol);
    EXPECT_NEAR(atom.at.x, expected.x, slack);
    EXPECT_NEAR(atom.at.y, expected.y, slack);
    EXPECT_NEAR(atom.at.z, expected.z, slack);
}

// The last four atoms are an added boron group bonded to the atom at `site`:
// the boron `bond` from it, each substituent `substituent_length` from the
// boron, every site-B-X and X-B-X angle tetrahedral, and the three B-X
// vectors summing to `substituent_length` along the site-to-boron direction.
inline void expect_boron_group(const Built& built, Vec3 site, double bond, const char* substituent,
                               double substituent_length) {
    ASSERT_GE(built.atoms.size(), 4u);
    const std::size_t b = built.atoms.size() - 4;
    SCOPED_TRACE("boron group");
    EXPECT_EQ(built.atoms[b].symbol, "B");
    EXPECT_TRUE(built.atoms[b].added);
    const Vec3 boron = built.atoms[b].at;
    EXPECT_NEAR(length(boron - site), bond, 1e-6);
    const Vec3 axis = unit(boron - site);
    Vec3 sum;
    for (std::size_t k = 1; k <= 3; ++k) {
        const BuiltAtom& x = built.atoms[b + k];
        EXPECT_EQ(x.symbol, substituent);
        EXPECT_TRUE(x.added);
        const Vec3 bx = x.at - boron;
        EXPECT_NEAR(length(bx), substituent_length, 1e-6);
        EXPECT_NEAR(degrees_between(bx, site - boron), tetrahedral_degrees, 1e-4);
        const Vec3 next = built.atoms[b + k % 3 + 1].at - boron;
        EXPECT_NEAR(degrees_between(bx, next), tetrahedral_degrees, 1e-4);
        sum = sum + bx;
    }
    EXPECT_NEAR(sum.x, axis.x * substituent_length, 1e-6);
    EXPECT_NEAR(sum.y, axis.y * substituent_length, 1e-6);
    EXPECT_NEAR(sum.z, axis.z * substituent_length, 1e-6);
}

// A fixture deck with the checks worked out by hand for the geometry the
// chemistry returns.
struct BuiltFixture {
    const char* name;
    void (*by_hand)(const Built&);
};

// The fixture's golden files (check_fixture) and its job file against the
// geometry the chemistry returns, which comes back for the checks by hand.
inline Built check_built_fixture(const std::string& name) {
    const Job job = check_fixture(name);
    const Built built = build_fixture(name);
    expect_job_lists(job, built);
    return built;
}

}  // namespace adductprep::testing
