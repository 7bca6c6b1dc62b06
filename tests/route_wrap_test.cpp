// Routes with a method of the user's are broken only at blanks, every line
// within 80 columns; the fixed routes keep the layout they always had.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chem/build.hpp"
#include "chemistry_support.hpp"
#include "qm/gaussian/job_file.hpp"

namespace adductprep {
namespace route_wrap_test {

// Protonated formaldehyde, as in the worked example.
Outcome protonated_formaldehyde() {
    // Formaldehyde lies in the yz plane with the C-O bond along z; the build must not refuse it,
    // but the outcome is returned either way so the calling test fails on its own checks.
    const Molecule m = testing::molecule_of({{"C", {0.0, 0.0, -0.529}},
                                             {"O", {0.0, 0.0, 0.676}},
                                             {"H", {0.0, 0.935, -1.116}},
                                             {"H", {0.0, -0.935, -1.116}}});
    Request request;
    request.run_mode = 0;
    request.site_atom = 2;
    request.group = Group::H;
    request.group_name = "H";
    Outcome outcome = build_geometry(m, request);
    EXPECT_FALSE(refused(outcome));
    return outcome;
}

// getline drops each newline, so a trailing newline adds no empty last line, while a last line
// without one is still kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splitting on any whitespace drops line breaks and trailing blanks, so comparing word lists
// checks only that wrapping moved breaks and never cut or merged a word.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The route lines of each job: from the line after the %chk= line to the
// line before the next empty-looking one.
std::vector<std::vector<std::string>> routes_of(const std::string& job) {
    // Each job's route is taken from its checkpoint line down to the first line that is empty or
    // all blanks; a route with no such lines still adds an empty entry, so the count of routes
    // matches the count of %chk= lines.
    const std::vector<std::string> lines = lines_of(job);
    std::vector<std::vector<std::string>> routes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with start 0 is a prefix test: only lines beginning with " %chk=" start a route.
        if (lines[i].rfind(" %chk=", 0) != 0) continue;
        std::vector<std::string> route;
        for (std::size_t k = i + 1; k < lines.size() && lines[k].find_first_not_of(' ') != std::string::npos; ++k) {
            route.push_back(lines[k]);
        }
        routes.push_back(route);
    }
    return routes;
}

// Every other setting keeps its default, so only the two methods and the solvent model vary
// between calls; the whole job text collected in the sink is returned.
std::string job_with(const std::string& method1, const std::string& method2, int solvent_model) {
    JobSettings settings;
    settings.checkpoint_name = "job.chk                  ";
    settings.processor_count = 8;
    settings.solvent_model = solvent_model;
    settings.method1 = method1;
    settings.method2 = method2;
    Sink sink;
    write_job_text(sink, protonated_formaldehyde(), settings);
    return sink.text;
}

TEST(RouteWrap, UserMethodsBreakOnlyBetweenWords) {
    struct Case {
        std::string method1, method2;
        int solvent_model;
    };
    const Case cases[] = {
        {"B3LYP-D3BJ/6-31+G(d)", "M062X/6-311+G(d,p)", 1},
        {"B3LYP/6-311++G(d,p) EmpiricalDispersion=GD3BJ", "B3LYP/6-311++G(d,p) EmpiricalDispersion=GD3BJ", 2},
        {"wB97XD/def2TZVP SCF=(XQC,MaxCycle=512) Int=SuperFineGrid Pop=(NBO,SaveNBO) NoSymm",
         "CCSD(T)/aug-cc-pVTZ SCF=(XQC,MaxCycle=512) Pop=Full Density=Current NoSymm", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method1);
        const std::string job = job_with(c.method1, c.method2, c.solvent_model);
        // Model 1 asks for PCM; any other model here expects SMD with dovacuum.
        const std::string solvent =
            c.solvent_model == 1 ? " scrf=(pcm,solvent=thf)" : " scrf=(smd,solvent=thf,dovacuum)";
        const std::string expected[] = {
            "# " + c.method1,
            "# guess=read geom=allcheck " + c.method1 +
                " opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=1) Integral(Grid=UltraFineGrid)",
            "# guess=read geom=allcheck " + c.method2 + solvent};
        const auto routes = routes_of(job);
        ASSERT_EQ(routes.size(), 3u);
        for (std::size_t r = 0; r < 3; ++r) {
            std::string joined;
            for (const std::string& line : routes[r]) {
                // Each wrapped line keeps one leading blank and never starts with a second, so a
                // break placed at a blank must swallow that blank.
                EXPECT_LE(line.size(), 80u) << line;
                EXPECT_EQ(line.substr(0, 1), " ") << line;
                EXPECT_NE(line.substr(1, 1), " ") << line;
                // Joining with a blank means a word cut across two lines would show up as two
                // words and fail the comparison.
                joined += line + " ";
            }
            // The same words in the same order: none was cut in two.
            EXPECT_EQ(words_of(joined), words_of(expected[r])) << r;
        }
        // The limit holds for every line of the job, not only the route lines.
        for (const std::string& line : lines_of(job)) EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST(RouteWrap, TheIssuesExampleBreaksBeforeIop) {
    // "# guess=read geom=allcheck B3LYP-D3BJ/6-31+G(d) opt=(modredun,MaxCycles=500)"
    // is 76 characters; with the leading blank 77, and " IOP(1/8=60,1/9=1)"
    // would take the line to 95, so the break comes before IOP.
    const auto routes = routes_of(job_with("B3LYP-D3BJ/6-31+G(d)", "method2", 1));
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[1], (std::vector<std::string>{
                             " # guess=read geom=allcheck B3LYP-D3BJ/6-31+G(d) opt=(modredun,MaxCycles=500)",
                             " IOP(1/8=60,1/9=1) Integral(Grid=UltraFineGrid)"}));
    // A route that fits one line is written as it stands, trailing blank included.
    EXPECT_EQ(routes[0], (std::vector<std::string>{" # B3LYP-D3BJ/6-31+G(d) "}));
}

// With placeholder methods the second route is cut at exactly column 80 even inside a word: 28
// columns up to "allcheck ", 36 after "method1 ", 65 after the opt keyword and its blank, and the
// 15 characters of "IOP(1/8=60,1/9=" reach 80.
TEST(RouteWrap, TheFixedRoutesKeepTheirLayout) {
    const auto routes = routes_of(job_with("method1", "method2", 1));
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0], (std::vector<std::string>{" # method1 "}));
    EXPECT_EQ(routes[1], (std::vector<std::string>{
                             " # guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=",
                             " 1) Integral(Grid=UltraFineGrid)"}));
    // The third route fits on one line and is written unbroken.
    EXPECT_EQ(routes[2], (std::vector<std::string>{" # guess=read geom=allcheck method2 scrf=(pcm,solvent=thf)"}));
}

}  // namespace route_wrap_test
}  // namespace adductprep

namespace adductprep {
namespace route_wrap_test {

// The solvent's Gaussian name in the third route and `freq` in the second,
// only when asked: the default routes are those of the worked example.
TEST(RouteWrap, SolventAndFrequenciesReachTheirRoutes) {
    struct Case {
        std::string solvent;
        bool frequencies;
        int solvent_model;
        std::string second, third;
    };
    // The second route is split in two so that freq can be placed between the opt keyword and IOP.
    const std::string second = "# guess=read geom=allcheck B3LYP/6-31G* opt=(modredun,MaxCycles=500)";
    const std::string rest = " IOP(1/8=60,1/9=1) Integral(Grid=UltraFineGrid)";
    const Case cases[] = {
        {"thf", false, 1, second + rest, "# guess=read geom=allcheck PBE0/def2SVP scrf=(pcm,solvent=thf)"},
        {"acetonitrile", false, 1, second + rest,
         "# guess=read geom=allcheck PBE0/def2SVP scrf=(pcm,solvent=acetonitrile)"},
        {"hexane", true, 2, second + " freq" + rest,
         "# guess=read geom=allcheck PBE0/def2SVP scrf=(smd,solvent=n-hexane,dovacuum)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solvent);
        JobSettings settings;
        settings.checkpoint_name = "job.chk";
        settings.processor_count = 8;
        settings.solvent_model = c.solvent_model;
        settings.method1 = "B3LYP/6-31G*";
        settings.method2 = "PBE0/def2SVP";
        settings.solvent = c.solvent;
        settings.frequencies = c.frequencies;
        Sink sink;
        write_job_text(sink, protonated_formaldehyde(), settings);
        const auto routes = routes_of(sink.text);
        ASSERT_EQ(routes.size(), 3u);
        std::string joined;
        for (const std::string& line : routes[1]) joined += line + " ";
        EXPECT_EQ(words_of(joined), words_of(c.second));
        joined.clear();
        for (const std::string& line : routes[2]) joined += line + " ";
        EXPECT_EQ(words_of(joined), words_of(c.third));
    }
    // A solvent outside the known names is reported as a problem whose text must contain
    // acetonitrile, one of the names accepted above; default settings report none.
    JobSettings unknown;
    unknown.solvent = "seawater";
    const auto problem = gaussian_settings_problem(unknown);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("acetonitrile"), std::string::npos) << *problem;
    EXPECT_FALSE(gaussian_settings_problem(JobSettings{}));
}

}  // namespace route_wrap_test
}  // namespace adductprep
