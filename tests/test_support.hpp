/*
 * Turns a DeckSpec into the text of an input deck and passes that text to run_on_text, so a test
 * can run the program in process from a few fields. The atom count, atom lines, labelled sections
 * and file settings are laid out in one fixed order.
 */
#pragma once
// Builds input decks for in-process runs.
#include <string>
#include <vector>

#include "cli/single_deck.hpp"

namespace adductprep::testing {

struct AtomLine {
    std::string symbol;
    double x, y, z;
};

// Every field has a default, so a test sets only what it varies; the deck's atom count is always
// taken from atoms.size().
struct DeckSpec {
    std::vector<AtomLine> atoms;
    int run_mode = 0;
    int site_atom = 1;
    int removal_atom = 0;
    std::string group = "H";
    std::string filename = "job.com";
    std::string chkfile = "job.chk";
    int nproc_shared = 8;
    int solvent_model = 1;
};

// The deck as a chemist would type it, with label lines between the values.
inline std::string deck_text(const DeckSpec& d) {
    std::string text = std::to_string(d.atoms.size()) + "\ntitle\n";
    for (const AtomLine& a : d.atoms) {
        // std::to_string prints six decimals, so 1.151 is written as 1.151000.
        text += a.symbol + " " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.z) + "\n";
    }
    // Each value follows its label line and a blank line closes each section; the files section
    // holds four lines: file name, checkpoint, processor count, solvent model.
    text += "run mode\n" + std::to_string(d.run_mode) + "\n\nsite atom\n" + std::to_string(d.site_atom) +
            "\n\nremoval atom\n" + std::to_string(d.removal_atom) + "\n\ngroup\n" + d.group +
            "\n\nfiles\n" + d.filename + "\n" + d.chkfile + "\n" + std::to_string(d.nproc_shared) + "\n" +
            std::to_string(d.solvent_model) + "\n";
    return text;
}

inline RunResult run_deck(const DeckSpec& d) { return run_on_text(deck_text(d)); }

}  // namespace adductprep::testing
