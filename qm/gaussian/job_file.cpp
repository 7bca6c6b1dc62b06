#include "qm/gaussian/job_file.hpp"

#include <algorithm>
#include <string>

#include "formats/records.hpp"

namespace adductprep {

namespace {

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
    write_record(sink, {"# " + settings.method1 + " "});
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
    write_record(sink, {second_route(settings)});
    write_blank(sink);
    write_record(sink, {"* * F"});
    write_blank(sink);

    write_separator_line(sink);
    write_link0(sink, settings);
    if (settings.solvent_model == 1 || settings.solvent_model == 2) write_record(sink, {solvation_route(settings)});
    write_record(sink, {"  "});
}

}  // namespace adductprep
