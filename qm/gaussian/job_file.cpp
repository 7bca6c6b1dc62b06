#include "qm/gaussian/job_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "formats/records.hpp"
#include "formats/shown.hpp"
#include "formats/text.hpp"
#include "qm/gaussian/output_log.hpp"
#include "qm/gaussian/resources.hpp"
#include "qm/solvents.hpp"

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
    return "# guess=read geom=allcheck " + settings.method1 + " opt=(modredun,MaxCycles=500)" +
           (settings.frequencies ? " freq" : "") + " IOP(1/8=60,1/9=1) Integral(Grid=UltraFineGrid)";
}

// The solvents whose name in Gaussian 16's SCRF list differs from ours.
constexpr std::array<std::array<std::string_view, 2>, 1> solvent_spellings{{{"hexane", "n-hexane"}}};

std::string solvation_route(const JobSettings& settings) {
    std::string name = settings.solvent;
    for (const auto& [ours, gaussians] : solvent_spellings)
        if (ours == name) name = gaussians;
    if (settings.solvent_model == 1) return "# guess=read geom=allcheck " + settings.method2 + " scrf=(pcm,solvent=" + name + ")";
    return "# guess=read geom=allcheck " + settings.method2 + " scrf=(smd,solvent=" + name + ",dovacuum)";
}

void write_link0(Sink& sink, const JobSettings& settings) {
    write_record(sink, {"%mem=" + settings.memory});
    write_record(sink, {"%nprocshared=", settings.processor_count});
    const std::string checkpoint =
        settings.checkpoint_name.empty() ? gaussian_checkpoint_field(settings.job_name) : settings.checkpoint_name;
    write_record(sink, {"%chk=", std::string_view(checkpoint)});
}

void write_blank(Sink& sink) { write_record(sink, {" "}); }

std::string charge_line(const Outcome& geometry) {
    return std::to_string(geometry.charge) + " " + std::to_string(geometry.multiplicity);
}

// Rounded as the job file rounds it: 1000000 and more, or -100000 and less,
// needs more than the field.
constexpr std::size_t job_field_width = 14;
constexpr int job_field_decimals = 7;

bool fits_job_field(double coordinate) {
    if (std::fabs(coordinate) >= 1e7) return false;
    char digits[32];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, coordinate, std::chars_format::fixed, job_field_decimals);
    return static_cast<std::size_t>(written.ptr - digits) <= job_field_width;
}

}  // namespace

bool fits_job_field(Vec3 at) { return fits_job_field(at.x) && fits_job_field(at.y) && fits_job_field(at.z); }

std::optional<std::string> gaussian_settings_problem(const JobSettings& settings) {
    if (!solvent_named(settings.solvent))
        return "--solvent '" + settings.solvent + "': known solvents are " + known_solvent_names();
    return std::nullopt;
}

void write_separator_line(Sink& sink) {
    sink.text += "--Link1--\n";
    flush_if_full(sink);
}

void write_job_text(Sink& sink, const Outcome& geometry, const JobSettings& settings) {
    const Molecule& molecule = geometry.molecule;
    write_link0(sink, settings);
    write_route(sink, "# " + settings.method1 + " ");
    write_blank(sink);
    write_record(sink, {std::string_view(settings.title)});
    write_blank(sink);
    write_record(sink, {charge_line(geometry)});
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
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

namespace {

// A job file is read once, line by line, by three readers side by side:
// what an output is checked against (lenient: it takes what it can), the
// first job's geometry (strict: the first line that is not what a Cartesian
// job holds there stops it), and the Link 0 resources of every job.

// The number at the front of `text` after blanks and commas, taken off it.
std::optional<double> leading_number(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(" \t\r,");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

std::optional<int> leading_integer(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(" \t\r,");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// What an output is checked against: each job's method, the first job's
// charge, multiplicity, atoms as written and their positions.
struct FactsReader {
    // Stages of a job: before its route, in the route, the title, the
    // charge line, the atoms, done.
    enum Stage { before_route, route, title, charge, atoms, done } stage = before_route;
    JobFileFacts facts;
    std::string route_text;
    std::size_t job = 0;
    bool positions_read = true;  // every atom line so far gave three numbers

    void end_route() {
        facts.methods.resize(job);
        facts.methods.push_back(method_of_route(route_text));
        route_text.clear();
    }

    void take(std::string_view line) {
        const std::string_view bare = trimmed(line);
        if (bare == "--Link1--") {
            if (stage == route) end_route();
            facts.methods.resize(std::max(facts.methods.size(), job + 1));
            ++job;
            stage = before_route;
            return;
        }
        switch (stage) {
            case before_route:
                if (!bare.empty() && bare.front() == '#') {
                    route_text = line.substr(line.find('#'));
                    stage = route;
                }
                break;
            case route:
                if (bare.empty()) {
                    end_route();
                    stage = job == 0 ? title : done;
                } else {
                    // A route continued on the next line, after its one blank.
                    route_text += line.substr(!line.empty() && line[0] == ' ' ? 1 : 0);
                }
                break;
            case title:
                if (bare.empty()) stage = charge;
                break;
            case charge: {
                std::string_view rest = bare;
                facts.charge = leading_integer(rest);
                facts.multiplicity = leading_integer(rest);
                stage = atoms;
                break;
            }
            case atoms:
                if (bare.empty()) {
                    stage = done;
                } else {
                    const std::size_t symbol_end = std::min(bare.find_first_of(" \t\r,"), bare.size());
                    facts.symbols.emplace_back(bare.substr(0, symbol_end));
                    std::string_view rest = bare.substr(symbol_end);
                    const auto x = leading_number(rest);
                    const auto y = leading_number(rest);
                    const auto z = leading_number(rest);
                    if (x && y && z && positions_read) facts.positions.push_back(Vec3{*x, *y, *z});
                    else positions_read = false;
                }
                break;
            case done:
                break;
        }
    }

    JobFileFacts finish() {
        if (stage == route) end_route();
        facts.methods.resize(std::max(facts.methods.size(), job + 1));
        if (!positions_read) facts.positions.clear();
        return std::move(facts);
    }
};

// Fields separated by blanks or commas (Gaussian accepts either).
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (is_blank(line[i]) || line[i] == ',')) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i]) && line[i] != ',') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Angstrom; larger is a damaged file, and would not fit the page's integers.
constexpr double max_coordinate = 1e6;

std::optional<double> coordinate(std::string_view field) {
    const auto value = strict_number(field);
    return value && std::abs(*value) < max_coordinate ? value : std::nullopt;
}

// The first job's molecule specification: Link 0 lines (%...), the route
// (from its '#' line to a blank line), the title (to a blank line), the
// charge and multiplicity line, then one atom per line up to a blank line,
// the end of the file or "--Link1--".
struct GeometryReader {
    enum Stage { link0, route, title, charge, atoms, done } stage = link0;
    JobGeometry geometry;
    std::optional<Error> problem;

    // The problem on line `number`; an empty file has no line to name: its first.
    void fail(long number, std::string reason) { problem = Error{number > 0 ? number : 1, std::move(reason)}; }

    void take(std::string_view line, long number) {
        if (problem || stage == done) return;
        const std::string_view content = trimmed(line);
        switch (stage) {
            case link0:
                if (content.empty() || content.front() == '%') return;
                if (content.front() == '#') stage = route;
                else fail(number, "expected the route line ('#') or a Link 0 line ('%')");
                return;
            case route:
                if (content.empty()) stage = title;
                return;
            case title:
                if (content.empty()) stage = charge;
                return;
            case charge: {
                const auto fields = fields_of(line);
                if (fields.size() < 2 || !coordinate(fields[0]) || !coordinate(fields[1]))
                    fail(number, "expected the charge and the multiplicity");
                stage = atoms;
                return;
            }
            case atoms: {
                if (content.empty() || content.starts_with("--Link1--")) {
                    if (geometry.symbols.empty()) fail(number, "the molecule specification holds no atom");
                    stage = done;
                    return;
                }
                const auto fields = fields_of(content);
                std::size_t letters = 0;
                while (letters < fields[0].size() && std::isalpha(static_cast<unsigned char>(fields[0][letters])))
                    ++letters;
                const auto x = fields.size() == 4 ? coordinate(fields[1]) : std::nullopt;
                const auto y = fields.size() == 4 ? coordinate(fields[2]) : std::nullopt;
                const auto z = fields.size() == 4 ? coordinate(fields[3]) : std::nullopt;
                if (letters == 0 || !x || !y || !z) {
                    fail(number, "expected an atom: an element symbol and three Cartesian coordinates");
                    return;
                }
                geometry.symbols.emplace_back(fields[0].substr(0, letters));
                geometry.positions.push_back(Vec3{*x, *y, *z});
                return;
            }
            case done:
                return;
        }
    }

    // The file ended after line `last`.
    std::variant<JobGeometry, Error> finish(long last) {
        switch (stage) {
            case link0: fail(last, "the file ends before the route line ('#')"); break;
            case route: fail(last, "the file ends inside the route section"); break;
            case title: fail(last, "the file ends inside the title section"); break;
            case charge: fail(last, "the file ends before the charge and multiplicity line"); break;
            case atoms:
                if (!problem && geometry.symbols.empty()) fail(last, "the molecule specification holds no atom");
                break;
            case done: break;
        }
        if (problem) return std::move(*problem);
        return std::move(geometry);
    }
};

// "'<line>' <what>", the line shown on one line and cut when long.
std::string quoted_line(std::string_view line, std::string_view what) {
    std::string text = "'";
    text += on_one_line(line);
    text += "' ";
    text += what;
    return text;
}

// The largest %nprocshared (or %nproc) and %mem of the jobs, wherever a
// Link 0 line stands; the first that does not read stops it.
struct ResourcesReader {
    JobResources resources;
    std::optional<Error> problem;

    void take(std::string_view raw, long number) {
        if (problem) return;
        const std::string_view line = trimmed(raw);
        const auto equals = line.find('=');
        if (line.empty() || line.front() != '%' || equals == std::string_view::npos) return;
        const std::string_view key = trimmed(line.substr(1, equals - 1));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (same_letters(key, "nprocshared") || same_letters(key, "nproc")) {
            const auto cpus = strict_digits<long long>(value);
            if (cpus && *cpus >= 1 && *cpus <= std::numeric_limits<int>::max()) {
                resources.cpus = std::max(resources.cpus, static_cast<long>(*cpus));
            } else {
                problem = Error{number, quoted_line(line, "is not a processor count")};
            }
        } else if (same_letters(key, "mem")) {
            const auto mib = gaussian_memory_mib(value);
            if (mib) resources.memory_mib = std::max(resources.memory_mib, *mib);
            else problem = Error{number, quoted_line(line, "is not a memory size")};
        }
    }

    std::variant<JobResources, Error> finish() {
        if (problem) return std::move(*problem);
        return resources;
    }
};

}  // namespace

JobDescription read_job_file(std::string_view text) {
    FactsReader facts;
    GeometryReader geometry;
    ResourcesReader resources;
    TextLines lines{text};
    while (const auto line = take_line(lines)) {
        facts.take(*line);
        geometry.take(*line, lines.number);
        resources.take(*line, lines.number);
    }
    return JobDescription{facts.finish(), geometry.finish(lines.number), resources.finish()};
}

// Gaussian echoes the title into its output, where the reader looks for
// "Normal termination" and "Error termination" to tell where each job
// ends. A comment that holds those words would pass for an end of job, so
// "termination" in any letter case becomes "end"; control bytes (a tab, an
// escape, a carriage return) are dropped, as Gaussian reads a title as
// plain text.
std::string gaussian_title_text(std::string_view text) {
    constexpr std::string_view word = "termination";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto is_word = [&] {
            if (text.size() - i < word.size()) return false;
            for (std::size_t k = 0; k < word.size(); ++k) {
                char c = text[i + k];
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                if (c != word[k]) return false;
            }
            return true;
        };
        const auto byte = static_cast<unsigned char>(text[i]);
        if (is_word()) {
            out += "end";
            i += word.size();
            continue;
        }
        if (byte >= 0x20 && byte != 0x7f) out += text[i];
        ++i;
    }
    return out;
}

std::string gaussian_checkpoint_field(std::string_view job_name) {
    std::string field = std::string(job_name) + ".chk";
    if (field.size() < 25) field.resize(25, ' ');
    return field;
}

}  // namespace adductprep
