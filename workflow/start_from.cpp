#include "workflow/start_from.hpp"

#include <utility>

#include "formats/shown.hpp"
#include "qm/output.hpp"
#include "qm/programs.hpp"
#include "workflow/checked_output.hpp"
#include "io/whole_file.hpp"
#include "workflow/manifest_merge.hpp"
#include "workflow/relaxation.hpp"
#include "workflow/scan_folder.hpp"

namespace adductprep {

namespace {

// "water with H on site 1", "the free molecule water", "the isolated acid Li".
std::string species_text(const ManifestRow& row) {
    const std::string molecule = on_one_line(row.molecule);
    if (row.kind == "base") return "the free molecule " + molecule;
    if (row.kind == "acid") return "the isolated acid " + row.group;
    if (row.kind == "anion") return "the anion of " + molecule + " at site " + row.site;
    if (row.kind == "replacement") return molecule + " with " + row.group + " in place of site " + row.site + "'s hydrogen";
    return molecule + " with " + row.group + " on site " + row.site;
}

std::string trimmed_symbol(std::string_view symbol) {
    while (!symbol.empty() && symbol.back() == ' ') symbol.remove_suffix(1);
    while (!symbol.empty() && symbol.front() == ' ') symbol.remove_prefix(1);
    return std::string(symbol);
}

// The atomic numbers of the job file's atoms, in its order: the molecule's
// atoms less the removed hydrogen, then the added ones.
std::vector<int> job_atomic_numbers(const Outcome& geometry) {
    std::vector<int> numbers;
    for (std::int32_t atom = 1; atom <= atom_count(geometry.molecule); ++atom)
        if (atom != geometry.removed_hydrogen)
            numbers.push_back(atomic_number_of_symbol(trimmed_symbol(text(symbol(geometry.molecule, atom)))));
    for (const AddedAtom& added : geometry.added) numbers.push_back(atomic_number_of_symbol(added.symbol));
    return numbers;
}

// "O H H Li", cut after 24 atoms.
std::string elements_text(const std::vector<int>& numbers) {
    std::string out;
    for (std::size_t i = 0; i < numbers.size() && i < 24; ++i) {
        if (i > 0) out += ' ';
        out += symbol_of_atomic_number(numbers[i]);
    }
    if (numbers.size() > 24) out += " ...";
    return out;
}

// Why the output's atoms are not the request's, or nothing when they are.
std::optional<std::string> atoms_problem(const std::vector<int>& found, const std::vector<int>& wanted) {
    if (found.size() != wanted.size())
        return "its output has " + std::to_string(found.size()) + " atoms (" + elements_text(found) +
               "), this request " + std::to_string(wanted.size()) + " (" + elements_text(wanted) +
               "): not the same molecule file";
    for (std::size_t a = 0; a < found.size(); ++a)
        if (found[a] != wanted[a])
            return "atom " + std::to_string(a + 1) + " is " + std::string(symbol_of_atomic_number(found[a])) +
                   " in its output, " + std::string(symbol_of_atomic_number(wanted[a])) + " in this request (" +
                   elements_text(found) + " against " + elements_text(wanted) + "): not the same molecule file";
    return std::nullopt;
}

}  // namespace

std::variant<StartFolder, std::string> open_start_folder(const std::string& folder) {
    auto read = read_scan_folder(folder);
    if (auto* problem = std::get_if<std::string>(&read)) return "--start-from " + folder + ": " + *problem;
    StartFolder starts;
    starts.folder = folder;
    starts.rows = std::move(std::get<ScanFolderRows>(read).rows);
    if (const auto problem = programs_problem(starts.rows, true))
        return "--start-from " + folder + ": " + std::get<ScanFolderRows>(read).manifest_path + " " + *problem;
    for (std::size_t i = 0; i < starts.rows.size(); ++i) starts.rows_by_request.emplace(request_key(starts.rows[i]), i);
    return starts;
}

StartedGeometry started_geometry(StartFolder& starts, const ManifestRow& request, const Outcome& built,
                                 PositionCheck fits) {
    StartedGeometry started;
    const std::string head = "no start geometry in " + starts.folder + " for " + species_text(request) + ": ";
    const auto found = starts.rows_by_request.find(request_key(request));
    if (found == starts.rows_by_request.end()) {
        started.message = head + joined_path(starts.folder, "manifest.csv") + " has no row for it";
        return started;
    }
    const ManifestRow& row = starts.rows[found->second];
    if (row.status != "written") {
        started.message = head + "it has no job there (row " + std::to_string(found->second + 1) + " of " +
                          joined_path(starts.folder, "manifest.csv") + ": " + on_one_line(row.message) + ")";
        return started;
    }
    const Program& program = *program_of_row(row);
    const CheckedOutput output = read_checked_output(starts.folder, row, program, starts.buffer);
    if (output.energy.status != status_ok_text) {
        started.message = head + output.energy.status + " (" + output.energy.message + ")";
        return started;
    }
    const std::size_t job = program.plan.final_geometry;
    const std::string output_path = joined_path(starts.folder, output.energy.output);
    const std::string job_words = "job " + std::to_string(job + 1);
    const JobOutput* final_job = job < output.log.jobs.size() ? &output.log.jobs[job] : nullptr;
    if (final_job == nullptr || final_job->positions.empty() ||
        final_job->positions.size() != final_job->atomic_numbers.size()) {
        started.message = head + output_path + ": " + job_words + " prints no final geometry";
        return started;
    }
    if (const auto problem = atoms_problem(final_job->atomic_numbers, job_atomic_numbers(built))) {
        started.message = head + output_path + ": " + *problem;
        return started;
    }
    // The atoms and elements agree, but another charge or spin (a molecule
    // file whose charge= changed) is another species.
    if (final_job->charge != built.charge || final_job->multiplicity.value_or(1) != built.multiplicity) {
        started.message = head + output_path + " has charge " + std::to_string(final_job->charge.value_or(0)) +
                          " and multiplicity " + std::to_string(final_job->multiplicity.value_or(1)) +
                          ", this request " + std::to_string(built.charge) + " and " +
                          std::to_string(built.multiplicity);
        return started;
    }
    Outcome geometry = with_positions(built, final_job->positions);
    if (!positions_fit(geometry, fits)) {
        started.message = head + output_path + ": " + std::string(coordinates_too_large);
        return started;
    }
    const Judgement judgement = judge_relaxed(built, geometry);
    started.coordination = judgement.coordination;
    if (judgement.moved) started.moved = judgement.message;
    started.message = "started from " + output_path + " (" + std::string(program.name) + ", the final geometry of " +
                      job_words + ")";
    started.geometry = std::move(geometry);
    return started;
}

}  // namespace adductprep
