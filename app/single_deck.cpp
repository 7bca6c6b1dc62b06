/*
 * Runs one deck: run_deck reads the molecule and deck from io.input, checks the request, builds
 * the geometry and writes notes, refusals and the job file through Io's sinks. run turns the
 * exceptions it knows into exit statuses. run_on_text drives the same path with the input held in
 * memory and files kept in memory, and returns the status, both streams and the files.
 */
#include "app/single_deck.hpp"

#include <new>

#include "app/atomic_file.hpp"
#include "app/status.hpp"
#include "chem/build.hpp"
#include "gaussian/job_file.hpp"
#include "text/input_deck.hpp"
#include "text/records.hpp"

namespace adductprep {

namespace {

void report_notes(Sink& out, const Outcome& outcome) {
    for (const Message& note : outcome.notes) {
        append_message(out.text, note);
        flush_if_full(out);
    }
}

// A refusal goes to standard output, or (too many valence bonds) into
// "error.dat"; either way no job file is written.
void report_refusal(Io& io, const Refusal& refusal) {
    if (refusal.target == RefusalTarget::error_file) {
        OutputFile file = open_output_file(io, "error.dat");
        append_message(file.sink.text, refusal.message);
        close_output_file(io, file);
        return;
    }
    append_message(io.out.text, refusal.message);
}

void write_job_file(Io& io, const Deck& deck, const Outcome& outcome) {
    JobSettings settings;
    settings.checkpoint_name = deck.checkpoint_name;
    settings.processor_count = deck.processor_count;
    settings.solvent_model = deck.solvent_model;
    OutputFile file = open_output_file(io, deck.job_name);
    try {
        write_job_text(file.sink, outcome, settings);
    } catch (...) {  // out of memory half way: the old file stays
        abandon_output_file(file);
        throw;
    }
    close_output_file(io, file);
}

// The order matters: a refused request is reported even when the job name is blank, and the
// build's notes are printed before any refusal the build itself returns.
void run_deck(Io& io, const RunOptions& options) {
    Input input = read_input(io.input);
    const Request request = request_of(input.deck, options.bare_sites);
    // The deck's own checks come first, then the job file's name.
    if (const auto refusal = check_request(input.molecule, request)) return report_refusal(io, *refusal);
    if (text_equal(input.deck.job_name, "")) {
        append_record(io.out.text, {"job file name is blank"});
        return;
    }
    // The molecule is moved into the build, while input.deck is still used afterwards for the job
    // settings.
    const Outcome outcome = build_geometry(std::move(input.molecule), request);
    report_notes(io.out, outcome);
    if (outcome.refusal) return report_refusal(io, *outcome.refusal);
    write_job_file(io, input.deck, outcome);
}

}  // namespace

// An input error prints its message and returns its own status, and Stop only carries a status.
// Any other exception passes to the caller.
int run(Io& io, const RunOptions& options) {
    try {
        run_deck(io, options);
    } catch (const InputError& error) {
        io.err.text += "adductprep: " + error.message + "\n";
        return error.status;
    } catch (const Stop& stop) {
        return stop.status;
    } catch (const std::bad_alloc&) {
        // The message goes into room the sink reserved, without allocating.
        remove_pending_temporary();
        io.err.text.append("adductprep: out of memory (error 71)\n");
        return status_out_of_memory;
    }
    return status_ok;
}

RunResult run_on_text(std::string input, std::string home, const RunOptions& options) {
    Io io;
    io.input = lines_from_text(std::move(input));
    // files_in_memory is set so that the run's files can be returned in result.files along with
    // both streams.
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
