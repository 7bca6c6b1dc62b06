#include "qm/gaussian/job_file.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "formats/records.hpp"

namespace adductprep {

namespace {

// The routes as the single-deck run writes them, with the placeholder words.
constexpr std::string_view fixed_first_route = "# method1 ";
constexpr std::string_view fixed_second_route =
    "# guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=1) Integral(Grid=UltraFineGrid)";

// A route line: the fixed routes as they have always been written (a record
// longer than 80 columns is cut at column 80, so the second route breaks
// inside "1/9=1"; Gaussian joins the lines again, and existing files must
// stay the same). A route with a method or solvent of the user's is broken
// only at blanks instead, each line a leading blank and at most 79
// characters, so that no keyword is cut; a single word longer than that
// keeps a line of its own.
void write_route(Sink& sink, const std::string& route) {
    if (route == fixed_first_route || route == fixed_second_route || route.size() + 1 <= record_line_limit) {
        write_record(sink, {std::string_view(route)});
        return;
    }
    std::string line;
    std::size_t start = 0;
    while (start < route.size()) {
        std::size_t end = route.find(' ', start);
        if (end == std::string::npos) end = route.size();
        const std::string_view word(route.data() + start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && 1 + line.size() + 1 + word.size() > record_line_limit) {
            write_record(sink, {std::string_view(line)});
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) write_record(sink, {std::string_view(line)});
}

std::string second_route(const JobSettings& settings) {
    return "# guess=read geom=allcheck " + settings.method1 +
           " opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=1) Integral(Grid=UltraFineGrid)";
}

std::string solvation_route(const JobSettings& settings) {
    if (settings.solvent_model == 1) return "# guess=read geom=allcheck " + settings.method2 + " scrf=(pcm,solvent=thf)";
    return "# guess=read geom=allcheck " + settings.method2 + " scrf=(smd,solvent=thf,dovacuum)";
}

void write_link0(Sink& sink, const JobSettings& settings) {
    write_record(sink, {"%mem=500MB"});
    write_record(sink, {"%nprocshared=", settings.processor_count});
    write_record(sink, {"%chk=", std::string_view(settings.checkpoint_name)});
}

void write_blank(Sink& sink) { write_record(sink, {" "}); }

std::string charge_line(const Outcome& geometry) {
    return std::to_string(geometry.charge) + " " + std::to_string(geometry.multiplicity);
}

}  // namespace

void write_job_text(Sink& sink, const Outcome& geometry, const JobSettings& settings) {
    const Molecule& molecule = geometry.molecule;
    write_link0(sink, settings);
    write_route(sink, "# " + settings.method1 + " ");
    write_blank(sink);
    write_record(sink, {std::string_view(settings.title)});
    write_blank(sink);
    write_record(sink, {charge_line(geometry)});
    for (std::int32_t atom = 1; atom <= molecule.atom_count; ++atom) {
        if (atom == geometry.removed_hydrogen) continue;
        write_atom_line(sink, text(symbol(molecule, atom)), 2, position(molecule, atom));
    }
    // The added atoms keep their one- or two-letter width.
    for (const AddedAtom& added : geometry.added) {
        write_atom_line(sink, added.symbol, static_cast<int>(added.symbol.size()), added.position);
    }
    write_blank(sink);

    write_separator_line(sink);
    write_link0(sink, settings);
    write_route(sink, second_route(settings));
    write_blank(sink);
    write_record(sink, {"* * F"});
    write_blank(sink);

    write_separator_line(sink);
    write_link0(sink, settings);
    if (settings.solvent_model == 1 || settings.solvent_model == 2) write_route(sink, solvation_route(settings));
    write_record(sink, {"  "});
}

}  // namespace adductprep
