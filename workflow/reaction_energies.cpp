#include "workflow/reaction_energies.hpp"

#include <charconv>
#include <map>

namespace adductprep {

namespace {

constexpr std::size_t expected_jobs = 3;

std::string ordinal_job(std::size_t index) { return "job " + std::to_string(index + 1); }

SpeciesEnergy without_energy(std::string_view status, std::string message) {
    return SpeciesEnergy{std::string(status), std::move(message), 0, 0};
}

bool is_reaction_kind(std::string_view kind) {
    return kind == "adduct" || kind == "anion" || kind == "replacement";
}

// A base or acid row's energies, or why there are none.
struct Reference {
    const ManifestRow* row = nullptr;
    const SpeciesEnergy* energy = nullptr;
};

std::optional<std::string> reference_problem(const Reference& reference, std::string_view what) {
    if (!reference.row) return "no row for " + std::string(what) + " in the manifest";
    if (reference.row->status != "written")
        return std::string(what) + " was refused: " + reference.row->message;
    if (reference.energy->status != status_ok_text)
        return std::string(what) + " " + reference.row->file + ": " + reference.energy->status + " (" +
               reference.energy->message + ")";
    return std::nullopt;
}

// The xtb energy of a relaxed species: an optimiser's minimum, whether or not
// the acid stayed where it was put (the manifest says which).
std::optional<double> relaxation_energy(const ManifestRow* row) {
    if (row == nullptr || row->status != "written") return std::nullopt;
    if (row->relax_status != "converged" && row->relax_status != "moved") return std::nullopt;
    const std::string& text = row->relax_energy_hartree;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

SpeciesEnergy species_energy(const OutputLog& log, std::string_view file) {
    const std::string name(file);
    if (log.problem)
        return without_energy(status_unreadable,
                              name + " line " + std::to_string(log.problem->line) + ": " + log.problem->reason);
    for (std::size_t i = 0; i < log.jobs.size(); ++i)
        if (log.jobs[i].end == JobEnd::failed)
            return without_energy(status_failed, name + ": " + ordinal_job(i) + " ended with an error termination");
    if (log.jobs.size() < expected_jobs || !all_jobs_finished(log, expected_jobs)) {
        const std::size_t done = log.jobs.empty() || log.jobs.back().end == JobEnd::normal ? log.jobs.size()
                                                                                           : log.jobs.size() - 1;
        return without_energy(status_not_finished, name + ": " + std::to_string(done) + " of " +
                                                       std::to_string(expected_jobs) + " jobs ended normally");
    }
    for (std::size_t i = 1; i < expected_jobs; ++i)
        if (!log.jobs[i].scf_energy)
            return without_energy(status_unreadable, name + ": " + ordinal_job(i) + " has no 'SCF Done' line");
    return SpeciesEnergy{std::string(status_ok_text), "", *log.jobs[1].scf_energy, *log.jobs[2].scf_energy};
}

std::optional<std::string> manifest_problem(const std::vector<ManifestRow>& rows) {
    std::map<std::string, std::size_t> bases, acids;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ManifestRow& row = rows[i];
        const std::string where = "row " + std::to_string(i + 1) + " (" + (row.file.empty() ? row.kind : row.file) + "): ";
        if (!is_reaction_kind(row.kind) && row.kind != "base" && row.kind != "acid")
            return where + "kind '" + row.kind + "' is not adduct, anion, replacement, base or acid";
        if (row.status != "written" && row.status != "refused")
            return where + "status '" + row.status + "' is not written or refused";
        if (row.status == "written" && row.file.empty()) return where + "a written job without a file name";
        if (row.kind != "acid" && row.molecule.empty()) return where + "no molecule";
        if ((row.kind == "adduct" || row.kind == "replacement" || row.kind == "acid") && row.group.empty())
            return where + "no group";
        if (row.kind == "base" && !bases.emplace(row.molecule, i).second)
            return where + "a second base row for molecule '" + row.molecule + "'";
        if (row.kind == "acid" && !acids.emplace(row.group, i).second)
            return where + "a second acid row for group '" + row.group + "'";
    }
    return std::nullopt;
}

std::vector<Reaction> reactions(const std::vector<ManifestRow>& rows, const std::vector<SpeciesEnergy>& energies) {
    std::map<std::string, Reference> bases, acids;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == "base") bases[rows[i].molecule] = Reference{&rows[i], &energies[i]};
        if (rows[i].kind == "acid") acids[rows[i].group] = Reference{&rows[i], &energies[i]};
    }
    std::vector<Reaction> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ManifestRow& row = rows[i];
        if (!is_reaction_kind(row.kind) || row.status != "written") continue;
        Reaction r{row.molecule, row.title, row.kind, row.site, row.site_element, row.group,
                   {}, {}, {}, {}, {}, {}, {}, {}, "", "", {}};
        const SpeciesEnergy& own = energies[i];
        if (own.status == status_ok_text) {
            r.gas = own.gas;
            r.thf = own.thf;
        }
        const Reference base = bases.count(row.molecule) ? bases[row.molecule] : Reference{};
        if (!reference_problem(base, "the base")) {
            r.base_gas = base.energy->gas;
            r.base_thf = base.energy->thf;
        }
        // H+ has no electrons: its energy is 0 whether or not the manifest lists it.
        const bool needs_acid = row.kind != "anion" && row.group != "H";
        Reference acid;
        if (needs_acid) {
            acid = acids.count(row.group) ? acids[row.group] : Reference{};
            if (!reference_problem(acid, "the acid")) {
                r.acid_gas = acid.energy->gas;
                r.acid_thf = acid.energy->thf;
            }
        } else {
            r.acid_gas = 0.0;
            r.acid_thf = 0.0;
        }
        const auto own_xtb = relaxation_energy(&row);
        const auto base_xtb = relaxation_energy(base.row);
        const auto acid_xtb = needs_acid ? relaxation_energy(acid.row) : std::optional<double>(0.0);
        if (own_xtb && base_xtb && acid_xtb)
            r.energy_xtb = row.kind == "adduct" ? (*base_xtb + *acid_xtb) - *own_xtb : *own_xtb - (*base_xtb + *acid_xtb);
        if (own.status != status_ok_text) {
            r.status = own.status;
            r.message = own.message;
        } else if (const auto problem = reference_problem(base, "the base " + row.molecule)) {
            r.status = status_reference_missing;
            r.message = *problem;
        } else if (const auto acid_problem = needs_acid ? reference_problem(acid, "the acid " + row.group)
                                                        : std::nullopt) {
            r.status = status_reference_missing;
            r.message = *acid_problem;
        } else {
            r.status = status_ok_text;
            if (row.kind == "adduct") {
                r.energy_gas = (*r.base_gas + *r.acid_gas) - *r.gas;
                r.energy_thf = (*r.base_thf + *r.acid_thf) - *r.thf;
            } else {
                r.energy_gas = *r.gas - (*r.base_gas + *r.acid_gas);
                r.energy_thf = *r.thf - (*r.base_thf + *r.acid_thf);
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace adductprep
