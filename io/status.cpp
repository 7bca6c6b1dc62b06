#include "io/status.hpp"

#include "formats/sink.hpp"

namespace adductprep {

void fail(Sink& err, int status, std::string_view message) {
    err.text += "adductprep: ";
    err.text += message;
    err.text += '\n';
    throw Stop{status};
}

}  // namespace adductprep
