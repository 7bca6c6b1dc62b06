#pragma once
// The outside world of one run: standard input, standard output, standard
// error and named files. `main` connects it to the process; tests and the
// fuzzer run whole decks in-process with everything kept in memory.
#include <map>
#include <string>
#include <string_view>

#include "io/atomic_file.hpp"
#include "formats/line_source.hpp"
#include "formats/sink.hpp"

namespace adductprep {

struct Io {
    LineSource input;
    Sink out;
    Sink err;
    bool files_in_memory = false;              // keep created files in `files` instead of on disk
    std::map<std::string, std::string> files;  // path -> content of files created in memory
    std::string home;                          // HOME, empty when unset
};

// An output file being written, from open to close.
struct OutputFile {
    std::string path;
    Sink sink;
    ReplacedFile target;  // the temporary file (or device) behind `sink`
};

// Opens `name` (blanks trimmed, "~/" under HOME) to be replaced when
// complete (see atomic_file.hpp). A file that can not be created ends the
// run: 29 when a directory of the path does not exist, 9 when permission is
// denied, 74 otherwise.
OutputFile open_output_file(Io& io, std::string_view name);

// Writes out the rest and puts the file in place. A failed write ends the run
// with status 74; the temporary file is removed and an older file of that
// name stays as it was.
void close_output_file(Io& io, OutputFile& file);

// Gives up an open file, for a run stopped by something else: the name keeps
// its old file.
void abandon_output_file(OutputFile& file);

// Flushes standard output and standard error at the end of a run; a run that
// could not write its messages does not report success.
int finish_streams(Io& io, int status);

}  // namespace adductprep
