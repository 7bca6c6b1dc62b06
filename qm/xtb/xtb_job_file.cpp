#include "qm/xtb/xtb_job_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "qm/output.hpp"
#include "qm/xtb/xtb_job.hpp"
#include "formats/text.hpp"
#include "qm/solvents.hpp"

namespace adductprep {

namespace {

// Our solvents that xtb 6's ALPB has parameters for, as it names them.
constexpr std::array<std::array<std::string_view, 2>, 13> alpb_solvents{{
    {"thf", "thf"}, {"water", "water"}, {"acetonitrile", "acetonitrile"}, {"dichloromethane", "ch2cl2"},
    {"chloroform", "chcl3"}, {"toluene", "toluene"}, {"benzene", "benzene"}, {"methanol", "methanol"},
    {"acetone", "acetone"}, {"dmso", "dmso"}, {"dmf", "dmf"}, {"diethylether", "ether"}, {"hexane", "hexane"},
}};

std::string_view alpb_name(std::string_view solvent) {
    for (const auto& [ours, alpb] : alpb_solvents)
        if (ours == solvent) return alpb;
    return {};
}

// The value after `option` in the command line, when it is there and whole.
std::optional<int> option_value(const std::vector<std::string_view>& words, std::string_view option) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == option) return strict_integer<int>(words[i + 1]);
    return std::nullopt;
}

struct XtbJob {
    std::vector<std::string_view> arguments;  // of the comment line
    JobGeometry geometry;
};

// The count, the comment line, then one "symbol x y z" line per atom; blank
// lines after them are allowed.
std::variant<XtbJob, Error> read_job(std::string_view text) {
    const std::vector<std::string_view> lines = lines_of(text);
    XtbJob job;
    const auto count_words = lines.empty() ? std::vector<std::string_view>{} : words_of(lines[0]);
    const auto count = count_words.size() == 1 ? strict_integer<long>(count_words[0]) : std::nullopt;
    if (!count || *count < 1) return Error{1, "is not the number of atoms"};
    if (lines.size() < 2) return Error{2, "the command line is missing"};
    job.arguments = words_of(lines[1]);
    for (long atom = 0; atom < *count; ++atom) {
        const std::size_t at = static_cast<std::size_t>(atom) + 2;
        const long line = static_cast<long>(at) + 1;
        if (at >= lines.size()) return Error{line, "the file ends before atom " + std::to_string(atom + 1)};
        const auto words = words_of(lines[at]);
        const auto x = words.size() == 4 ? strict_number(words[1]) : std::nullopt;
        const auto y = words.size() == 4 ? strict_number(words[2]) : std::nullopt;
        const auto z = words.size() == 4 ? strict_number(words[3]) : std::nullopt;
        if (!x || !y || !z || atomic_number_of_symbol(words[0]) == 0)
            return Error{line, "is not an element symbol with three coordinates"};
        job.geometry.symbols.emplace_back(words[0]);
        job.geometry.positions.push_back(Vec3{*x, *y, *z});
    }
    for (std::size_t at = static_cast<std::size_t>(*count) + 2; at < lines.size(); ++at)
        if (!words_of(lines[at]).empty())
            return Error{static_cast<long>(at) + 1, "follows the last atom"};
    return job;
}

}  // namespace

void write_xtb_job(Sink& sink, const Outcome& geometry, const JobSettings& settings) {
    XtbSettings xtb;
    // The job file's solvation: the settings' solvent by ALPB, xtb's own
    // implicit solvent, for either solvent model the settings can name (PCM, SMD).
    if (const std::string_view name = alpb_name(settings.solvent); !name.empty()) xtb.solvent = std::string(name);
    if (settings.solvent_model != 1 && settings.solvent_model != 2) xtb.solvent.clear();
    std::vector<std::string> arguments = xtb_arguments(xtb, geometry.charge, geometry.multiplicity - 1);
    arguments.erase(arguments.begin());  // the input: the job file itself
    if (settings.processor_count > 0) {
        arguments.emplace_back("-P");
        arguments.push_back(std::to_string(settings.processor_count));
    }
    std::string command;
    for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + argument;
    sink.text += xtb_input_text(job_atoms(geometry), command);
    flush_if_full(sink);
}

std::string xtb_title_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) out += c;
    }
    return out;
}

bool xtb_position_fits(Vec3 position) {
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

JobDescription read_xtb_job_file(std::string_view text) {
    JobDescription description;
    auto read = read_job(text);
    if (auto* problem = std::get_if<Error>(&read)) {
        description.geometry = *problem;
        description.resources = std::move(*problem);
        return description;
    }
    XtbJob& job = std::get<XtbJob>(read);
    const auto gfn = option_value(job.arguments, "--gfn");
    description.facts.methods.push_back("gfn" + std::to_string(gfn.value_or(2)) + "-xtb");
    description.facts.charge = option_value(job.arguments, "--chrg");
    if (const auto unpaired = option_value(job.arguments, "--uhf")) description.facts.multiplicity = *unpaired + 1;
    description.facts.symbols = job.geometry.symbols;
    description.resources = [&]() -> std::variant<JobResources, Error> {
        JobResources resources;
        for (const std::string_view option : {"-P", "--parallel"}) {
            if (std::find(job.arguments.begin(), job.arguments.end(), option) == job.arguments.end()) continue;
            const auto count = option_value(job.arguments, option);
            if (!count || *count < 1) return Error{2, std::string(option) + " is not followed by a processor count"};
            resources.cpus = *count;
        }
        return resources;
    }();
    description.geometry = std::move(job.geometry);
    return description;
}

bool xtb_memory_size(std::string_view) { return true; }

std::optional<std::string> xtb_settings_problem(const JobSettings& settings) {
    if (!solvent_named(settings.solvent))
        return "--solvent '" + settings.solvent + "': known solvents are " + known_solvent_names();
    if (alpb_name(settings.solvent).empty()) {
        std::string known;
        for (const auto& [ours, alpb] : alpb_solvents) {
            if (!known.empty()) known += ", ";
            known += ours;
        }
        return "--solvent " + settings.solvent + ": xtb's ALPB has no parameters for it; it has " + known;
    }
    return std::nullopt;
}

}  // namespace adductprep
