#pragma once
// What the chemistry returns for a molecule and a request: the geometry to
// write, or a refusal, and in both cases the notes made on the way.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chem/molecule.hpp"

namespace adductprep {

// One item of a message: a text, an integer or a real, laid out by the
// front end as a free-form record.
using MessageItem = std::variant<std::string, std::int32_t, double>;
using Message = std::vector<MessageItem>;

// Where the notes of a run go: to a handler as they arise (the single-deck
// run prints them at once, so a molecule full of undefined element pairs
// costs no memory for them), or into a list kept in order.
struct NoteSink {
    std::vector<Message>* kept = nullptr;
    const std::function<void(const Message&)>* deliver = nullptr;

    NoteSink(std::vector<Message>& list) : kept(&list) {}
    NoteSink(const std::function<void(const Message&)>& handler) : deliver(&handler) {}

    void add(Message message) const {
        if (deliver != nullptr) {
            (*deliver)(message);
        } else {
            kept->push_back(std::move(message));
        }
    }
};

// Where a refusal is reported: with the run's other messages, or (too many
// valence bonds) in an error report of its own, which the front end keeps
// apart from the messages.
enum class RefusalTarget { standard_output, error_report };

struct Refusal {
    Message message;
    RefusalTarget target = RefusalTarget::standard_output;
};

// An atom the run adds: the bonding atom, then a boron group's substituents.
struct AddedAtom {
    std::string_view symbol;  // "H", "Li", "B" or "F"
    Vec3 position;
};

// How the site looked to the placement: what the table key and the rule came from.
struct SiteSummary {
    std::int32_t atom = 0;
    std::int32_t heavy_count = 0;     // a stand-in hydrogen of a bare site counts here
    std::int32_t hydrogen_count = 0;
    double bond_length = 0.0;         // site to added atom, 0 when nothing is added
};

struct Outcome {
    std::vector<Message> notes;       // in the order they arose, unless a handler took them
    std::optional<Refusal> refusal;   // set: nothing is to be written

    // The geometry, when not refused: the molecule's atoms in input order
    // (positions as moved) less `removed_hydrogen`, then `added`.
    Molecule molecule;
    std::int32_t removed_hydrogen = 0;         // 0 when none left the molecule
    std::vector<AddedAtom> added;
    std::vector<std::int32_t> moved_hydrogens;  // ascending atom numbers
    SiteSummary site;
    std::int32_t charge = 0;
    std::int32_t multiplicity = 1;
};

inline bool refused(const Outcome& outcome) { return outcome.refusal.has_value(); }

}  // namespace adductprep
