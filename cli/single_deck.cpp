#include "cli/single_deck.hpp"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/atomic_file.hpp"
#include "io/status.hpp"
#include "chem/build.hpp"
#include "qm/programs.hpp"
#include "formats/input_deck.hpp"
#include "formats/records.hpp"
#include "formats/shown.hpp"

namespace adductprep {

namespace {

// A refusal goes to standard output, or (too many valence bonds) into
// "error.dat"; either way no job file is written.
void report_refusal(Io& io, const Refusal& refusal) {
    if (refusal.target == RefusalTarget::error_report) {
        OutputFile file = open_output_file(io, "error.dat");
        append_message(file.sink.text, refusal.message);
        close_output_file(io, file);
        return;
    }
    append_message(io.out.text, refusal.message);
}

// Returns the path written.
std::string write_job_file(Io& io, const Deck& deck, const Outcome& outcome) {
    JobSettings settings;
    settings.checkpoint_name = deck.checkpoint_name;
    settings.processor_count = deck.processor_count;
    settings.solvent_model = deck.solvent_model;
    OutputFile file = open_output_file(io, deck.job_name);
    try {
        default_program().write_job(file.sink, outcome, settings);
    } catch (...) {  // out of memory half way: the old file stays
        abandon_output_file(file);
        throw;
    }
    close_output_file(io, file);
    return file.path;
}

void report_line(Sink& err, std::string_view line) {
    err.text += message_head().view();
    err.text += line;
    err.text += '\n';
}

void report_warnings(Sink& err, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) report_line(err, "warning: " + warning);
}

// A record's text on one line: its line breaks and the blanks that pad its
// numbers to their columns say nothing in a sentence.
std::string one_line(const Message& message) {
    std::string record;
    append_message(record, message);
    std::string line;
    for (const char c : record) {
        const bool blank = c == ' ' || c == '\n';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    return escaped(line);
}

std::string stop_line(std::string_view reason) { return "no job file: " + std::string(reason); }

std::string stop_line(const Refusal& refusal) {
    std::string line = stop_line(one_line(refusal.message));
    if (refusal.target == RefusalTarget::error_report) line += " (written to error.dat)";
    return line;
}

std::string counted(std::int32_t count, std::string_view noun) {
    std::string text = decimal(count);
    text += ' ';
    text += noun;
    if (count != 1) text += 's';
    return text;
}

// An atom as the user knows it: its symbol as read and its number ("O2").
std::string atom_named(const Molecule& molecule, std::int32_t atom) {
    const Symbol read = symbol(molecule, atom);
    std::string_view name = text(read);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return escaped(name) + decimal(atom);
}

// What was built, for -v: the group and its site, the site's neighbours, the
// bond, the hydrogen removed, charge and multiplicity.
std::string built_line(const Request& request, const Outcome& outcome) {
    const Molecule& molecule = outcome.molecule;
    const SiteSummary& site = outcome.site;
    const std::string neighbours = " (" + counted(site.heavy_count, "heavy neighbour") + ", " +
                                   counted(site.hydrogen_count, "hydrogen") + ")";
    std::string line;
    if (adds_group(request)) {
        line = "built " + std::string(name_of(request.group)) + " on " + atom_named(molecule, site.atom) +
               neighbours + ", bond " + fixed_decimals(site.bond_length, 2) + " A";
    } else {
        line = "no group added, site " + atom_named(molecule, site.atom) + neighbours;
    }
    if (outcome.removed_hydrogen != 0) {
        line += ", removed " + atom_named(molecule, outcome.removed_hydrogen) + " from " +
                atom_named(molecule, request.removal_atom);
    } else {
        line += ", no hydrogen removed";
    }
    line += ", charge " + decimal(outcome.charge) + ", multiplicity " + decimal(outcome.multiplicity);
    return line;
}

// Nothing when the deck ran to its end (a refusal included); the problem of
// a deck that does not read. A job file that can not be written throws.
std::optional<Error> run_deck(Io& io, const RunOptions& options) {
    auto read = read_input(io.input);
    if (Error* problem = std::get_if<Error>(&read)) return std::move(*problem);
    Input& input = std::get<Input>(read);
    report_warnings(io.err, input.warnings);
    const Request request = request_of(input.deck, options.bare_sites);
    // The deck's own checks come first, then the job file's name.
    if (const auto refusal = check_request(input.molecule, request)) {
        report_refusal(io, *refusal);
        if (options.verbose) report_line(io.err, stop_line(*refusal));
        return std::nullopt;
    }
    if (text_equal(input.deck.job_name, "")) {
        append_record(io.out.text, {"job file name is blank"});
        if (options.verbose) report_line(io.err, stop_line("job file name is blank"));
        return std::nullopt;
    }
    // Notes are printed as they arise: a molecule full of undefined element
    // pairs has millions of them.
    const NoteHandler print_note = [&io](const Message& note) {
        append_message(io.out.text, note);
        flush_if_full(io.out);
    };
    const Outcome outcome = build_geometry(std::move(input.molecule), request, print_note, default_program().position_fits);
    if (outcome.refusal) {
        report_refusal(io, *outcome.refusal);
        if (options.verbose) report_line(io.err, stop_line(*outcome.refusal));
        return std::nullopt;
    }
    std::string path;
    try {
        path = write_job_file(io, input.deck, outcome);
    } catch (const Error&) {
        // The diagnostic is out; say what would have been written.
        if (options.verbose) report_line(io.err, built_line(request, outcome) + ", job file not written");
        throw;
    }
    if (options.verbose) report_line(io.err, built_line(request, outcome) + ", wrote " + escaped(path));
    return std::nullopt;
}

}  // namespace

int run(Io& io, const RunOptions& options) {
    try {
        if (const auto problem = run_deck(io, options)) {
            report_line(io.err, problem->reason);
            return exit_status(problem->kind);
        }
    } catch (const Error& error) {
        if (!error.reported) report_line(io.err, error.reason);
        return exit_status(error.kind);
    } catch (const std::bad_alloc&) {
        // The message goes into room the sink reserved, without allocating.
        remove_pending_temporary();
        io.err.text.append(message_head().view());
        io.err.text.append("out of memory (error 71)\n");
        return status_out_of_memory;
    }
    return status_ok;
}

RunResult run_on_text(std::string input, std::string home, const RunOptions& options) {
    Io io;
    io.input = lines_from_text(std::move(input));
    io.files_in_memory = true;
    io.home = std::move(home);
    RunResult result;
    result.status = run(io, options);
    result.out = std::move(io.out.text);
    result.err = std::move(io.err.text);
    result.files = std::move(io.files);
    return result;
}

}  // namespace adductprep
