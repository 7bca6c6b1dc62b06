#include "workflow/reaction_energies.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <tuple>

#include "qm/programs.hpp"

namespace adductprep {

namespace {

std::string ordinal_job(std::size_t index) { return "job " + std::to_string(index + 1); }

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
std::optional<double> relaxation_value(const ManifestRow* row, std::string ManifestRow::*field) {
    if (row == nullptr || row->status != "written") return std::nullopt;
    if (row->relax_status != "converged" && row->relax_status != "moved") return std::nullopt;
    const std::string& text = row->*field;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A manifest written before xtb's numbers were checked may say "nan".
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

SpeciesEnergy without_energy(std::string_view status, std::string message) {
    SpeciesEnergy s;
    s.status = status;
    s.message = std::move(message);
    return s;
}

SpeciesEnergy species_energy(const OutputLog& log, std::string_view file, const Program& program) {
    const std::string name(file);
    const JobPlan& plan = program.plan;
    if (log.problem)
        return without_energy(status_unreadable,
                              name + " line " + std::to_string(log.problem->line) + ": " + log.problem->reason);
    for (std::size_t i = 0; i < log.jobs.size(); ++i)
        if (log.jobs[i].end == JobEnd::failed)
            return without_energy(status_failed, name + ": " + ordinal_job(i) + " ended with an error termination");
    if (log.jobs.size() < plan.job_count || !all_jobs_finished(log, plan.job_count)) {
        const std::size_t done = log.jobs.empty() || log.jobs.back().end == JobEnd::normal ? log.jobs.size()
                                                                                           : log.jobs.size() - 1;
        return without_energy(status_not_finished, name + ": " + std::to_string(done) + " of " +
                                                       std::to_string(plan.job_count) + " jobs ended normally");
    }
    for (const std::size_t i : {plan.gas_energy, plan.solvent_energy})
        if (!log.jobs[i].scf_energy)
            return without_energy(status_unreadable, name + ": " + ordinal_job(i) + " has no '" +
                                                          std::string(program.energy_line) + "' line");
    const JobOutput& gas = log.jobs[plan.gas_energy];
    const JobOutput& solvent = log.jobs[plan.solvent_energy];
    SpeciesEnergy s = without_energy(status_ok_text, "");
    s.gas = *gas.scf_energy;
    s.thf = *solvent.scf_energy;
    s.output = name;
    s.atoms = gas.atomic_numbers.size();
    s.atomic_numbers = gas.atomic_numbers;
    s.method_gas = gas.method;
    s.method_thf = solvent.method;
    // The first of the plan's jobs that ran frequencies gives the gas
    // column's corrections; the solvent job's own, else those, the THF one's.
    const JobOutput* gas_source = nullptr;
    for (const std::size_t i : plan.gas_thermochemistry) {
        if (i < log.jobs.size() && log.jobs[i].has_thermochemistry()) {
            gas_source = &log.jobs[i];
            s.thermal_job_gas = static_cast<int>(i + 1);
            break;
        }
    }
    const std::optional<std::size_t> own = plan.solvent_thermochemistry;
    const bool solvent_has_own = own && *own < log.jobs.size() && log.jobs[*own].has_thermochemistry();
    const JobOutput* thf_source = solvent_has_own ? &log.jobs[*own] : gas_source;
    if (gas_source) {
        s.enthalpy_gas = s.gas + *gas_source->thermo.thermal_enthalpy;
        s.gibbs_gas = s.gas + *gas_source->thermo.thermal_gibbs;
        s.temperature = gas_source->thermo.temperature;
        s.pressure = gas_source->thermo.pressure;
    }
    if (thf_source) {
        s.enthalpy_thf = s.thf + *thf_source->thermo.thermal_enthalpy;
        s.gibbs_thf = s.thf + *thf_source->thermo.thermal_gibbs;
        s.thermal_job_thf = solvent_has_own ? static_cast<int>(*own + 1) : s.thermal_job_gas;
        if (!s.temperature) {
            s.temperature = thf_source->thermo.temperature;
            s.pressure = thf_source->thermo.pressure;
        }
    }
    return s;
}

namespace {

// "C O B H H H", cut after 24 atoms.
std::string element_list(const std::vector<std::string>& symbols) {
    std::string out;
    for (std::size_t i = 0; i < symbols.size() && i < 24; ++i) out += (i ? " " : "") + symbols[i];
    if (symbols.size() > 24) out += " ...";
    return out;
}

// "0.064567 -0.027896 0.013639": six decimals, as the output prints them.
std::string xyz_text(Vec3 p) {
    std::string out;
    for (const double v : {p.x, p.y, p.z}) {
        char buffer[40];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6).ptr;
        out += (out.empty() ? "" : " ") + std::string(buffer, end);
    }
    return out;
}

std::string charge_text(std::optional<int> charge, std::optional<int> multiplicity) {
    return (charge ? std::to_string(*charge) : "?") + " " + (multiplicity ? std::to_string(*multiplicity) : "?");
}

}  // namespace

std::optional<std::string> output_mismatch(const OutputLog& log, const JobFileFacts& job, const ManifestRow& row,
                                           std::string_view output_name) {
    const std::string name(output_name);
    std::vector<std::string> wanted;
    std::vector<int> wanted_numbers;
    for (const std::string& symbol : job.symbols) {
        wanted_numbers.push_back(atomic_number_of_symbol(symbol));
        wanted.emplace_back(wanted_numbers.back() ? symbol_of_atomic_number(wanted_numbers.back())
                                                  : std::string_view(symbol));
    }
    if (wanted.empty()) return name + ": the job file " + row.file + " has no atoms to check the output against";
    for (std::size_t j = 0; j < log.jobs.size(); ++j) {
        const JobOutput& out = log.jobs[j];
        // Every job of a file holds the same molecule; a later job is named only when it alone differs.
        const std::string output_words = j == 0 ? "output" : "output " + ordinal_job(j);
        if (out.atoms_line == 0)
            return name + ": " + ordinal_job(j) + " prints no orientation block: its atoms can not be checked";
        if (out.atomic_numbers != wanted_numbers) {
            std::vector<std::string> found;
            for (const int z : out.atomic_numbers) found.emplace_back(symbol_of_atomic_number(z));
            if (found.size() != wanted.size())
                return name + ": " + output_words + " has " + std::to_string(found.size()) + " atoms (" +
                       element_list(found) + "), the job " + std::to_string(wanted.size()) + " (" +
                       element_list(wanted) + ")";
            for (std::size_t a = 0; a < found.size(); ++a)
                if (out.atomic_numbers[a] != wanted_numbers[a])
                    return name + ": atom " + std::to_string(a + 1) + " is " + found[a] + " in the " + output_words +
                           ", " + wanted[a] + " in the job (" + element_list(found) + " against " +
                           element_list(wanted) + ")";
        }
        if (!out.charge)
            return name + ": " + ordinal_job(j) + " prints no charge and multiplicity";
        if (out.charge != job.charge || out.multiplicity != job.multiplicity)
            return name + ": " + output_words + " has charge and multiplicity " +
                   charge_text(out.charge, out.multiplicity) + ", the job file " +
                   charge_text(job.charge, job.multiplicity);
        if (!row.charge.empty() && charge_text(out.charge, out.multiplicity) != row.charge + " " + row.multiplicity)
            return name + ": " + output_words + " has charge and multiplicity " +
                   charge_text(out.charge, out.multiplicity) + ", the manifest row " + row.charge + " " +
                   row.multiplicity;
        const std::string wanted_method = j < job.methods.size() ? job.methods[j] : "";
        if (!wanted_method.empty() && out.method != wanted_method)
            return name + ": " + ordinal_job(j) + " ran " + (out.method.empty() ? "no method" : out.method) +
                   ", the job file asks for " + wanted_method;
        // The first job starts from the job file's own coordinates (the later
        // ones from its result): an output of a sibling job (the same atoms,
        // the acid on another site) starts elsewhere. The output prints six
        // decimals, the job file seven.
        if (j == 0 && out.input_positions.size() == wanted.size() && job.positions.size() == wanted.size()) {
            constexpr double printed_precision = 1e-5;
            for (std::size_t a = 0; a < wanted.size(); ++a) {
                const Vec3 o = out.input_positions[a];
                const Vec3 w = job.positions[a];
                if (std::fabs(o.x - w.x) <= printed_precision && std::fabs(o.y - w.y) <= printed_precision &&
                    std::fabs(o.z - w.z) <= printed_precision)
                    continue;
                return name + ": " + ordinal_job(0) + " did not start from the job file's geometry: atom " +
                       std::to_string(a + 1) + " (" + wanted[a] + ") is at " + xyz_text(o) + " in the output, " +
                       xyz_text(w) + " in " + row.file;
            }
        }
    }
    return std::nullopt;
}

double proton_enthalpy(double kelvin) { return translational_enthalpy(kelvin); }

// A proton's nuclear spin is left out, as for every other species.
double proton_gibbs(double kelvin, double atm) { return translational_gibbs(proton_mass_kg, kelvin, atm, 1); }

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

namespace {

// Species of a reaction, each with the sign it enters the reaction energy.
struct Term {
    const SpeciesEnergy* energy = nullptr;  // nullptr: a free proton
    double sign = 1;
    std::string what;  // "the adduct X.com", for messages
};

// The reaction's value from one quantity of each species; nothing when a
// species lacks it. `proton` is that quantity for a free proton.
std::optional<double> combined(const std::vector<Term>& terms,
                               std::optional<double> SpeciesEnergy::*quantity, std::optional<double> proton) {
    double sum = 0;
    for (const Term& t : terms) {
        const std::optional<double> value = t.energy ? t.energy->*quantity : proton;
        if (!value) return std::nullopt;
        sum += t.sign * *value;
    }
    return sum;
}

double electronic(const std::vector<Term>& terms, double SpeciesEnergy::*quantity) {
    double sum = 0;
    for (const Term& t : terms)
        if (t.energy) sum += t.sign * t.energy->*quantity;
    return sum;
}

// The first pair of species of a column whose methods differ.
std::optional<std::string> mixed_methods(const std::vector<Term>& terms, std::string SpeciesEnergy::*method,
                                         std::string_view column) {
    const Term* first = nullptr;
    for (const Term& t : terms) {
        if (!t.energy) continue;
        if (!first) {
            first = &t;
        } else if (t.energy->*method != first->energy->*method) {
            return "the " + std::string(column) + " column mixes methods: " + first->what + " used " +
                   (first->energy->*method).c_str() + ", " + t.what + " " + (t.energy->*method).c_str();
        }
    }
    return std::nullopt;
}

// "C3 H6 O": a species' elements, carbon and hydrogen first, then by symbol.
std::string formula_text(const std::vector<int>& atomic_numbers) {
    std::map<std::string, int> counts;
    int carbon = 0, hydrogen = 0;
    for (const int z : atomic_numbers) {
        if (z == 6) ++carbon;
        else if (z == 1) ++hydrogen;
        else ++counts[std::string(symbol_of_atomic_number(z))];
    }
    std::string out;
    const auto add = [&out](std::string_view symbol, int count) {
        if (count == 0) return;
        out += (out.empty() ? "" : " ") + std::string(symbol) + (count > 1 ? std::to_string(count) : "");
    };
    add("C", carbon);
    add("H", hydrogen);
    for (const auto& [symbol, count] : counts) add(symbol, count);
    return out.empty() ? "no atoms" : out;
}

// The atoms of the species of a reaction, element by element, the free
// proton one hydrogen: an output of another molecule under the same name
// (a molecule file rescanned with other atoms) does not balance.
std::optional<std::string> unbalanced_atoms(const std::vector<Term>& terms) {
    std::map<int, long> net;
    for (const Term& t : terms) {
        if (t.energy && t.energy->atomic_numbers.empty()) return std::nullopt;  // nothing to count
        const long sign = t.sign > 0 ? 1 : -1;
        if (!t.energy) net[1] += sign;
        else
            for (const int z : t.energy->atomic_numbers) net[z] += sign;
    }
    for (const auto& [z, count] : net) {
        if (count == 0) continue;
        std::string said;
        for (const Term& t : terms)
            if (t.energy) said += (said.empty() ? "" : ", ") + t.what + " has " + formula_text(t.energy->atomic_numbers);
        return "the atoms do not balance: " + said;
    }
    return std::nullopt;
}

void fill_energies(Reaction& r, const std::vector<Term>& terms, double sign) {
    std::vector<Term> signed_terms = terms;
    for (Term& t : signed_terms) t.sign *= sign;
    r.energy_gas = electronic(signed_terms, &SpeciesEnergy::gas);
    r.energy_thf = electronic(signed_terms, &SpeciesEnergy::thf);
    // Every species' thermochemistry must be for one temperature and pressure.
    const Term* first = nullptr;
    for (const Term& t : terms) {
        if (!t.energy || !t.energy->temperature) continue;
        if (!first) {
            first = &t;
        } else if (*t.energy->temperature != *first->energy->temperature ||
                   t.energy->pressure != first->energy->pressure) {
            r.message = "no enthalpy or free energy: " + first->what + " and " + t.what +
                        " have thermochemistry at different temperatures or pressures";
            return;
        }
    }
    std::optional<double> proton_h, proton_g;
    if (first && first->energy->pressure) {
        proton_h = proton_enthalpy(*first->energy->temperature);
        proton_g = proton_gibbs(*first->energy->temperature, *first->energy->pressure);
    }
    r.enthalpy_gas = combined(signed_terms, &SpeciesEnergy::enthalpy_gas, proton_h);
    r.enthalpy_thf = combined(signed_terms, &SpeciesEnergy::enthalpy_thf, proton_h);
    r.gibbs_gas = combined(signed_terms, &SpeciesEnergy::gibbs_gas, proton_g);
    r.gibbs_thf = combined(signed_terms, &SpeciesEnergy::gibbs_thf, proton_g);
}

int site_number(const std::string& site) {
    int value = 0;
    std::from_chars(site.data(), site.data() + site.size(), value);
    return value;
}

int kind_rank(const std::string& kind) { return kind == "adduct" ? 0 : kind == "anion" ? 1 : 2; }

int group_rank(const std::string& group) {
    const char* known[] = {"H", "Li", "BH3", "BF3"};
    for (int i = 0; i < 4; ++i)
        if (group == known[i]) return i;
    return 4;
}

// The numbers a set of reactions can be ranked by, best first.
constexpr std::optional<double> Reaction::*ranking_numbers[] = {&Reaction::energy_gas, &Reaction::enthalpy_xtb,
                                                               &Reaction::energy_xtb};
constexpr std::string_view ranking_names[] = {"electronic gas", "xtb enthalpy", "xtb energy"};

// Larger is more favourable, as printed (hundredths of a kJ/mol), by the
// number `by` (an index of ranking_numbers); a row that shares another's
// minimum has none.
std::optional<long long> favour(const Reaction& r, std::size_t by) {
    const std::optional<double>& value = r.*ranking_numbers[by];
    if (!value || !r.same_as.empty()) return std::nullopt;
    const long long hundredths = std::llround(kj_per_mol(*value) * 100);
    return r.kind == "adduct" ? hundredths : -hundredths;
}

}  // namespace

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
        Reaction r;
        r.molecule = row.molecule;
        r.title = row.title;
        r.kind = row.kind;
        r.site = row.site;
        r.site_element = row.site_element;
        r.group = row.group;
        r.file = row.file;
        const SpeciesEnergy& own = energies[i];
        const Reference base = bases.count(row.molecule) ? bases[row.molecule] : Reference{};
        if (base.row) r.base_file = base.row->file;
        // H+ has no electrons: its energy is 0 whether or not the manifest lists it.
        const bool needs_acid = row.kind != "anion" && row.group != "H";
        const Reference acid = needs_acid && acids.count(row.group) ? acids[row.group] : Reference{};
        if (acid.row) r.acid_file = acid.row->file;
        r.relax_status = row.relax_status;
        r.coordination = row.coordination;
        r.same_as = row.same_as;
        // H+ has no electrons: electronic energy 0, translation only.
        const double proton[] = {0.0, proton_enthalpy(xtb_kelvin), proton_gibbs(xtb_kelvin, xtb_atm)};
        std::optional<double>* xtb_values[] = {&r.energy_xtb, &r.enthalpy_xtb, &r.gibbs_xtb};
        std::string ManifestRow::*fields[] = {&ManifestRow::relax_energy_hartree, &ManifestRow::relax_enthalpy_hartree,
                                              &ManifestRow::relax_gibbs_hartree};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto own_xtb = relaxation_value(&row, fields[k]);
            const auto base_xtb = relaxation_value(base.row, fields[k]);
            const auto acid_xtb = needs_acid ? relaxation_value(acid.row, fields[k]) : std::optional<double>(0.0);
            if (!own_xtb || !base_xtb || !acid_xtb) continue;
            // The proton released by an anion or a replacement, taken up by an H+ adduct.
            const double released = row.kind == "adduct" ? (needs_acid ? 0.0 : proton[k]) : proton[k];
            *xtb_values[k] = row.kind == "adduct" ? (*base_xtb + *acid_xtb + released) - *own_xtb
                                                  : (*own_xtb + released) - (*base_xtb + *acid_xtb);
        }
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
            // Written as products minus reactants for anions and
            // replacements, reactants minus product for adducts.
            std::vector<Term> terms = {{&own, 1, "the " + row.kind + " " + row.file},
                                       {base.energy, -1, "the base " + base.row->file}};
            if (needs_acid) terms.push_back({acid.energy, -1, "the acid " + acid.row->file});
            // A proton is released by an anion or a replacement, taken up by an H+ adduct.
            if (row.kind != "adduct" || !needs_acid) terms.push_back({nullptr, row.kind == "adduct" ? -1.0 : 1.0, "H+"});
            if (const auto unbalanced = unbalanced_atoms(terms)) {
                r.status = status_mismatch;
                r.message = *unbalanced;
            } else if (const auto mixed = mixed_methods(terms, &SpeciesEnergy::method_gas, "gas")) {
                r.status = status_mismatch;
                r.message = *mixed;
            } else if (const auto mixed_thf = mixed_methods(terms, &SpeciesEnergy::method_thf, "THF")) {
                r.status = status_mismatch;
                r.message = *mixed_thf;
            } else {
                r.status = status_ok_text;
                r.method_gas = own.method_gas;
                r.method_thf = own.method_thf;
                fill_energies(r, terms, row.kind == "adduct" ? -1.0 : 1.0);
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

void rank_reactions(std::vector<Reaction>& table) {
    const auto set_key = [](const Reaction& r) { return std::tie(r.molecule, r.kind, r.group); };
    // Each set's number: the first of ranking_numbers that one of its rows has.
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> ranked_by;
    for (std::size_t by = std::size(ranking_numbers); by-- > 0;) {
        for (const Reaction& r : table)
            if (favour(r, by)) ranked_by[{r.molecule, r.kind, r.group}] = by;
    }
    const auto number_of = [&](const Reaction& r) -> std::optional<std::size_t> {
        const auto found = ranked_by.find({r.molecule, r.kind, r.group});
        if (found == ranked_by.end()) return std::nullopt;
        return found->second;
    };
    const auto favour_of = [&](const Reaction& r) -> std::optional<long long> {
        const auto by = number_of(r);
        return by ? favour(r, *by) : std::nullopt;
    };
    std::stable_sort(table.begin(), table.end(), [&](const Reaction& a, const Reaction& b) {
        if (a.molecule != b.molecule) return a.molecule < b.molecule;
        if (kind_rank(a.kind) != kind_rank(b.kind)) return kind_rank(a.kind) < kind_rank(b.kind);
        if (group_rank(a.group) != group_rank(b.group)) return group_rank(a.group) < group_rank(b.group);
        if (a.group != b.group) return a.group < b.group;
        const auto fa = favour_of(a), fb = favour_of(b);
        if (fa.has_value() != fb.has_value()) return fa.has_value();
        if (fa && *fa != *fb) return *fa > *fb;
        return site_number(a.site) < site_number(b.site);
    });
    for (std::size_t i = 0; i < table.size(); ++i) {
        Reaction& r = table[i];
        const auto by = number_of(r);
        r.best_by = by ? std::string(ranking_names[*by]) : std::string();
        r.best = favour_of(r) && (i == 0 || set_key(table[i - 1]) != set_key(r));
    }
}

}  // namespace adductprep
