/*
 * Writes a Gaussian input file of three linked jobs. write_job_file first works out the atoms to
 * add and checks that every coordinate to be written is finite, and only then opens the file. The
 * first job holds the geometry: the molecule's atoms with the removed hydrogen left out, then the
 * added group, and the charge line from charge_line. After separators come two jobs that read
 * geometry and guess from the checkpoint. added_atoms, is_left_out and charge_line share the
 * run_mode rules: mode 1 adds no group, and mode 0 removes no hydrogen.
 */
#include "gaussian/job_file.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "text/records.hpp"

namespace adductprep {

namespace {

constexpr std::string_view second_route =
    "# guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=1) "
    "Integral(Grid=UltraFineGrid)";
constexpr std::string_view pcm_route = "# guess=read geom=allcheck method2 scrf=(pcm,solvent=thf)";
constexpr std::string_view smd_route = "# guess=read geom=allcheck method2 scrf=(smd,solvent=thf,dovacuum)";

struct AddedAtom {
    std::string_view symbol;
    int width;
    Vec3 at;
};

// The lines of the added group, in order: the bonding atom at the site plus
// VECTOR3, then a boron group's three substituents.
std::vector<AddedAtom> added_atoms(const Molecule& molecule, const RunDeck& deck, Group group,
                                   const RunState& state) {
    // Run mode 1 or an unknown group adds nothing. Otherwise the bonding atom sits at the site
    // atom plus VECTOR3.
    if (deck.run_mode == 1 || group == Group::unknown) return {};
    const Vec3 P = position(molecule, deck.site_atom) + state.VECTOR3;
    switch (group) {
        case Group::H: return {{"H", 1, P}};
        case Group::Li: return {{"Li", 2, P}};
        default: break;
    }
    // BH3 gets hydrogens and any other boron group fluorines. All three are placed at POSITIONB
    // plus FINALH1..3, not relative to P.
    const std::string_view substituent = group == Group::BH3 ? "H" : "F";
    return {{"B", 1, P},
            {substituent, 1, state.POSITIONB + state.FINALH1},
            {substituent, 1, state.POSITIONB + state.FINALH2},
            {substituent, 1, state.POSITIONB + state.FINALH3}};
}

bool is_left_out(const RunDeck& deck, const RunState& state, std::int32_t atom) {
    // Atoms count from 1, so a removed_hydrogen of 0 leaves no atom out.
    return deck.run_mode != 0 && atom == state.removed_hydrogen;
}

bool all_finite(const Molecule& molecule, const RunDeck& deck, const RunState& state,
                const std::vector<AddedAtom>& added) {
    for (std::int32_t atom = 1; atom <= molecule.atom_count; ++atom) {
        // A left-out atom is skipped, so its coordinates may be anything.
        if (!is_left_out(deck, state, atom) && !is_finite(position(molecule, atom))) return false;
    }
    for (const AddedAtom& a : added) {
        if (!is_finite(a.at)) return false;
    }
    return true;
}

void write_link0(Sink& sink, const RunDeck& deck) {
    write_record(sink, {"%mem=500MB"});
    write_record(sink, {"%nprocshared=", deck.nproc_shared});
    write_record(sink, {"%chk=", std::string_view(deck.CHKFILE)});
}

void write_blank(Sink& sink) { write_record(sink, {" "}); }

}  // namespace

std::string charge_line(const RunDeck& deck, Group group, const RunState& state) {
    // Only H and Li change the charge; BH3 and BF3 add none. For example, mode 2 adding H with
    // hydrogen 5 removed gives "0 1", mode 0 adding Li gives "1 1", and mode 1 with a removed
    // hydrogen gives "-1 1".
    const bool added = deck.run_mode != 1 && (group == Group::H || group == Group::Li);
    const bool removed = deck.run_mode != 0 && state.removed_hydrogen != 0;
    const int charge = (added ? 1 : 0) - (removed ? 1 : 0);
    return std::to_string(charge) + " 1";
}

void write_job_file(Io& io, const Molecule& molecule, const RunDeck& deck, const RunState& state) {
    const Group group = group_of(deck.ELEMENTTOADD);
    const std::vector<AddedAtom> added = added_atoms(molecule, deck, group, state);
    if (!all_finite(molecule, deck, state, added)) {
        fatal(io.out, {"degenerate geometry - can not place the group to add"});
    }

    OutputFile file = open_output_file(io, deck.FILENAME);
    Sink& sink = file.sink;
    constexpr std::size_t atom_line_bytes = 57;  // width-2 layout and the line end
    // The expected size is 57 bytes per atom, with a negative atom count taken as zero.
    expect_text(sink, static_cast<std::size_t>(std::max(molecule.atom_count, 0)) * atom_line_bytes);
    write_link0(sink, deck);
    // Order of the first job: link0 lines, route, blank, title, blank, charge line, atoms, blank.
    write_record(sink, {"# method1 "});
    write_blank(sink);
    write_record(sink, {"Vuver Title"});
    write_blank(sink);
    write_record(sink, {charge_line(deck, group, state)});
    for (std::int32_t atom = 1; atom <= molecule.atom_count; ++atom) {
        if (is_left_out(deck, state, atom)) continue;
        // The molecule's atoms use width 2; added atoms use their own width, 2 for Li and 1
        // otherwise.
        write_atom_line(sink, text(symbol(molecule, atom)), 2, position(molecule, atom));
    }
    for (const AddedAtom& a : added) write_atom_line(sink, a.symbol, a.width, a.at);
    write_blank(sink);

    write_separator_line(sink);
    write_link0(sink, deck);
    write_record(sink, {second_route});
    write_blank(sink);
    write_record(sink, {"* * F"});
    write_blank(sink);

    write_separator_line(sink);
    write_link0(sink, deck);
    // The third job's route depends on solvent_model: 1 gives PCM, 2 gives SMD.
    if (deck.solvent_model == 1) write_record(sink, {pcm_route});
    if (deck.solvent_model == 2) write_record(sink, {smd_route});
    write_record(sink, {"  "});
    close_output_file(io, file);
}

}  // namespace adductprep
