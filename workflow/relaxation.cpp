#include "workflow/relaxation.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>

#include "io/atomic_file.hpp"
#include "io/whole_file.hpp"
#include "chem/coordination.hpp"
#include "chem/neighbours.hpp"
#include "chem/relaxation_start.hpp"
#include "chem/thermochemistry.hpp"
#include "chem/periodic_table.hpp"
#include "io/child_process.hpp"
#include "io/signal_cleanup.hpp"
#include "formats/text.hpp"
#include "workflow/reaction_energies.hpp"

namespace adductprep {

namespace {

std::string shortest(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string fixed3(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    return std::string(buffer, end);
}

bool written(const Outcome& geometry, std::int32_t atom) { return atom != geometry.removed_hydrogen; }

// "O2": symbol and input number of a molecule atom.
std::string atom_name(const Outcome& geometry, std::int32_t atom) {
    return std::string(trimmed(text(symbol(geometry.molecule, atom)))) + std::to_string(atom);
}

// The bonds among the molecule's written atoms, as pairs (i < j) in order.
std::vector<std::pair<std::int32_t, std::int32_t>> molecule_bonds(const Outcome& geometry) {
    std::vector<std::pair<std::int32_t, std::int32_t>> bonds;
    std::vector<Message> ignored;
    for (std::int32_t i = 1; i <= atom_count(geometry.molecule); ++i) {
        if (!written(geometry, i)) continue;
        std::vector<std::int32_t> partners = bonded_heavy_atoms(geometry.molecule, i, ignored);
        const std::vector<std::int32_t> hydrogens = bonded_hydrogens(geometry.molecule, i, ignored);
        partners.insert(partners.end(), hydrogens.begin(), hydrogens.end());
        for (const std::int32_t j : partners)
            if (j > i && written(geometry, j)) bonds.emplace_back(i, j);
    }
    std::sort(bonds.begin(), bonds.end());
    bonds.erase(std::unique(bonds.begin(), bonds.end()), bonds.end());
    return bonds;
}

// Two 64-bit FNV-1a hashes with different starting values, as 32 hex digits.
std::string key_name(std::string_view key) {
    std::uint64_t a = 14695981039346656037ull;
    std::uint64_t b = 0x84222325cbf29ce4ull;
    for (const char c : key) {
        a = (a ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        b = (b ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        b ^= b >> 29;
    }
    char buffer[33];
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        buffer[i] = digits[(a >> (60 - 4 * i)) & 15];
        buffer[16 + i] = digits[(b >> (60 - 4 * i)) & 15];
    }
    return std::string(buffer, 32);
}

// A cache entry: the key it was made for, then xtb's end, energy and positions.
//   line 1: "adductprep relaxation <length of key>", then the key itself,
//   then "converged" or "not converged", the energy, and one "x y z" line per atom;
//   after a Hessian, "hessian <lowest frequency> <enthalpy> <free energy>"
//   ("-" for a value xtb did not print), then "displaced" and one "x y z"
//   line per atom when xtb pushed the geometry along an imaginary mode.
constexpr std::string_view cache_head = "adductprep relaxation ";

std::string optional_text(const std::optional<double>& value) { return value ? shortest(*value) : "-"; }

void append_positions(std::string& out, const std::vector<Vec3>& positions) {
    for (const Vec3& p : positions) out += shortest(p.x) + ' ' + shortest(p.y) + ' ' + shortest(p.z) + '\n';
}

std::string cache_text(std::string_view key, const XtbResult& result) {
    std::string out(cache_head);
    out += std::to_string(key.size()) + '\n';
    out += key;
    out += result.end == XtbEnd::converged ? "converged\n" : "not converged\n";
    out += shortest(result.energy) + '\n';
    append_positions(out, result.positions);
    if (result.lowest_frequency) {
        out += "hessian " + optional_text(result.lowest_frequency) + ' ' + optional_text(result.enthalpy) + ' ' +
               optional_text(result.free_energy) + '\n';
        if (!result.displaced.empty()) {
            out += "displaced\n";
            append_positions(out, result.displaced);
        }
    }
    return out;
}

// The line at the front of `text`, taken off it.
std::string_view take_line(std::string_view& text) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// One "x y z" line per atom from the front of `text`; nothing when one does not read.
std::optional<std::vector<Vec3>> take_positions(std::string_view& text, std::size_t atom_count) {
    std::vector<Vec3> positions;
    for (std::size_t i = 0; i < atom_count; ++i) {
        std::string_view line = take_line(text);
        const auto x = strict_number(next_word(line));
        const auto y = strict_number(next_word(line));
        const auto z = strict_number(next_word(line));
        if (!x || !y || !z || !line.empty()) return std::nullopt;
        if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) return std::nullopt;
        positions.push_back({*x, *y, *z});
    }
    return positions;
}

// "-" or a number: nothing at all when the word is neither.
std::optional<std::optional<double>> optional_value(std::string_view word) {
    if (word == "-") return std::optional<double>();
    const auto value = strict_number(word);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return std::optional<double>(*value);
}

// The entry's result when it was made for `key` and is whole; nothing otherwise.
std::optional<XtbResult> read_cache(std::string_view text, std::string_view key, std::size_t atom_count) {
    const std::string head = std::string(cache_head) + std::to_string(key.size());
    if (take_line(text) != head || text.substr(0, key.size()) != key) return std::nullopt;
    text.remove_prefix(key.size());
    XtbResult result;
    const std::string_view end = take_line(text);
    if (end != "converged" && end != "not converged") return std::nullopt;
    result.end = end == "converged" ? XtbEnd::converged : XtbEnd::not_converged;
    // An entry made before these numbers were checked may hold broken ones.
    const auto energy = strict_number(take_line(text));
    if (!energy || implausible_energy(*energy)) return std::nullopt;
    result.energy = *energy;
    auto positions = take_positions(text, atom_count);
    if (!positions) return std::nullopt;
    result.positions = std::move(*positions);
    if (text.starts_with("hessian ")) {
        std::string_view line = take_line(text).substr(8);
        const auto lowest = optional_value(next_word(line));
        const auto enthalpy = optional_value(next_word(line));
        const auto free_energy = optional_value(next_word(line));
        if (!lowest || !*lowest || !enthalpy || !free_energy || !line.empty()) return std::nullopt;
        result.lowest_frequency = *lowest;
        result.enthalpy = *enthalpy;
        result.free_energy = *free_energy;
        if (text.starts_with("displaced\n")) {
            take_line(text);
            auto displaced = take_positions(text, atom_count);
            if (!displaced) return std::nullopt;
            result.displaced = std::move(*displaced);
        }
    }
    if (!text.empty()) return std::nullopt;
    return result;
}

// A relaxed position the job file can only show as asterisks (a molecule
// flung far off by a broken run) fails the relaxation rather than the job.
void refuse_unwritable(XtbResult& result, const std::vector<XtbAtom>& atoms, PositionCheck fits) {
    if (fits == nullptr) return;
    for (std::size_t i = 0; i < result.positions.size() && i < atoms.size(); ++i) {
        if (fits(result.positions[i])) continue;
        result.end = XtbEnd::failed;
        result.reason = "xtb's geometry puts atom " + std::to_string(i + 1) + " (" + atoms[i].symbol +
                        ") beyond what the job file can hold";
        result.positions.clear();
        return;
    }
}

std::optional<std::string> read_text(const std::string& path) {
    auto content = read_whole_file(path);
    if (std::holds_alternative<int>(content)) return std::nullopt;
    return std::get<std::string>(std::move(content));
}

// Runs xtb on `atoms` in a new scratch folder, which is removed afterwards.
XtbResult run_xtb(const std::vector<XtbAtom>& atoms, const std::vector<std::string>& arguments,
                  const RelaxSettings& settings, double& seconds) {
    XtbResult failed;
    // Recorded, so that a signal kills the xtb working in it and removes it.
    const std::optional<ScratchFolder> scratch = make_scratch_folder(settings.scratch_parent, "adductprep-xtb");
    if (!scratch) {
        failed.reason = "can not create a scratch folder in '" + settings.scratch_parent + "': " + std::strerror(errno);
        return failed;
    }
    const std::string& folder = scratch->path;
    const std::string input = folder + "/" + std::string(xtb_input_name);
    // The scratch folder is private and removed afterwards: a plain write will do.
    const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && !write_all(fd, xtb_input_text(atoms), error)) ::close(fd);
    else if (fd >= 0 && ::close(fd) != 0) error = errno;
    if (error != 0) {
        failed.reason = "can not write '" + input + "': " + std::strerror(error);
    } else {
        ChildRun run;
        run.arguments.push_back(settings.program);
        run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
        run.folder = folder;
        // One thread each: the parallelism is across relaxations.
        run.environment = {"OMP_NUM_THREADS=1", "MKL_NUM_THREADS=1", "OPENBLAS_NUM_THREADS=1"};
        run.output_file = std::string(xtb_output_name);
        run.error_file = std::string(xtb_error_name);
        run.time_limit = settings.time_limit;
        run.stop_with_program = true;
        const ChildResult ended = run_child(run);
        seconds = ended.seconds;
        const auto output = read_text(folder + "/" + std::string(xtb_output_name));
        if (ended.end == ChildEnd::exited && ended.code == 0 && output) {
            failed = read_xtb_result(*output, read_text(folder + "/" + std::string(xtb_geometry_name)), atoms,
                                     read_text(folder + "/" + std::string(xtb_displaced_geometry_name)));
        } else {
            XtbResult said = output ? read_xtb_result(*output, std::nullopt, atoms) : XtbResult{};
            failed.reason = "xtb " + child_end_text(ended, settings.time_limit);
            constexpr std::string_view stopped = "xtb stopped: ";
            if (ended.end == ChildEnd::exited && said.reason.rfind(stopped, 0) == 0)
                failed.reason += ": " + said.reason.substr(stopped.size());
        }
    }
    remove_scratch_folder(*scratch);
    return failed;
}

struct Shared {
    const std::vector<RelaxItem>& items;
    // The pool's tasks: a request and one of its geometries (0: as built,
    // k: its k-th other conformer), requests in order, conformers in order.
    std::vector<std::pair<std::size_t, std::size_t>> tasks;
    const RelaxSettings& settings;
    const RelaxProgress& progress;
    std::vector<Relaxation> results;  // in step with `tasks`
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex lock;  // cache writes and progress calls
};

// One xtb run on `start`, from the cache when it holds the run.
XtbResult cached_run(const Outcome& start, Shared& shared, bool& reused, double& seconds, bool very_tight = false) {
    const RelaxSettings& settings = shared.settings;
    XtbSettings xtb = settings.xtb;
    xtb.hessian = true;
    xtb.very_tight = very_tight;
    const std::vector<XtbAtom> atoms = job_atoms(start);
    const std::vector<std::string> arguments = xtb_arguments(xtb, start.charge, start.multiplicity - 1);
    std::string key = "xtb";
    for (const std::string& argument : arguments) key += ' ' + argument;
    key += '\n' + xtb_input_text(atoms);
    const std::string entry = settings.cache_folder.empty() ? std::string()
                                                            : settings.cache_folder + "/" + key_name(key) + ".txt";
    if (!entry.empty()) {
        if (const auto text = read_text(entry)) {
            if (auto cached = read_cache(*text, key, atoms.size())) {
                // An entry from before the width check may hold a geometry no job file can.
                if (cached->end != XtbEnd::failed) refuse_unwritable(*cached, atoms, settings.position_fits);
                return std::move(*cached);
            }
        }
    }
    reused = false;
    double ran = 0;
    XtbResult result = run_xtb(atoms, arguments, settings, ran);
    seconds += ran;
    if (result.end != XtbEnd::failed) refuse_unwritable(result, atoms, settings.position_fits);
    if (!entry.empty() && result.end != XtbEnd::failed) {
        const std::lock_guard<std::mutex> guard(shared.lock);
        // The temporary beside the entry is recorded for the signal
        // handler, which may run on another thread: inside a section.
        const CleanupSection section;
        // A cache that can not be written costs a rerun later, nothing now.
        (void)write_file_atomically(entry, cache_text(key, result));
    }
    return result;
}

bool is_saddle(const XtbResult& result) {
    return result.end != XtbEnd::failed && result.lowest_frequency && *result.lowest_frequency < saddle_frequency;
}

// `start` optimised by xtb with a Hessian after it; a saddle point pushed
// along its imaginary mode both ways and optimised again, the lower kept,
// up to `saddle_rounds` times. `rounds` tells how many pushes it took.
XtbResult minimum_from(const Outcome& start, Shared& shared, bool& reused, double& seconds, int& rounds) {
    XtbResult result = cached_run(start, shared, reused, seconds);
    rounds = 0;
    while (is_saddle(result) && !result.displaced.empty() && rounds < saddle_rounds) {
        ++rounds;
        std::vector<Vec3> back;
        for (std::size_t i = 0; i < result.positions.size(); ++i)
            back.push_back(result.positions[i] * 2.0 - result.displaced[i]);
        // On a flat surface (Li+ between two ethers, a methyl's turn) xtb's
        // default thresholds stop short and come back to the saddle: the
        // pushed geometries are optimised to its tightest.
        const XtbResult forth_result =
            cached_run(with_positions(start, result.displaced), shared, reused, seconds, true);
        const XtbResult back_result = cached_run(with_positions(start, back), shared, reused, seconds, true);
        const bool forth_ok = forth_result.end != XtbEnd::failed;
        const bool back_ok = back_result.end != XtbEnd::failed;
        if (!forth_ok && !back_ok) break;
        result = !back_ok || (forth_ok && forth_result.energy <= back_result.energy) ? forth_result : back_result;
    }
    return result;
}

// Whether `a` is a better outcome of a request than `b`: relaxed at all,
// then staying on its site, then a minimum, then the lower energy.
bool better(const Relaxation& a, const Relaxation& b) {
    const auto rank = [](const Relaxation& r) {
        switch (r.status) {
            case RelaxStatus::converged:
                return 0;
            case RelaxStatus::not_converged:
                return 1;
            case RelaxStatus::saddle:
                return 2;
            case RelaxStatus::moved:
                return 3;
            case RelaxStatus::failed:
                break;
        }
        return 4;
    };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return a.energy && b.energy && *a.energy < *b.energy;
}

std::string frequency_text(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    return std::string(buffer, end);
}

Relaxation relax_start(const Outcome& built, Outcome start, Shared& shared) {
    Relaxation relaxation;
    relaxation.reused = true;
    int rounds = 0;
    const XtbResult result = minimum_from(start, shared, relaxation.reused, relaxation.xtb_seconds, rounds);
    if (result.end == XtbEnd::failed) {
        relaxation.status = RelaxStatus::failed;
        relaxation.message = result.reason;
        relaxation.geometry = built;
        return relaxation;
    }
    relaxation.energy = result.energy;
    relaxation.lowest_frequency = result.lowest_frequency;
    relaxation.enthalpy = result.enthalpy;
    relaxation.free_energy = result.free_energy;
    relaxation.geometry = with_positions(start, result.positions);
    // xtb has nothing to vibrate in a lone atom (the Li+ acid) and prints
    // no thermochemistry for it: translation alone, as for the free proton.
    if (const std::vector<XtbAtom> atoms = job_atoms(start); atoms.size() == 1 && !relaxation.enthalpy) {
        if (const auto lone = lone_atom_thermochemistry(atomic_number(atoms[0].symbol), start.multiplicity,
                                                        result.energy, xtb_kelvin, xtb_atm)) {
            relaxation.enthalpy = lone->enthalpy;
            relaxation.free_energy = lone->free_energy;
        }
    }
    const Judgement judgement = judge_relaxed(start, relaxation.geometry);
    relaxation.bond_length = judgement.bond_length;
    relaxation.coordination = judgement.coordination;
    relaxation.message = judgement.message;
    if (judgement.moved) {
        relaxation.status = RelaxStatus::moved;
        if (result.end == XtbEnd::not_converged) relaxation.message += "; the optimisation did not converge";
    } else if (result.end == XtbEnd::not_converged) {
        relaxation.status = RelaxStatus::not_converged;
        relaxation.message = "xtb stopped before the optimisation converged";
    } else if (is_saddle(result)) {
        relaxation.status = RelaxStatus::saddle;
        relaxation.message = "a saddle point: imaginary frequency " + frequency_text(*result.lowest_frequency) +
                             " cm-1 after " + std::to_string(rounds) + " push" + (rounds == 1 ? "" : "es") +
                             " along its mode";
    } else {
        relaxation.status = RelaxStatus::converged;
    }
    return relaxation;
}

Relaxation relax_one(const Outcome& built, const std::vector<std::int32_t>& chelate_partners, Shared& shared) {
    // Along each lone pair of the site when it has them off the built
    // direction; the built geometry, nudged, otherwise.
    std::vector<Outcome> starts = lone_pair_starts(built);
    if (starts.empty()) {
        Outcome start = built;
        prepare_for_relaxation(start);
        starts.push_back(std::move(start));
    }
    if (!built.added.empty() && built.added[0].symbol == "Li") {
        for (const std::int32_t partner : chelate_partners)
            if (std::optional<Outcome> chelate = chelate_start(built, partner)) starts.push_back(std::move(*chelate));
    }
    std::optional<Relaxation> kept;
    double seconds = 0;
    bool reused = true;
    for (Outcome& start : starts) {
        Relaxation relaxation = relax_start(built, std::move(start), shared);
        seconds += relaxation.xtb_seconds;
        reused = reused && relaxation.reused;
        if (!kept || better(relaxation, *kept)) kept = std::move(relaxation);
    }
    kept->xtb_seconds = seconds;
    kept->reused = reused;
    kept->starts = starts.size();
    return std::move(*kept);
}

void work(Shared& shared) {
    for (;;) {
        const std::size_t t = shared.next.fetch_add(1);
        if (t >= shared.tasks.size()) return;
        const auto [i, k] = shared.tasks[t];
        const RelaxItem& item = shared.items[i];
        shared.results[t] = relax_one(k == 0 ? item.built : item.conformers[k - 1], item.chelate_partners, shared);
        const std::lock_guard<std::mutex> guard(shared.lock);
        ++shared.done;
        if (shared.progress) shared.progress(shared.done, shared.tasks.size());
    }
}

}  // namespace

std::string_view name_of(RelaxStatus status) {
    switch (status) {
        case RelaxStatus::converged:
            return "converged";
        case RelaxStatus::moved:
            return "moved";
        case RelaxStatus::not_converged:
            return "not converged";
        case RelaxStatus::saddle:
            return "saddle";
        case RelaxStatus::failed:
            break;
    }
    return "failed";
}

Outcome with_positions(Outcome geometry, const std::vector<Vec3>& positions) {
    std::size_t k = 0;
    for (std::int32_t atom = 1; atom <= atom_count(geometry.molecule); ++atom)
        if (written(geometry, atom)) geometry.molecule.positions[static_cast<std::size_t>(atom - 1)] = positions.at(k++);
    for (AddedAtom& added : geometry.added) added.position = positions.at(k++);
    return geometry;
}

Judgement judge_relaxed(const Outcome& start, const Outcome& relaxed) {
    Judgement judgement;
    std::vector<std::string> said;
    if (!relaxed.added.empty() && start.site.atom >= 1) {
        const std::int32_t site = start.site.atom;
        const Vec3 bonding = relaxed.added[0].position;
        const double bond = distance(position(relaxed.molecule, site), bonding);
        judgement.bond_length = bond;
        const std::string acid = std::string(relaxed.added[0].symbol);
        judgement.coordination = acid_coordination(relaxed, moved_stretch * start.site.bond_length);
        const bool on_site = std::binary_search(judgement.coordination.begin(), judgement.coordination.end(), site);
        // Li+ bound to its site and to other donors is a chelate, not a move.
        const bool chelate = acid == "Li" && on_site;
        if (acid == "Li" && !on_site) {
            said.push_back(acid + " ended " + fixed3(bond) + " A from its site " + atom_name(relaxed, site) +
                           ", beyond a Li contact");
        } else if (acid != "Li" && bond > moved_stretch * start.site.bond_length) {
            said.push_back(acid + " ended " + fixed3(bond) + " A from its site " + atom_name(relaxed, site) +
                           ", more than " + shortest(moved_stretch) + " x the built " + fixed3(start.site.bond_length));
        }
        std::int32_t nearest = 0;
        double nearest_distance = bond;
        for (std::int32_t atom = 1; atom <= atom_count(relaxed.molecule); ++atom) {
            if (atom == site || !written(relaxed, atom) || element(relaxed.molecule, atom) == Element::H) continue;
            const double d = distance(position(relaxed.molecule, atom), bonding);
            if (d < nearest_distance) {
                nearest = atom;
                nearest_distance = d;
            }
        }
        if (nearest != 0 && !chelate) {
            said.push_back(acid + " ended nearer " + atom_name(relaxed, nearest) + " (" + fixed3(nearest_distance) +
                           " A) than its site " + atom_name(relaxed, site) + " (" + fixed3(bond) + " A)");
        }
    }
    const auto before = molecule_bonds(start);
    const auto after = molecule_bonds(relaxed);
    if (before != after) {
        std::string changes;
        std::size_t shown = 0;
        const auto list = [&](const auto& from, const auto& against, std::string_view what) {
            for (const auto& bond : from) {
                if (std::binary_search(against.begin(), against.end(), bond)) continue;
                if (shown++ < 4)
                    changes += (changes.empty() ? "" : ", ") + atom_name(relaxed, bond.first) + "-" +
                               atom_name(relaxed, bond.second) + " " + std::string(what);
            }
        };
        list(before, after, "broken");
        list(after, before, "made");
        if (shown > 4) changes += ", " + std::to_string(shown - 4) + " more";
        said.push_back("bonds changed: " + changes);
    }
    judgement.moved = !said.empty();
    for (const std::string& s : said) judgement.message += (judgement.message.empty() ? "" : "; ") + s;
    return judgement;
}

namespace {

std::vector<Relaxation> relax_each(const std::vector<RelaxItem>& items, const RelaxSettings& settings,
                                   const RelaxProgress& progress) {
    Shared shared{items, {}, settings, progress, {}, {0}, 0, {}};
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t k = 0; k <= items[i].conformers.size(); ++k) shared.tasks.emplace_back(i, k);
    shared.results.resize(shared.tasks.size());
    const std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(settings.jobs, 1)), shared.tasks.size());
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back([&shared] { work(shared); });
    work(shared);
    for (std::thread& worker : workers) worker.join();
    // The best of each request's conformers, taken in their order: a later
    // one wins only when it is strictly better.
    std::vector<Relaxation> results(items.size());
    std::vector<bool> seen(items.size(), false);
    for (std::size_t t = 0; t < shared.tasks.size(); ++t) {
        const auto [i, k] = shared.tasks[t];
        Relaxation& one = shared.results[t];
        Relaxation& best = results[i];
        if (!seen[i]) {
            seen[i] = true;
            one.conformer = 0;
            best = std::move(one);
            continue;
        }
        const double seconds = best.xtb_seconds + one.xtb_seconds;
        const bool reused = best.reused && one.reused;
        const std::size_t starts = best.starts + one.starts;
        if (better(one, best)) {
            one.conformer = k;
            best = std::move(one);
        }
        best.xtb_seconds = seconds;
        best.reused = reused;
        best.starts = starts;
    }
    for (std::size_t i = 0; i < items.size(); ++i) results[i].conformers = items[i].conformers.size() + 1;
    return results;
}

}  // namespace

std::vector<Relaxation> relax_all(const std::vector<Outcome>& built, const RelaxSettings& settings,
                                  const RelaxProgress& progress) {
    std::vector<RelaxItem> items;
    for (const Outcome& geometry : built) items.push_back({geometry, {}, {}});
    return relax_each(items, settings, progress);
}

std::vector<Relaxation> relax_all(const std::vector<RelaxItem>& items, const RelaxSettings& settings,
                                  const RelaxProgress& progress) {
    return relax_each(items, settings, progress);
}

}  // namespace adductprep
