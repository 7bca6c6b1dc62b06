// The NWChem writer beyond the test output's job (tests/programs_test.cpp):
// DFT with dispersion, frequencies as a task of the second job, the
// solvent's dielectric constant, open shells; what it refuses.
#include <gtest/gtest.h>

#include "chemistry_support.hpp"
#include "qm/nwchem/nwchem_job.hpp"

namespace adductprep {
namespace nwchem_job_test {

Outcome water(int charge = 0, int multiplicity = 1) {
    Outcome geometry;
    geometry.molecule =
        testing::molecule_of({{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}});
    geometry.charge = charge;
    geometry.multiplicity = multiplicity;
    return geometry;
}

JobSettings settings() {
    JobSettings s;
    s.processor_count = 8;
    s.memory = "1GB";
    s.method1 = "B3LYP/6-31G(d)";
    s.method2 = "PBE0-D3BJ/def2-SVP";
    s.solvent = "acetonitrile";
    s.solvent_model = 1;
    s.frequencies = true;
    s.job_name = "water_cation";
    s.title = "a \"quoted\" title";
    return s;
}

TEST(NwchemJob, DftFrequenciesAndTheSolventsDielectricConstant) {
    Sink sink;
    write_nwchem_job(sink, water(1, 2), settings());
    const std::string& text = sink.text;
    for (const std::string_view part : {
             "echo\nstart water_cation\ntitle \"a 'quoted' title\"\nmemory total 1024 mb\ncharge 1\n",
             "basis\n  * library 6-31g*\nend\ndft\n  xc b3lyp\n  mult 2\nend\ntask dft optimize\n",
             "basis\n  * library def2-svp\nend\ndft\n  vectors input atomic\n  xc pbe0\n  disp vdw 4\n  mult 2\nend\n",
             "    bond 1 2 constant\n    bond 1 3 constant\n  end\nend\ntask dft optimize\ntask dft freq\n",
             "cosmo\n  dielec 35.6881\nend\ntask dft energy\n",
             "end\ndriver\n  maxiter 100\nend\nbasis\n  * library 6-31g*\n",
             "\ndriver\n  maxiter 100\nend\nbasis\n  * library def2-svp\n",
         })
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
    // The frequency task belongs to the second job: three jobs, three methods.
    const JobFileFacts facts = read_nwchem_job_file(text).facts;
    EXPECT_EQ(facts.methods, (std::vector<std::string>{"b3lyp/6-31g*", "pbe0/def2-svp", "pbe0/def2-svp"}));
    EXPECT_EQ(facts.charge, 1);
    EXPECT_EQ(facts.multiplicity, 2);
    const auto resources = read_nwchem_job_file(text).resources;
    ASSERT_TRUE(std::holds_alternative<JobResources>(resources));
    EXPECT_EQ(std::get<JobResources>(resources).cpus, 1);  // one process per job
    EXPECT_EQ(std::get<JobResources>(resources).memory_mib, 1024);
}

TEST(NwchemJob, OpenShellHartreeFockIsUnrestricted) {
    JobSettings s = settings();
    s.method1 = s.method2 = "HF/STO-3G";
    Sink sink;
    write_nwchem_job(sink, water(1, 2), s);
    EXPECT_NE(sink.text.find("scf\n  uhf\n  nopen 1\nend\ntask scf optimize\n"), std::string::npos) << sink.text;
    EXPECT_EQ(read_nwchem_job_file(sink.text).facts.multiplicity, 2);
}

TEST(NwchemJob, RefusesWhatItCanNotExpressNamingWhatItCan) {
    struct Case {
        std::string method2;
        int solvent_model;
        std::string says;
    };
    const std::vector<Case> cases{
        {"PBE0/def2-SVP", 1, ""},
        {"m06-2x/6-311+g(d,p)", 1, ""},
        {"method2", 1, "METHOD/BASIS"},
        {"B3LYP/LANL2DZ", 1, "def2-svp"},
        {"wB97X-D/def2-TZVP", 1, "b3lyp"},
        {"PBE0/def2-SVP", 2, "COSMO"},
    };
    for (const Case& c : cases) {
        JobSettings s = settings();
        s.method2 = c.method2;
        s.solvent_model = c.solvent_model;
        const auto problem = nwchem_settings_problem(s);
        if (c.says.empty()) {
            EXPECT_FALSE(problem) << c.method2 << ": " << *problem;
        } else {
            ASSERT_TRUE(problem) << c.method2;
            EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
        }
    }
}

}  // namespace nwchem_job_test
}  // namespace adductprep
