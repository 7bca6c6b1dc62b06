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
//   scf_energy: the job's last "SCF Done:  E(...) =" value, or for a
//     correlated method the job's last total energy of that method (MP2:
//     "E2 = ... EUMP2 = ..."; see correlated_energy_of);
//   route: the route section as echoed; method: see method_of_route;
//   charge, multiplicity: the first "Charge = c Multiplicity = m" line;
//   atomic_numbers, input_positions: the job's first orientation block;
//   positions: its last one (an optimisation's final geometry);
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
    bool first_orientation = false;  // the orientation block being read is the job's first
    std::string carry;        // the head of a line cut by the end of a block
    bool carry_full = false;  // a cut line is waiting in `carry` (which may be empty)
    // The current job's correlated energy, when its route asks for one
    // (see correlated_energy_of): the last value of its line.
    std::optional<double> correlated;
    long correlated_line = 0;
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

// Where Gaussian prints the total energy of a correlated method (the "SCF
// Done" line holds only its Hartree-Fock reference): the line's first word
// and the mark the energy follows.
struct CorrelatedEnergyLine {
    std::string_view method;  // as method_of_route gives it, before the '/' ("mp2", "ccsd(t)")
    std::string_view starts;  // the line's start after the blank ("E2", "CCSD(T)=")
    std::string_view mark;    // the energy follows this mark and an '=' ("EUMP2")
};

// For `method` (method_of_route's form, "mp2/6-31g(d)"): the line of its
// total energy; nothing for a method whose energy is the "SCF Done" value
// (HF, DFT). `refused` is set for a correlated method whose total energy the
// reader does not take (QCISD, double hybrids, composite methods).
std::optional<CorrelatedEnergyLine> correlated_energy_of(std::string_view method, bool& refused);

}  // namespace adductprep
