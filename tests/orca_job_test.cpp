// The ORCA writer: three jobs joined by $new_job, methods translated from
// METHOD/BASIS, the bonds of the built geometry held in job 2, the solvent
// in job 3; the job file read back; settings it can not write refused.
#include <gtest/gtest.h>

#include "chemistry_support.hpp"
#include "qm/orca/orca_job.hpp"

namespace adductprep {
namespace orca_job_test {

// Water: O-H 0.9578 A are bonds (limit 1.2 (0.66 + 0.31) = 1.164 A), H-H
// 1.5144 A is not (limit 0.744 A).
Outcome water() {
    Outcome geometry;
    geometry.molecule =
        testing::molecule_of({{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}});
    return geometry;
}

JobSettings settings() {
    JobSettings s;
    s.processor_count = 4;
    s.memory = "2GB";
    s.method1 = "B3LYP/6-31G*";
    s.method2 = "PBE0-D3BJ/def2-SVP";
    s.solvent = "acetonitrile";
    s.solvent_model = 1;
    s.frequencies = true;
    s.job_name = "water_base";
    s.title = "water base";
    return s;
}

TEST(OrcaJob, WritesThreeJobsInOneInput) {
    Sink sink;
    write_orca_job(sink, water(), settings());
    EXPECT_EQ(sink.text,
              "# water base\n"
              "! B3LYP 6-31G* Opt\n"
              "%pal nprocs 4 end\n"
              "%maxcore 512\n"  // 2 GB shared by 4 processes
              "* xyz 0 1\n"
              "  O  0  0  0.1173\n"
              "  H  0  0.7572  -0.4692\n"
              "  H  0  -0.7572  -0.4692\n"
              "*\n"
              "\n"
              "$new_job\n"
              "! PBE0 D3BJ def2-SVP Opt Freq\n"
              "%pal nprocs 4 end\n"
              "%maxcore 512\n"
              "%geom\n"
              "  Constraints\n"
              "    { B 0 1 C }\n"
              "    { B 0 2 C }\n"
              "  end\n"
              "end\n"
              "* xyzfile 0 1 water_base.xyz\n"
              "\n"
              "$new_job\n"
              "! PBE0 D3BJ def2-SVP CPCM(Acetonitrile)\n"
              "%pal nprocs 4 end\n"
              "%maxcore 512\n"
              "* xyzfile 0 1 water_base.xyz\n");

    const JobFileFacts facts = read_orca_job_facts(sink.text);
    EXPECT_EQ(facts.methods, (std::vector<std::string>{"b3lyp/6-31g*", "pbe0/def2-svp", "pbe0/def2-svp"}));
    EXPECT_EQ(facts.charge, 0);
    EXPECT_EQ(facts.multiplicity, 1);
    EXPECT_EQ(facts.symbols, (std::vector<std::string>{"O", "H", "H"}));
    const auto resources = read_orca_job_file(sink.text).resources;
    ASSERT_TRUE(std::holds_alternative<JobResources>(resources));
    EXPECT_EQ(std::get<JobResources>(resources).cpus, 4);
    EXPECT_EQ(std::get<JobResources>(resources).memory_mib, 2048);
}

TEST(OrcaJob, SmdNamesItsSolventInTheCpcmBlock) {
    JobSettings s = settings();
    s.solvent_model = 2;
    s.solvent = "thf";
    s.frequencies = false;
    Sink sink;
    write_orca_job(sink, water(), s);
    EXPECT_NE(sink.text.find("! PBE0 D3BJ def2-SVP CPCM(THF)\n%pal nprocs 4 end\n%maxcore 512\n%cpcm\n  smd true\n"
                             "  SMDsolvent \"THF\"\nend\n"),
              std::string::npos)
        << sink.text;
    EXPECT_NE(sink.text.find("! PBE0 D3BJ def2-SVP Opt\n"), std::string::npos);
}

TEST(OrcaJob, RefusesWhatItCanNotExpressNamingWhatItCan) {
    struct Case {
        std::string method1;
        std::string solvent;
        std::string memory;
        std::string says;  // a part of the message; empty: accepted
    };
    const std::vector<Case> cases{
        {"B3LYP/6-31G*", "thf", "500MB", ""},
        {"hf/sto-3g", "water", "1gb", ""},
        {"wB97X-D3/def2-TZVP", "thf", "500MB", ""},
        {"method1", "thf", "500MB", "METHOD/BASIS"},
        {"B3LYP/6-31G*/x", "thf", "500MB", "METHOD/BASIS"},
        {"B3LYP/LANL2DZ", "thf", "500MB", "def2-SVP"},
        {"CCSD(T)/def2-SVP", "thf", "500MB", "B3LYP"},
        {"HF-D3BJ/def2-SVP", "thf", "500MB", "B3LYP"},
        {"B3LYP/6-31G*", "seawater", "500MB", "acetonitrile"},
        {"B3LYP/6-31G*", "thf", "500MW", "MB or GB"},
    };
    for (const Case& c : cases) {
        JobSettings s = settings();
        s.method1 = c.method1;
        s.solvent = c.solvent;
        s.memory = c.memory;
        const auto problem = orca_settings_problem(s);
        if (c.says.empty()) {
            EXPECT_FALSE(problem) << c.method1 << ": " << *problem;
        } else {
            ASSERT_TRUE(problem) << c.method1;
            EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
        }
    }
}

TEST(OrcaJob, ReadsTheGeometryBackOrSaysWhichLine) {
    Sink sink;
    write_orca_job(sink, water(), settings());
    const auto read = read_orca_job_file(sink.text).geometry;
    ASSERT_TRUE(std::holds_alternative<JobGeometry>(read));
    EXPECT_EQ(std::get<JobGeometry>(read).positions[2].y, -0.7572);
    std::string edited = sink.text;
    edited.replace(edited.find("  H  0  0.7572"), 14, "  H  0  x.7572");
    const auto bad = read_orca_job_file(edited).geometry;
    ASSERT_TRUE(std::holds_alternative<Error>(bad));
    EXPECT_EQ(std::get<Error>(bad).line, 7);
    // A coordinate that is not a finite number is none.
    edited = sink.text;
    edited.replace(edited.find("  H  0  0.7572"), 14, "  H  0  nan   ");
    const auto not_finite = read_orca_job_file(edited).geometry;
    ASSERT_TRUE(std::holds_alternative<Error>(not_finite));
    EXPECT_EQ(std::get<Error>(not_finite).line, 7);
    // ORCA's method words of the real test inputs.
    EXPECT_EQ(orca_method_of_keywords("HF NOCOSX NORI STO-3G TightSCF SP CPCM"), "hf/sto-3g");
    EXPECT_EQ(orca_method_of_keywords("  b3lyp sto-3g usesym freq"), "b3lyp/sto-3g");
    EXPECT_EQ(orca_method_of_keywords("uks b3lyp sto-3g usesym"), "b3lyp/sto-3g");
    EXPECT_EQ(orca_method_of_keywords("UHF def2-SVP TightSCF"), "hf/def2-svp");
}

}  // namespace orca_job_test
}  // namespace adductprep
