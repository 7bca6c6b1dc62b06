#include "formats/sink.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "io/io.hpp"
#include "io/status.hpp"
#include "formats/records.hpp"

namespace adductprep {

namespace {

std::string trimmed(std::string_view name) {
    const auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = name.find_last_not_of(' ');
    return std::string(name.substr(first, last - first + 1));
}

std::string quoted(std::string_view path) {
    std::string text = "'";
    text += escape_control_bytes(path);
    text += '\'';
    return text;
}

}  // namespace

OutputFile open_output_file(Io& io, std::string_view name) {
    OutputFile file;
    file.path = trimmed(name);
    // The system would take the name only up to the NUL and create another file.
    if (file.path.find('\0') != std::string::npos) {
        std::string shown = file.path;
        for (std::size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at)) {
            shown.replace(at, 1, "\\0");
        }
        fail(io.err,
             Error{0, "can not create " + quoted(shown) + ": the name holds a NUL byte", ErrorKind::file, file.path});
    }
    if (file.path.starts_with("~/")) {
        if (io.home.empty()) {
            fail(io.err,
                 Error{0, "can not create " + quoted(file.path) + ": HOME is not set", ErrorKind::file, file.path});
        }
        file.path = io.home + file.path.substr(1);
    }
    if (io.files_in_memory) {
        io.files.erase(file.path);
        return file;
    }
    if (auto error = start_replacing(file.path, file.target)) fail(io.err, std::move(*error));
    file.sink = sink_to_fd(file.target.fd);
    return file;
}

void close_output_file(Io& io, OutputFile& file) {
    if (file.sink.fd < 0) {
        io.files[file.path] = std::move(file.sink.text);
        return;
    }
    flush(file.sink);
    file.sink.fd = -1;
    if (auto error = finish_replacing(file.target, file.sink.error)) fail(io.err, std::move(*error));
}

void abandon_output_file(OutputFile& file) {
    if (file.sink.fd < 0) return;
    file.sink.fd = -1;
    abandon_replacing(file.target);
}

int finish_streams(Io& io, int status) {
    if (!flush(io.out) && status == status_ok) {
        io.err.text += "adductprep: can not write standard output: ";
        io.err.text += std::strerror(io.out.error);
        io.err.text += '\n';
        status = status_file_error;
    }
    flush(io.err);
    return status;
}

}  // namespace adductprep
