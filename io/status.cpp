#include "io/status.hpp"

#include <utility>

#include "formats/sink.hpp"

namespace adductprep {

void fail(Sink& err, Error error) {
    err.text += message_head().view();
    err.text += error.reason;
    err.text += '\n';
    error.reported = true;
    throw std::move(error);
}

}  // namespace adductprep
