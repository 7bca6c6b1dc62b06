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

#include "qm/output.hpp"

namespace adductprep {

// The types it fills in are those of every program's output
// (qm/output.hpp). Gaussian's lines for them:
//   JobEnd: "Normal termination of Gaussian", "Error termination";
//   scf_energy: the job's last "SCF Done:  E(...) =" value;
//   route: the route section as echoed; method: see method_of_route;
//   charge, multiplicity: the first "Charge = c Multiplicity = m" line;
//   atomic_numbers: the job's first orientation block;
//   thermo: "Zero-point correction=", "Thermal correction to Energy=",
//     "Thermal correction to Enthalpy=" (its line is thermo.line),
//     "Thermal correction to Gibbs Free Energy=", "Sum of electronic and
//     zero-point Energies=", "Sum of electronic and thermal Energies=",
//     "... Enthalpies=", "... Free Energies=", and "Temperature   298.150
//     Kelvin.  Pressure   1.00000 Atm.".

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

// The method of a route such as "#p b3lyp/6-31g(d) opt freq" or
// "# guess=read geom=allcheck M062X/6-311+G(d,p) scrf=(pcm,solvent=thf)", in
// lower case: the first word of the form method/basis; without one, the first
// word that is neither an option (holding '=' or '(') nor a known keyword.
// Empty when there is none.
std::string method_of_route(std::string_view route);

}  // namespace adductprep
