#include "workflow/checked_output.hpp"

#include <cerrno>
#include <optional>
#include <string_view>
#include <variant>

#include "io/whole_file.hpp"
#include "workflow/job_outputs.hpp"

namespace adductprep {

namespace {

std::string stem_of(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
    return file.substr(0, dot);
}

// "neither x.log nor x.out exists": the output names a job file's stem leads to.
std::string missing_outputs_text(const std::string& stem, const Program& program) {
    const auto& extensions = program.output_extensions;
    if (extensions.size() == 1) return stem + std::string(extensions.front()) + " does not exist";
    std::string text = "neither ";
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) text += i + 1 == extensions.size() ? " nor " : ", ";
        text += stem + std::string(extensions[i]);
    }
    return text + " exists";
}

CheckedOutput unusable(SpeciesEnergy energy) { return CheckedOutput{std::move(energy), {}}; }

}  // namespace

// Nothing from an output that is not the job's is taken: a stale output
// (older than its job file, or of a job file the scan did not write) and
// one whose molecule or methods are not the job file's are reported as such.
CheckedOutput read_checked_output(const std::string& dir, const ManifestRow& row, const Program& program,
                                  std::vector<char>& buffer) {
    const FoundOutput found = find_job_output(dir, row, program);
    if (!found.problem.empty()) {
        SpeciesEnergy stale = without_energy(found.problem, found.message);
        stale.output = found.output;
        return unusable(std::move(stale));
    }
    const std::string stem = stem_of(row.file);
    for (const std::string_view extension : program.output_extensions) {
        const std::string name = stem + std::string(extension);
        auto read = program.read_output_file(joined_path(dir, name), buffer);
        if (auto* error = std::get_if<Error>(&read)) {
            if (error->system_error == ENOENT) continue;
            SpeciesEnergy unread = without_energy(
                status_unreadable, error->system_error == 0 ? name + " is not a regular file"
                                                            : "can not read " + name + ": " + error->reason);
            unread.output = name;
            return unusable(std::move(unread));
        }
        OutputLog& log = std::get<OutputLog>(read);
        SpeciesEnergy energy = species_energy(log, name, program);
        energy.output = name;
        if (energy.status != status_ok_text) return unusable(std::move(energy));
        auto job_text = read_whole_file(joined_path(dir, row.file));
        std::optional<std::string> mismatch;
        if (auto* error = std::get_if<int>(&job_text))
            mismatch = name + ": the job file " + row.file + " can not be read (" + read_error_text(*error) +
                       "), so the output can not be checked";
        else
            mismatch = output_mismatch(log, program.read_job_file(std::get<std::string>(job_text)).facts, row, name);
        if (!mismatch) return CheckedOutput{std::move(energy), std::move(log)};
        SpeciesEnergy rejected = without_energy(status_mismatch, *mismatch);
        rejected.output = name;
        return unusable(std::move(rejected));
    }
    return unusable(without_energy(status_missing_output, missing_outputs_text(stem, program)));
}

}  // namespace adductprep
