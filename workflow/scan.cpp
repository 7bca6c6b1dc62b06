#include "workflow/scan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/comment_keys.hpp"
#include "workflow/scan_rows.hpp"
#include "io/console.hpp"
#include "io/folder_lock.hpp"
#include "workflow/job_outputs.hpp"
#include "workflow/manifest_merge.hpp"
#include "formats/sha256.hpp"
#include "formats/shown.hpp"
#include "formats/text.hpp"
#include "io/atomic_file.hpp"
#include "io/file_batch.hpp"
#include "workflow/manifest.hpp"
#include "workflow/scan_state.hpp"
#include "chem/reference_jobs.hpp"
#include "workflow/scan_requests.hpp"
#include "io/status.hpp"
#include "io/whole_file.hpp"
#include "chem/build.hpp"
#include "chem/contacts.hpp"
#include "chem/neighbours.hpp"
#include "io/child_process.hpp"
#include "io/plugin.hpp"
#include "qm/programs.hpp"
#include "formats/molecule_file.hpp"
#include "workflow/relaxation.hpp"
#include "workflow/start_from.hpp"

namespace adductprep {

std::vector<std::string_view> split_commas(std::string_view list) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto comma = list.find(',');
        parts.push_back(list.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        list.remove_prefix(comma + 1);
    }
}

std::optional<std::int32_t> positive_integer(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

std::optional<std::string> set_groups(ScanChoices& choices, std::string_view list) {
    choices.groups.clear();
    for (const std::string_view name : split_commas(list)) {
        Group group = Group::unknown;
        for (std::size_t i = 0; i < std::size(group_names); ++i) {
            if (name == group_names[i]) group = static_cast<Group>(i);
        }
        if (group == Group::unknown) return "--groups: '" + std::string(name) + "' is not H, Li, BH3 or BF3";
        bool seen = false;
        for (const Group g : choices.groups) seen = seen || g == group;
        if (!seen) choices.groups.push_back(group);
    }
    return std::nullopt;
}

std::optional<std::string> set_sites(ScanChoices& choices, std::string_view value) {
    if (value == "auto") {
        choices.sites = SiteChoice::lewis_bases;
        return std::nullopt;
    }
    if (value == "all") {
        choices.sites = SiteChoice::all_heavy;
        return std::nullopt;
    }
    choices.sites = SiteChoice::listed;
    choices.listed_sites.clear();
    for (const std::string_view number : split_commas(value)) {
        const auto atom = positive_integer(number);
        if (!atom) return "--sites: '" + std::string(number) + "' is not auto, all or an atom number";
        choices.listed_sites.push_back(*atom);
    }
    return std::nullopt;
}

bool has_control_byte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

namespace {

// ---- input ------------------------------------------------------------------

// The whole file ("-": standard input), or the reason it can not be read.
std::variant<std::string, std::string> read_whole(const std::string& path) {
    auto content = path == "-" ? read_all(STDIN_FILENO) : read_whole_file(path);
    if (const int* error = std::get_if<int>(&content)) {
        return std::variant<std::string, std::string>(std::in_place_index<1>, read_error_text(*error));
    }
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::get<std::string>(std::move(content)));
}

// ---- rows ---------------------------------------------------------------------

std::string numbers_text(const std::vector<std::int32_t>& numbers) {
    std::string line;
    for (const std::int32_t n : numbers) {
        if (!line.empty()) line += ' ';
        line += std::to_string(n);
    }
    return line;
}

// The symbol of the atom with job-file number `number`: the molecule's atoms
// less the removed hydrogen, then the added atoms.
std::string job_file_symbol(const Outcome& geometry, std::int32_t number) {
    std::int32_t at = 0;
    for (std::int32_t atom = 1; atom <= atom_count(geometry.molecule); ++atom) {
        if (atom == geometry.removed_hydrogen) continue;
        if (++at == number) return std::string(trimmed(text(symbol(geometry.molecule, atom))));
    }
    const auto k = static_cast<std::size_t>(number - at - 1);
    return k < geometry.added.size() ? std::string(geometry.added[k].symbol) : std::string("?");
}

// "1.843 F12-H5": the distance to three decimals, the placed atom first.
std::string contact_text(const Outcome& geometry, const Contact& contact) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, contact.distance, std::chars_format::fixed, 3).ptr;
    return std::string(buffer, end) + " " + job_file_symbol(geometry, contact.placed) + std::to_string(contact.placed) +
           "-" + job_file_symbol(geometry, contact.other) + std::to_string(contact.other);
}

// The site's neighbours as the placement counts them (a bare site's
// stand-in hydrogen among the heavy ones).
void set_site_columns(ManifestRow& row, const Molecule& molecule, std::int32_t site, bool bare_sites) {
    row.site = std::to_string(site);
    if (site < 1 || site > atom_count(molecule)) return;
    row.site_element = trimmed(text(symbol(molecule, site)));
    std::vector<Message> notes;
    auto heavy = static_cast<std::int32_t>(bonded_heavy_atoms(molecule, site, notes).size());
    auto hydrogens = static_cast<std::int32_t>(bonded_hydrogens(molecule, site, notes).size());
    if (heavy == 0 && hydrogens > 0 && bare_sites) {
        heavy = 1;
        --hydrogens;
    }
    row.heavy_neighbours = std::to_string(heavy);
    row.hydrogen_neighbours = std::to_string(hydrogens);
}

// The written row's message when its closest contact is a clash to look at.
static_assert(close_contact_limit == 1.7, "the warning names the limit");
std::string close_contact_warning(const std::string& contact) {
    return "warning: closest contact " + contact + " is below 1.7 A";
}

// closest_contact, and the warning in the message when it is a clash.
void set_contact_columns(ManifestRow& row, const Outcome& geometry) {
    if (const std::optional<Contact> contact = closest_contact(geometry)) {
        row.closest_contact = contact_text(geometry, *contact);
        if (contact->distance < close_contact_limit) row.message = close_contact_warning(row.closest_contact);
    }
}

struct JobText {
    ManifestRow row;
    std::string content;  // the job file; empty when refused or without a job
    // With --relax: the built geometry and the job's settings, for writing
    // the job again once the geometry is relaxed.
    std::optional<Outcome> geometry;
    JobSettings settings;
    // With --relax, for a molecule with several conformers: the same
    // request built on each of the others where it could be, and their
    // numbers (2 up: the molecule's order of conformers).
    std::vector<Outcome> other_geometries;
    std::vector<std::int32_t> other_numbers;
    std::vector<std::int32_t> equivalent;  // the site's class (an adduct's), site first
    bool start_missing = false;  // refused: --start-from had no usable output for it
};

JobSettings settings_for(const ScanOptions& options, const ScanJob& job) {
    JobSettings settings = route_settings(options);
    settings.job_name = job.name;
    settings.title = job.title;
    return settings;
}

void fill_written(JobText& job_text, const ScanOptions& options, const ScanJob& job, const Outcome& geometry) {
    ManifestRow& row = job_text.row;
    row.file = job.name + std::string(options.program->job_extension);
    row.charge = std::to_string(geometry.charge);
    row.multiplicity = std::to_string(geometry.multiplicity);
    if (geometry.removed_hydrogen != 0) row.removed_hydrogen = std::to_string(geometry.removed_hydrogen);
    set_contact_columns(row, geometry);
    row.status = "written";
    row.method1 = options.method1;
    row.method2 = options.method2;
    row.solvent = std::string(options.program->capabilities.solvent_models[static_cast<std::size_t>(options.solvent_model - 1)]) +
                  (options.solvent == "thf" ? "" : " " + options.solvent);
    row.nproc = std::to_string(options.processor_count);
    row.mem = options.memory;
    Sink sink;
    job_text.settings = settings_for(options, job);
    options.program->write_job(sink, geometry, job_text.settings);
    job_text.content = std::move(sink.text);
    row.job_sha256 = sha256_hex(job_text.content);
    if (options.relax) job_text.geometry = geometry;
}

// A geometry written as it stands gets the same width check as a built one:
// a coordinate the job file can only show as asterisks is refused.
void fill_reference(JobText& job_text, const ScanOptions& options, const ScanJob& job, const Outcome& geometry) {
    if (!positions_fit(geometry, options.program->position_fits)) {
        job_text.row.status = "refused";
        job_text.row.message = std::string(coordinates_too_large);
        return;
    }
    fill_written(job_text, options, job, geometry);
}

// The job's geometry on one conformer of the molecule, or nothing when
// the request is refused there or the job file could not hold it.
std::optional<Outcome> geometry_on(const ScanOptions& options, const ScanJob& job, const Molecule& molecule) {
    Outcome geometry = job.kind == JobKind::base
                           ? free_molecule(molecule, job.request.molecule_charge, job.request.molecule_unpaired)
                           : build_geometry(molecule, job.request, {}, options.program->position_fits);
    if (geometry.refusal || !positions_fit(geometry, options.program->position_fits)) return std::nullopt;
    return geometry;
}

// With --relax: the request built on each further conformer, for the
// relaxation to start from every one of them. Atom order is the same in
// every conformer, so the site and its class carry over.
void add_other_conformers(JobText& result, const ScanOptions& options, const ScanJob& job, const Molecule& molecule,
                          const std::vector<std::vector<Vec3>>& others) {
    if (!result.geometry || job.kind == JobKind::acid) return;
    for (std::size_t k = 0; k < others.size(); ++k) {
        Molecule conformer = molecule;
        conformer.positions = others[k];
        if (std::optional<Outcome> geometry = geometry_on(options, job, conformer)) {
            result.other_geometries.push_back(std::move(*geometry));
            result.other_numbers.push_back(static_cast<std::int32_t>(k + 2));
        }
    }
}

// The request written from the start folder's final geometry of the same
// species, or refused when the folder has none to give: a job from the
// unrelaxed built geometry would pass for one from a relaxed start. The
// closest contact is judged as after a relaxation (the optimiser, not the
// tables, says which atoms are bonded).
void fill_started(JobText& job_text, const ScanOptions& options, const ScanJob& job, const Outcome& built,
                  StartFolder& starts) {
    ManifestRow& row = job_text.row;
    const StartedGeometry started = started_geometry(starts, row, built, options.program->position_fits);
    if (!started.geometry) {
        row.status = "refused";
        row.message = started.message;
        job_text.start_missing = true;
        return;
    }
    fill_written(job_text, options, job, *started.geometry);
    row.closest_contact.clear();
    row.message = started.message;
    if (!started.moved.empty()) row.message += "; " + started.moved;
    if (const std::optional<Contact> contact = closest_contact_after_relaxation(*started.geometry, started.coordination)) {
        row.closest_contact = contact_text(*started.geometry, *contact);
        if (contact->distance < close_contact_limit) row.message += "; " + close_contact_warning(row.closest_contact);
    }
}

JobText run_job(const ScanOptions& options, const ScanJob& job, const Molecule& molecule, std::string_view stem,
                std::size_t frame, StartFolder* starts,
                const std::vector<std::vector<Vec3>>& other_conformers = {}) {
    JobText result;
    result.equivalent = job.equivalent;
    ManifestRow& row = result.row;
    row.program = std::string(options.program->name);
    row.molecule = job.kind == JobKind::acid ? std::string() : std::string(stem);
    row.frame = job.kind == JobKind::acid ? std::string() : std::to_string(frame);
    row.title = job.title;
    row.kind = std::string(name_of(job.kind));
    if (job.kind != JobKind::anion && job.kind != JobKind::base) row.group = std::string(name_of(job.group));
    row.equivalent_sites = numbers_text(job.equivalent);
    if (job.kind == JobKind::base) {
        const Outcome free = free_molecule(molecule, job.request.molecule_charge, job.request.molecule_unpaired);
        if (starts != nullptr) {
            fill_started(result, options, job, free, *starts);
        } else {
            fill_reference(result, options, job, free);
            if (options.relax && !options.dry_run) add_other_conformers(result, options, job, molecule, other_conformers);
        }
        return result;
    }
    if (job.kind == JobKind::acid) {
        if (job.group != Group::H) {
            if (starts != nullptr) fill_started(result, options, job, isolated_acid(job.group), *starts);
            else fill_reference(result, options, job, isolated_acid(job.group));
            return result;
        }
        row.charge = "1";
        row.multiplicity = "1";
        row.status = "refused";
        row.message = "H+ has no electrons: its energy is 0 and needs no job";
        return result;
    }
    set_site_columns(row, molecule, job.site, job.request.bare_sites);
    const Outcome geometry = build_geometry(molecule, job.request, {}, options.program->position_fits);
    if (geometry.refusal) {
        row.status = "refused";
        row.message = row_message_text(geometry.refusal->message);
    } else if (starts != nullptr) {
        fill_started(result, options, job, geometry, *starts);
    } else {
        fill_written(result, options, job, geometry);
        if (options.relax && !options.dry_run) add_other_conformers(result, options, job, molecule, other_conformers);
    }
    // An atom asked for by number that --sites auto would not offer says why.
    if (!job.note.empty()) row.message = row.message.empty() ? job.note : row.message + "; " + job.note;
    return result;
}

// ---- output -----------------------------------------------------------------

// Creates the folder and any missing parents; the reason when it can not.
std::optional<std::string> make_folder(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return "can not create the folder '" + prefix + "': " + std::strerror(errno);
        }
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "'" + path + "' is not a folder";
    return std::nullopt;
}

struct Progress {
    bool shown = false;
    std::size_t molecules_done = 0;
    std::size_t molecules_total = 0;
    std::size_t files_written = 0;
};

void show_progress(const Progress& progress, const CommandEvents& events) {
    if (!progress.shown) return;
    events.progress(std::to_string(progress.molecules_done) + " of " +
                                  std::to_string(progress.molecules_total) + " molecules, " +
                                  std::to_string(progress.files_written) + " files written");
}

// Files are committed a batch at a time: one flush to disk for each batch,
// and a scan stopped half-way leaves the batches before complete.
constexpr std::size_t batch_size = 4096;

struct Scan {
    const ScanOptions& options;
    const CommandEvents& events;
    FileBatch batch;
    ScanRows rows;
    Progress progress;
    std::vector<JobText> to_relax;  // with --relax: every job, in order, until the relaxations are done
    std::map<std::string, std::pair<std::string, std::string>> staged_jobs;  // path -> name, SHA-256
    ScanMarker marker;
    // Free-molecule job files of this scan: path -> molecule, its atoms.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> base_atoms;
    std::set<std::string> changed_molecules;  // rescanned with other atoms
};

std::string lock_path(const std::string& folder) { return folder + "/manifest.csv.lock"; }

// The files a scan writes into its folder through temporaries: job files of
// any program, and the manifest.
bool is_scan_file_name(std::string_view name) {
    if (name == "manifest.csv") return true;
    for (const Program* program : programs)
        if (name.size() > program->job_extension.size() && name.ends_with(program->job_extension)) return true;
    return false;
}

// Before the staged files take their names: a job file that is already
// there with the same text is left as it is (its outputs stay valid); one
// with other text first has its outputs moved aside, as they were run on
// the old text. Runs under the folder's lock, so that scans at once into one
// folder each see the other's files. False when an output could not be
// moved (reported).
bool settle_rewrites(Scan& scan) {
    std::vector<std::pair<std::string, std::string>> to_commit;
    for (auto& [temporary, path] : scan.batch.staged) {
        const auto& [name, digest] = scan.staged_jobs.at(path);
        auto old = read_whole_file(path);
        if (const auto* text = std::get_if<std::string>(&old)) {
            // The free molecule written again with other atoms: another
            // molecule under the same name, whose earlier rows must go.
            if (const auto base = scan.base_atoms.find(path);
                base != scan.base_atoms.end() && scan.options.program->read_job_file(*text).facts.symbols != base->second.second)
                scan.changed_molecules.insert(base->second.first);
            if (sha256_hex(*text) == digest) {
                close_and_remove(-1, temporary);
                temporary.clear();
                continue;
            }
            const MovedAside aside = move_outputs_aside(scan.options.folder, name, *scan.options.program);
            for (const std::string& moved : aside.moved) {
                scan.events.problem(name + " is written again with other content: moved " + moved);
            }
            if (!aside.error.empty()) {
                scan.events.problem(aside.error);
                std::erase_if(scan.batch.staged, [](const auto& staged) { return staged.first.empty(); });
                return false;
            }
        }
        to_commit.emplace_back(temporary, path);
    }
    scan.batch.staged = std::move(to_commit);
    scan.staged_jobs.clear();
    scan.base_atoms.clear();
    return true;
}

// With the folder's lock held: false when the files could not be put in
// place (reported).
bool commit_held(Scan& scan) {
    if (scan.batch.staged.empty()) return true;
    if (!settle_rewrites(scan)) return false;
    if (const auto error = commit_files(scan.batch)) {
        scan.events.problem(error->reason);
        return false;
    }
    return true;
}

// A batch of files in the middle of a scan, under the folder's lock.
bool commit(Scan& scan) {
    if (scan.batch.staged.empty()) return true;
    HeldLock held;
    if (const auto error = take_lock(lock_path(scan.options.folder), held.lock)) {
        scan.events.problem(error->reason);
        return false;
    }
    return commit_held(scan);
}

// False when a file could not be written (reported).
bool store(Scan& scan, JobText job) {
    if (!job.content.empty() && !scan.options.dry_run) {
        if (const auto error = stage_file(scan.batch, job.row.file, job.content)) {
            scan.events.problem(error->reason);
            return false;
        }
        scan.staged_jobs[scan.batch.staged.back().second] = {job.row.file, job.row.job_sha256};
        if (job.row.kind == "base")
            scan.base_atoms[scan.batch.staged.back().second] = {
                job.row.molecule, scan.options.program->read_job_file(job.content).facts.symbols};
        ++scan.progress.files_written;
        if (scan.batch.staged.size() >= batch_size && !commit(scan)) return false;
    }
    add_row(scan.rows, job.row);
    return true;
}

bool keep(Scan& scan, JobText job) {
    if (scan.options.relax && !scan.options.dry_run) {
        scan.to_relax.push_back(std::move(job));
        return true;
    }
    return store(scan, std::move(job));
}

// ---- relaxation -------------------------------------------------------------

std::string shortest_text(double value, int decimals) {
    char buffer[64];
    const auto end = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value).ptr
                                  : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

std::string time_text(double seconds) {
    const long s = std::lround(seconds);
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

// "16 relaxations with xtb (12 converged, 2 moved, 1 not converged, 1 failed;
// 3 reused) in 9.42 s, xtb ran 7.81 s": a batch log shows at a glance what
// needs a look, and where the time went.
std::string relaxation_summary(const std::vector<Relaxation>& relaxed, double seconds) {
    std::size_t counts[5] = {};
    std::size_t reused = 0;
    double in_xtb = 0;
    for (const Relaxation& r : relaxed) {
        ++counts[static_cast<int>(r.status)];
        reused += r.reused ? 1 : 0;
        in_xtb += r.xtb_seconds;
    }
    std::string text = std::to_string(relaxed.size()) + " relaxations with xtb (";
    bool first = true;
    for (const RelaxStatus status : {RelaxStatus::converged, RelaxStatus::moved, RelaxStatus::saddle,
                                     RelaxStatus::not_converged, RelaxStatus::failed}) {
        if (counts[static_cast<int>(status)] == 0) continue;
        text += (first ? "" : ", ") + std::to_string(counts[static_cast<int>(status)]) + " " + std::string(name_of(status));
        first = false;
    }
    text += "; " + std::to_string(reused) + " reused) in " + shortest_text(seconds, 2) + " s, xtb ran " +
            shortest_text(in_xtb, 2) + " s";
    return text;
}

RelaxSettings relax_settings(const ScanOptions& options, const std::string& program) {
    RelaxSettings settings;
    settings.program = program;
    settings.xtb.solvent = options.relax_solvent;
    settings.time_limit = options.relax_timeout;
    const unsigned processors = std::thread::hardware_concurrency();
    settings.jobs = options.jobs > 0 ? options.jobs : static_cast<std::int32_t>(processors > 0 ? processors : 1);
    settings.cache_folder = options.folder + "/xtb-cache";
    settings.position_fits = options.program->position_fits;
    const char* scratch = std::getenv("TMPDIR");
    settings.scratch_parent = scratch != nullptr && *scratch != '\0' ? scratch : "/tmp";
    return settings;
}

// "O2 O5": the atoms' symbols and input numbers.
std::string atom_names(const Outcome& geometry, const std::vector<std::int32_t>& atoms) {
    std::string names;
    for (const std::int32_t atom : atoms) {
        std::string name(text(symbol(geometry.molecule, atom)));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        names += (names.empty() ? "" : " ") + name + std::to_string(atom);
    }
    return names;
}

// For each job to relax, in step with the geometries: a Li+ adduct's other
// offered sites of the same molecule with higher numbers, each the partner
// of one chelate start (the row of the lower site carries the chelate), and
// the other members of its own site's class, which have no row of their own
// (the two oxygens of 1,2-dimethoxyethane are one class).
std::vector<std::vector<std::int32_t>> chelate_partners(const std::vector<JobText>& jobs) {
    std::vector<std::vector<std::int32_t>> partners;
    for (const JobText& job : jobs) {
        if (!job.geometry) continue;
        std::vector<std::int32_t>& mine = partners.emplace_back();
        if (job.row.kind != "adduct" || job.row.group != "Li") continue;
        const std::int32_t site = job.geometry->site.atom;
        const auto add = [&](std::int32_t candidate) {
            if (candidate != site && std::find(mine.begin(), mine.end(), candidate) == mine.end()) mine.push_back(candidate);
        };
        for (const std::int32_t same : job.equivalent) add(same);
        for (const JobText& other : jobs) {
            if (!other.geometry || other.row.kind != "adduct" || other.row.molecule != job.row.molecule) continue;
            const std::int32_t candidate = other.geometry->site.atom;
            if (candidate > site) add(candidate);
        }
        std::sort(mine.begin(), mine.end());
    }
    return partners;
}

// Energies this close (hartree; 0.1 kJ/mol) and the same coordination make
// two relaxed rows of one molecule and group one minimum.
constexpr double same_minimum_hartree = 0.1 / 2625.4996394799;

// Rows of one molecule and group that relaxed into the same minimum (same
// coordination, energies within `same_minimum_hartree`) name the first such
// row's file in same_as, so a ranking counts the minimum once.
void mark_shared_minima(std::vector<JobText>& jobs, const std::vector<Relaxation>& relaxed) {
    std::vector<std::pair<JobText*, const Relaxation*>> done;
    std::size_t k = 0;
    for (JobText& job : jobs) {
        if (!job.geometry) continue;
        const Relaxation& r = relaxed[k++];
        if (job.row.kind != "adduct" || !r.energy || r.status == RelaxStatus::failed) continue;
        for (const auto& [earlier, er] : done) {
            if (earlier->row.molecule == job.row.molecule && earlier->row.group == job.row.group &&
                earlier->row.coordination == job.row.coordination && earlier->row.same_as.empty() &&
                std::fabs(*er->energy - *r.energy) <= same_minimum_hartree) {
                job.row.same_as = earlier->row.file;
                break;
            }
        }
        done.emplace_back(&job, &r);
    }
}

// Relaxes the geometry of every job kept for it, then writes each job with
// its relaxed geometry (the built one when the relaxation failed) and the
// relax columns. False when a file could not be written (reported).
bool relax_and_store(Scan& scan, const std::string& program) {
    RelaxSettings settings = relax_settings(scan.options, program);
    if (const auto problem = make_folder(settings.cache_folder)) {
        scan.events.problem(*problem + "; relaxations are not kept");
        settings.cache_folder.clear();
    }
    const std::vector<std::vector<std::int32_t>> partners = chelate_partners(scan.to_relax);
    std::vector<RelaxItem> built;
    for (JobText& job : scan.to_relax) {
        if (!job.geometry) continue;
        built.push_back({*job.geometry, std::move(job.other_geometries), partners[built.size()]});
        job.other_geometries.clear();
    }
    const auto start = std::chrono::steady_clock::now();
    const bool shown = scan.progress.shown;
    const RelaxProgress progress = [&](std::size_t done, std::size_t total) {
        if (!shown) return;
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double left = spent / static_cast<double>(done) * static_cast<double>(total - done);
        scan.events.progress("relaxed " + std::to_string(done) + " of " + std::to_string(total) +
                                      " with xtb, about " + time_text(left) + " left   ");
    };
    const std::vector<Relaxation> relaxed = relax_all(built, settings, progress);
    if (shown && !built.empty()) scan.events.progress("");
    if (!relaxed.empty())
        scan.events.problem(relaxation_summary(relaxed, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    std::size_t k = 0;
    for (JobText& job : scan.to_relax) {
        if (job.geometry) {
            const Relaxation& r = relaxed[k++];
            ManifestRow& row = job.row;
            row.relax_status = std::string(name_of(r.status));
            if (r.energy) row.relax_energy_hartree = shortest_text(*r.energy, -1);
            if (r.bond_length) row.relax_bond_length = shortest_text(*r.bond_length, 3);
            if (r.enthalpy) row.relax_enthalpy_hartree = shortest_text(*r.enthalpy, -1);
            if (r.free_energy) row.relax_gibbs_hartree = shortest_text(*r.free_energy, -1);
            row.coordination = atom_names(r.geometry, r.coordination);
            if (r.conformers > 1)
                row.conformers = std::to_string(r.conformer == 0 ? 1 : job.other_numbers[r.conformer - 1]) + " of " +
                                 std::to_string(r.conformers);
            // A failed relaxation keeps the built geometry, its contact
            // and its warning; otherwise both are the relaxed geometry's.
            std::string warning = row.message;
            if (r.status != RelaxStatus::failed) {
                row.closest_contact.clear();
                row.message.clear();
                if (const std::optional<Contact> contact = closest_contact_after_relaxation(r.geometry, r.coordination)) {
                    row.closest_contact = contact_text(r.geometry, *contact);
                    if (contact->distance < close_contact_limit) row.message = close_contact_warning(row.closest_contact);
                }
                warning = row.message;
                Sink sink;
                scan.options.program->write_job(sink, r.geometry, job.settings);
                job.content = std::move(sink.text);
                row.job_sha256 = sha256_hex(job.content);
            }
            row.message = r.message;
            if (!warning.empty()) row.message += (row.message.empty() ? "" : "; ") + warning;
        }
    }
    mark_shared_minima(scan.to_relax, relaxed);
    for (JobText& job : scan.to_relax)
        if (!store(scan, std::move(job))) return false;
    scan.to_relax.clear();
    return true;
}

// The %chk line is one record of at most 80 characters: " %chk=", the
// stem, "_Cl12345_BF3_replace" at the longest, ".chk".
constexpr std::size_t longest_stem = 48;

struct ReadFile {
    std::string path;
    MoleculeFile file;
    // MOL and SDF title lines are names by custom; an XYZ comment line is as
    // often an energy or a program's banner.
    bool titles_name = false;
};

// The rows of the folder's manifest.csv (none when there is none yet), or
// the exit status after a message: 73 for a file that is not a manifest of
// ours (another program's, or damaged), unless --force; 74 for one that can
// not be read.
std::variant<std::vector<ManifestRow>, int> earlier_rows(const ScanOptions& options, const CommandEvents& events) {
    const std::string path = options.folder + "/manifest.csv";
    auto text = read_whole_file(path);
    if (const int* error = std::get_if<int>(&text)) {
        if (*error == ENOENT) return std::vector<ManifestRow>{};
        if (options.force && *error == EISDIR) return std::vector<ManifestRow>{};
        events.problem("can not read '" + path + "': " + read_error_text(*error));
        return status_file_error;
    }
    auto parsed = parse_manifest(std::get<std::string>(text));
    if (const auto* problem = std::get_if<Error>(&parsed)) {
        if (options.force) return std::vector<ManifestRow>{};
        events.problem("'" + path + "' is not a manifest of adductprep (line " + std::to_string(problem->line) + ": " +
                  problem->reason + "); it is left as it was and nothing is written: move it away, or give --force "
                  "to replace it");
        return status_foreign_manifest;
    }
    return std::get<std::vector<ManifestRow>>(std::move(parsed));
}

// Merges the rows of this scan into the folder's manifest; the caller holds
// the folder's lock, the same section in which the last job files took their
// names, so that a scan running at the same time commits and merges wholly
// before or after. The earlier rows of a molecule whose atoms changed go.
int write_merged_manifest(const ScanOptions& options, const CommandEvents& events, ScanRows& rows,
                          const std::set<std::string>& changed) {
    auto earlier = earlier_rows(options, events);
    if (const int* status = std::get_if<int>(&earlier)) return *status;
    std::vector<ManifestRow> kept = std::get<std::vector<ManifestRow>>(std::move(earlier));
    retire_changed_molecules(kept, changed);
    if (const auto error = write_merged_rows(rows, options.folder + "/manifest.csv", std::move(kept))) {
        events.problem(error->reason);
        return status_file_error;
    }
    return status_ok;
}

// The molecule's own adduct sites from its comment (or title) line
// (sites=), and the text left for the titles; a message naming the file and
// the molecule's first line when the key does not read.
std::variant<std::pair<ScanChoices, std::string>, std::string> molecule_choices(const ScanOptions& options,
                                                                               const std::string& shown,
                                                                               const ReadMolecule& read_molecule) {
    const std::string where =
        "'" + shown + "', the molecule from line " + std::to_string(read_molecule.first_line) + ": ";
    auto keys = read_comment_keys(read_molecule.title);
    if (const auto* error = std::get_if<Error>(&keys)) return where + error->reason;
    auto& read = std::get<CommentKeys>(keys);
    ScanChoices choices = options.choices;
    if (read.sites && set_sites(choices, *read.sites)) {
        return where + "sites=" + on_one_line(*read.sites) + " is not auto, all or a list of atom numbers such as 4,7";
    }
    return std::pair{std::move(choices), std::move(read.text)};
}

// The format given with --format, else the one of the file's extension;
// standard input is XYZ unless --format says otherwise.
const MoleculeFormat* format_for(const ScanOptions& options, const std::string& path) {
    if (options.format != nullptr) return options.format;
    return path == "-" ? format_named("xyz") : format_of_path(path);
}


}  // namespace

JobSettings route_settings(const ScanOptions& options) {
    JobSettings settings;
    settings.processor_count = options.processor_count;
    settings.solvent_model = options.solvent_model;
    settings.method1 = options.method1;
    settings.method2 = options.method2;
    settings.memory = options.memory;
    settings.solvent = options.solvent;
    settings.frequencies = options.frequencies;
    return settings;
}

int scan_files(const ScanOptions& options, const CommandEvents& events) {
    int status = status_ok;
    std::string xtb;
    if (options.relax && !options.dry_run) {
        const auto found = find_program(std::string(xtb_program));
        if (!found) {
            events.problem("--relax needs xtb (GFN2-xTB), which is not on PATH; install it with: sudo apt-get install xtb");
            return status_program_missing;
        }
        xtb = *found;
    }
    std::vector<ReadFile> inputs;
    std::optional<std::variant<SmilesEmbedder, std::string>> embedder;
    std::size_t molecule_total = 0;
    for (const std::string& path : options.files) {
        const std::string shown = path == "-" ? "standard input" : path;
        const MoleculeFormat* format = format_for(options, path);
        if (format == nullptr) {
            events.problem("'" + escaped(shown) + "': the extension does not tell the format; give --format " +
                      format_names());
            status = status_unreadable_molecule;
            continue;
        }
        auto content = read_whole(path);
        if (const auto* reason = std::get_if<1>(&content)) {
            events.problem("can not read '" + shown + "': " + *reason);
            status = status_unreadable_molecule;
            continue;
        }
        ReadSettings settings = options.read;
        if (format->name == "smi") {
            // RDKit's library is loaded by the first SMILES file, once.
            if (!embedder) embedder = load_smiles_embedder();
            if (const auto* reason = std::get_if<std::string>(&*embedder)) {
                events.problem("'" + escaped(shown) + "': SMILES need RDKit, whose library did not load (" + *reason +
                               "); install librdkit1 and the program again");
                status = status_unreadable_molecule;
                continue;
            }
            settings.embed = std::get<SmilesEmbedder>(*embedder);
        }
        MoleculeFile file = format->read(shown, std::get<0>(content), settings);
        for (const Error& skipped : file.skipped) {
            events.problem(skipped.reason);
            status = status_unreadable_molecule;
        }
        if (file.error) {
            events.problem(file.error->reason);
            status = status_unreadable_molecule;
            continue;
        }
        molecule_total += file.molecules.size();
        inputs.push_back({path, std::move(file), format->name == "mol" || format->name == "sdf"});
    }
    if (molecule_total == 0) {
        events.problem("no molecule could be read: nothing written");
        return status_unreadable_molecule;
    }
    std::optional<StartFolder> start_folder;
    if (!options.start_from.empty()) {
        // Job files of one program beside the outputs of another under the
        // same stems (xtb's and NWChem's are both .out) would be taken for
        // each other's.
        struct stat from {}, into {};
        if (::stat(options.start_from.c_str(), &from) == 0 && ::stat(options.folder.c_str(), &into) == 0 &&
            from.st_dev == into.st_dev && from.st_ino == into.st_ino) {
            events.problem("--start-from " + options.start_from + " is the output folder: write the new jobs into "
                           "another folder (-o)");
            return status_usage;
        }
        auto opened = open_start_folder(options.start_from);
        if (const auto* problem = std::get_if<std::string>(&opened)) {
            events.problem(*problem);
            return status_bad_manifest;
        }
        start_folder = std::move(std::get<StartFolder>(opened));
    }
    StartFolder* const starts = start_folder ? &*start_folder : nullptr;
    if (!options.dry_run) {
        if (const auto problem = make_folder(options.folder)) {
            events.problem(*problem);
            return status_file_error;
        }
        // A file that is not our manifest stops the scan before it writes anything.
        auto earlier = earlier_rows(options, events);
        if (const int* failed = std::get_if<int>(&earlier)) return *failed;
    }
    Scan scan{options, events, FileBatch{options.folder, {}}, {}, {}, {}, {}, {}, {}, {}};
    if (!options.dry_run) {
        // Until the manifest is in place the folder may hold a mix of this
        // scan's files and an earlier one's: the marker says so to collect
        // and submit, and goes when the last scan running into the folder
        // ends cleanly. With no other scan running, the temporaries of one
        // that was killed go now.
        HeldLock held;
        if (const auto error = take_lock(lock_path(options.folder), held.lock)) {
            events.problem(error->reason);
            return exit_status(error->kind);
        }
        // Rows of one folder come from one relaxation setting.
        auto earlier = earlier_rows(options, events);
        if (const int* failed = std::get_if<int>(&earlier)) return *failed;
        if (const auto error = claim_relax_settings(options.folder,
                                                    relax_settings_text(options.relax, options.relax_solvent),
                                                    std::get<std::vector<ManifestRow>>(earlier),
                                                    options.references)) {
            events.problem(error->reason);
            return exit_status(error->kind);
        }
        bool alone = false;
        if (const auto error = mark_scan_running(options.folder, scan.marker, alone)) {
            events.problem(error->reason);
            return status_file_error;
        }
        if (alone) {
            if (const std::size_t removed = remove_dead_temporaries(options.folder, is_scan_file_name))
                events.problem("removed " + std::to_string(removed) + " temporary file(s) that a stopped scan left in '" +
                               options.folder + "'");
        }
    }
    if (options.dry_run) {
        start_rows_on_standard_output(scan.rows);
    } else if (const auto problem = start_rows(options.folder, scan.rows)) {
        events.problem(*problem);
        return status_file_error;
    }
    const struct RowsClosed {
        ScanRows& rows;
        ~RowsClosed() { close_rows(rows); }
    } rows_closed{scan.rows};
    scan.progress.shown = events.progress_shown;
    scan.progress.molecules_total = molecule_total;
    std::set<std::string> stems;
    for (const ReadFile& input : inputs) {
        const std::size_t count = input.file.molecules.size();
        for (std::size_t k = 1; k <= count; ++k) {
            const ReadMolecule& read = input.file.molecules[k - 1];
            const auto titled =
                read.name.empty() && input.titles_name ? title_name(read.title, longest_stem) : std::nullopt;
            std::string stem = !read.name.empty() ? named_stem(read.name)
                               : titled           ? unused_name(*titled, stems)
                                                  : molecule_stem(input.path, k, count);
            if (!read.name.empty()) {
                // Named molecules are many to a file: a name met before (or
                // one with nothing file-safe in it) gets a number.
                if (stem.empty()) stem = molecule_stem(input.path, k, count);
                const std::string base = stem;
                for (int n = 2; stems.count(stem) != 0; ++n) stem = base + "_" + std::to_string(n);
            }
            // The stem names the job files, and the manifest and jobs.list
            // hold one name per line: a line end (or any control byte) in it
            // would break them.
            if (has_control_byte(stem)) {
                events.problem("'" + escaped(input.path) + "': the molecule name '" + escaped(stem) +
                          "' holds a control character; rename it");
                status = status_unreadable_molecule;
                continue;
            }
            if (stem.size() > longest_stem) {
                events.problem("'" + input.path + "': the molecule name '" + stem + "' is longer than " +
                          std::to_string(longest_stem) + " characters; rename the file");
                status = status_unreadable_molecule;
                continue;
            }
            if (!stems.insert(stem).second) {
                events.problem("'" + input.path + "': molecule " + std::to_string(k) + " would be named '" + stem +
                          "' like an earlier one; rename the file");
                status = status_unreadable_molecule;
                continue;
            }
            auto own = molecule_choices(options, input.path == "-" ? "standard input" : input.path, read);
            if (const auto* problem = std::get_if<std::string>(&own)) {
                events.problem(*problem);
                status = status_unreadable_molecule;
                continue;
            }
            const auto& [choices, comment] = std::get<0>(own);
            for (ScanJob& job : molecule_jobs(read.molecule, stem, comment, choices, options.references,
                                                  options.program->title_text)) {
                job.request.molecule_charge = read.charge;
                job.request.molecule_unpaired = read.unpaired_electrons.value_or(-1);
                JobText done = run_job(options, job, read.molecule, stem, k, starts, read.other_conformers);
                if (!read.note.empty()) done.row.message += (done.row.message.empty() ? "" : "; ") + read.note;
                if (done.start_missing) {
                    events.problem(done.row.message);
                    status = status_unreadable_molecule;
                }
                if (!keep(scan, std::move(done))) {
                    discard_files(scan.batch);
                    return status_file_error;
                }
            }
            ++scan.progress.molecules_done;
            show_progress(scan.progress, events);
        }
    }
    if (options.references) {
        for (const ScanJob& job : acid_jobs(options.choices.groups)) {
            JobText done = run_job(options, job, Molecule{}, "", 0, starts);
            if (done.start_missing) {
                events.problem(done.row.message);
                status = status_unreadable_molecule;
            }
            if (!keep(scan, std::move(done))) {
                discard_files(scan.batch);
                return status_file_error;
            }
        }
    }
    if (scan.progress.shown) events.progress("");
    if (!scan.to_relax.empty() && !relax_and_store(scan, xtb)) {
        discard_files(scan.batch);
        return status_file_error;
    }
    if (options.dry_run) {
        if (!finish_rows_on_standard_output(scan.rows)) {
            events.problem(std::string("can not write standard output: ") + std::strerror(errno));
            return status_file_error;
        }
        return status;
    }
    HeldLock held;
    if (const auto error = take_lock(lock_path(options.folder), held.lock)) {
        events.problem(error->reason);
        discard_files(scan.batch);
        return exit_status(error->kind);
    }
    if (!commit_held(scan)) {
        discard_files(scan.batch);
        return status_file_error;
    }
    if (const int written = write_merged_manifest(options, events, scan.rows, scan.changed_molecules);
        written != status_ok)
        return written;
    if (const auto error = unmark_scan(scan.marker)) {
        events.problem(error->reason);
        return status_file_error;
    }
    const auto note = placeholder_routes_note(*options.program, options.method1, options.method2);
    if (note && scan.progress.files_written > 0) events.problem(*note);
    return status;
}


}  // namespace adductprep
