#pragma once
// What a Gaussian output file says about each of the jobs it holds. A job
// file with three jobs joined by --Link1-- gives one output file with the
// output of each job in turn, each ending with its own termination line.
//
// The reader looks at the start of each line only, so an output can be fed
// in blocks of any size as it is read (read_output_block), and nothing but
// the current line's head is kept between blocks.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/error.hpp"

namespace adductprep {

// How a job ended: "Normal termination of Gaussian", "Error termination",
// or neither (the job was killed, or is still running).
enum class JobEnd { normal, failed, unfinished };

// The thermochemistry a frequency job prints, in hartree per particle, and
// the temperature (K) and pressure (atm) it was computed for.
struct Thermochemistry {
    std::optional<double> zero_point;          // "Zero-point correction="
    std::optional<double> thermal_energy;      // "Thermal correction to Energy="
    std::optional<double> thermal_enthalpy;    // "Thermal correction to Enthalpy="
    std::optional<double> thermal_gibbs;       // "Thermal correction to Gibbs Free Energy="
    std::optional<double> sum_zero_point;      // "Sum of electronic and zero-point Energies="
    std::optional<double> sum_energy;          // "Sum of electronic and thermal Energies="
    std::optional<double> sum_enthalpy;        // "Sum of electronic and thermal Enthalpies="
    std::optional<double> sum_gibbs;           // "Sum of electronic and thermal Free Energies="
    std::optional<double> temperature;         // "Temperature   298.150 Kelvin.  Pressure   1.00000 Atm."
    std::optional<double> pressure;
    long line = 0;                             // line of "Thermal correction to Enthalpy="
};

struct JobOutput {
    JobEnd end = JobEnd::unfinished;
    std::optional<double> scf_energy;  // the job's last "SCF Done:  E(...) =" value, hartree
    long scf_line = 0;                 // 1-based line of that value, 0 without one
    std::string route;                 // the job's route section as echoed, its lines joined
    std::string method;                // method/basis word of the route, lower case (see method_of_route)
    std::optional<int> charge;         // first "Charge = c Multiplicity = m" line of the job
    std::optional<int> multiplicity;
    std::vector<int> atomic_numbers;   // first orientation block of the job, in order
    long atoms_line = 0;               // line of that block's title, 0 without one
    Thermochemistry thermo;            // empty unless the job ran frequencies
    bool has_thermochemistry() const { return thermo.thermal_enthalpy && thermo.thermal_gibbs; }
};

struct OutputLog {
    std::vector<JobOutput> jobs;              // in the order they ran
    std::optional<Error> problem;             // the first line that does not parse, never guessed around
};

// The reading state between blocks.
struct OutputLogReader {
    OutputLog log;
    long number = 0;          // lines seen
    bool in_job = false;      // between a job's first line and its normal end
    bool failed = false;      // an error termination ended the output
    int block = 0;            // inside a route (1) or an orientation block (2 and more)
    std::string carry;        // the head of a line cut by the end of a block
    bool carry_full = false;  // a cut line is waiting in `carry` (which may be empty)
};

// Only this much of a line is looked at; the marks and numbers that matter
// stand in its first hundred bytes.
inline constexpr std::size_t output_line_head = 4096;

void read_output_block(OutputLogReader& reader, std::string_view block);
OutputLog finish_output_log(OutputLogReader& reader);

// The whole output at once (tests, small files).
OutputLog read_output_log(std::string_view text);

// What one line of the output says about the end of its job: `normal` or
// `failed` for Gaussian's own end-of-job line, `unfinished` for any other
// line, including one that merely contains those words.
JobEnd end_mark_of(std::string_view line);

// True when the log holds `expected_jobs` jobs (or more), each ended normally,
// and nothing failed to parse.
bool all_jobs_finished(const OutputLog& log, std::size_t expected_jobs = 3);

// The method of a route such as "#p b3lyp/6-31g(d) opt freq" or
// "# guess=read geom=allcheck M062X/6-311+G(d,p) scrf=(pcm,solvent=thf)", in
// lower case: the first word of the form method/basis; without one, the first
// word that is neither an option (holding '=' or '(') nor a known keyword.
// Empty when there is none.
std::string method_of_route(std::string_view route);

// "C", "Cl", ...: the symbol of an atomic number 1 to 118, "?" otherwise.
std::string_view symbol_of_atomic_number(int z);

// The atomic number of a symbol as a job file writes it ("C", "Cl", "CL",
// "C1"): its first one or two letters, any case; 0 when unknown.
int atomic_number_of_symbol(std::string_view symbol);

}  // namespace adductprep
