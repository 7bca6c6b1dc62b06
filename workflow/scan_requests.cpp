#include "workflow/scan_requests.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "chem/adduct_lengths.hpp"
#include "chem/bond_limits.hpp"
#include "chem/donor_sites.hpp"
#include "chem/neighbours.hpp"
#include "chem/symmetry.hpp"
#include "formats/text.hpp"

namespace adductprep {

namespace {

bool in_range(const Molecule& molecule, std::int32_t atom) { return atom >= 1 && atom <= atom_count(molecule); }

bool is_usual_acid_site(Element e) { return e == Element::O || e == Element::N || e == Element::S || e == Element::P; }

// "N1", "Cl12"; "X9" for a listed number that is not an atom of the molecule.
std::string atom_label(const Molecule& molecule, std::int32_t atom) {
    const std::string element(in_range(molecule, atom) ? trimmed(text(symbol(molecule, atom))) : "X");
    return (element.empty() ? std::string("X") : element) + std::to_string(atom);
}

Request request_for(std::int32_t run_mode, std::int32_t site, Group group, bool bare_sites) {
    Request request;
    request.run_mode = run_mode;
    request.site_atom = site;
    request.removal_atom = run_mode == 0 ? 0 : site;
    request.group = group;
    request.group_name = std::string(name_of(group));
    request.bare_sites = bare_sites;
    return request;
}

// The title is one record of the job file: a leading blank and at most 79
// characters, so a long comment is cut to leave room for what was built.
std::string with_comment(std::string_view comment, std::string_view stem, const std::string& what,
                         TitleText title_text) {
    constexpr std::size_t title_limit = 79;
    const std::string tail = " - " + what;
    const std::string neutral = title_text(comment);
    const std::string neutral_stem = title_text(stem);
    std::string_view head = neutral.empty() ? neutral_stem : neutral;
    const std::size_t room = title_limit > tail.size() ? title_limit - tail.size() : 0;
    if (head.size() > room) head = head.substr(0, room);
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    return std::string(head) + tail;
}

}  // namespace

std::string_view name_of(JobKind kind) {
    switch (kind) {
        case JobKind::adduct: return "adduct";
        case JobKind::anion: return "anion";
        case JobKind::replacement: return "replacement";
        case JobKind::base: return "base";
        case JobKind::acid: return "acid";
    }
    return "";
}

std::vector<std::int32_t> adduct_sites(const Molecule& molecule, const ScanChoices& choices) {
    return adduct_sites(molecule, choices, bond_graph(molecule));
}

namespace {

// The bond graph lists what the atom-by-atom searches would find only when
// it was made from every atom the molecule counts.
bool graph_fits(const Molecule& molecule, const BondGraph& graph) {
    return molecule.positions.size() == graph.size() && molecule.elements.size() == graph.size();
}

}  // namespace

std::vector<std::int32_t> adduct_sites(const Molecule& molecule, const ScanChoices& choices, const BondGraph& graph) {
    if (choices.sites == SiteChoice::listed) return choices.listed_sites;
    const bool fits = graph_fits(molecule, graph);
    std::vector<std::int32_t> sites;
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
        const Element e = element(molecule, atom);
        const auto donor = [&] {
            const DonorSite site = fits ? donor_site(molecule, atom, graph[static_cast<std::size_t>(atom - 1)])
                                        : donor_site(molecule, atom);
            return site.verdict == DonorVerdict::donor;
        };
        const bool wanted = choices.sites == SiteChoice::all_heavy ? e != Element::H : donor();
        if (wanted) sites.push_back(atom);
    }
    return sites;
}

std::string not_offered_note(const Molecule& molecule, std::int32_t atom) {
    if (!in_range(molecule, atom)) return {};
    const DonorSite site = donor_site(molecule, atom);
    const std::string element(trimmed(text(symbol(molecule, atom))));
    const auto one_decimal = [](double degrees) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed, 1).ptr;
        return std::string(buffer, end);
    };
    const std::string head = "not offered by --sites auto: ";
    switch (site.verdict) {
        case DonorVerdict::donor: return {};
        case DonorVerdict::hydrogen: return head + "a hydrogen";
        case DonorVerdict::planar_nitrogen:
            return head + element + " with three neighbours in a plane (angles sum " + one_decimal(site.degrees) +
                   " degrees) has no lone pair to give";
        case DonorVerdict::linear_nitrogen:
            return head + element + " with two neighbours in a line (" + one_decimal(site.degrees) +
                   " degrees) has no lone pair to give";
        case DonorVerdict::no_lone_pair_left:
            return head + element + " with " + std::to_string(site.neighbours) +
                   " neighbours has no lone pair left to give";
        case DonorVerdict::not_a_donor_element: break;
    }
    if (element_of(text(symbol(molecule, atom))) == Element::C) {
        return head + "a carbon gives a lone pair only with one neighbour and no hydrogen";
    }
    return head + (element.empty() ? std::string("this atom") : element) + " is not a donor element";
}

std::vector<std::int32_t> acid_sites(const Molecule& molecule, const ScanChoices& choices) {
    return acid_sites(molecule, choices, bond_graph(molecule));
}

std::vector<std::int32_t> acid_sites(const Molecule& molecule, const ScanChoices& choices, const BondGraph& graph) {
    const bool fits = graph_fits(molecule, graph);
    std::vector<std::int32_t> sites;
    std::vector<Message> notes;  // the jobs report their own notes
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
        const Element e = element(molecule, atom);
        // A hydrogen centre would find itself among its hydrogens.
        const bool wanted = choices.all_acid_sites ? e != Element::H : is_usual_acid_site(e);
        if (!wanted) continue;
        // The graph holds the pairs that have a limit; an element without
        // one bonds only a hydrogen at its very place, which the search
        // over every atom finds.
        bool bears_hydrogen = false;
        if (fits && bond_limit(e, Element::H)) {
            for (const std::int32_t j : graph[static_cast<std::size_t>(atom - 1)])
                bears_hydrogen = bears_hydrogen || element(molecule, j) == Element::H;
        } else {
            bears_hydrogen = !bonded_hydrogens(molecule, atom, notes).empty();
        }
        if (bears_hydrogen) sites.push_back(atom);
    }
    return sites;
}

std::vector<ClassSite> one_site_per_class(const std::vector<std::int32_t>& sites,
                                          const std::vector<std::int32_t>& classes, bool all_equivalent) {
    std::vector<ClassSite> chosen;
    std::map<std::int32_t, std::int32_t> first_of_class;
    std::vector<std::int32_t> ordered = sites;
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    // The members of every class, ascending, gathered in one pass (only
    // when there is a site to give them to).
    std::vector<std::vector<std::int32_t>> members;
    if (!ordered.empty()) {
        std::int32_t class_count = 0;
        for (const std::int32_t c : classes) class_count = std::max(class_count, c + 1);
        members.resize(static_cast<std::size_t>(class_count));
        for (std::size_t i = 0; i < classes.size(); ++i)
            members[static_cast<std::size_t>(classes[i])].push_back(static_cast<std::int32_t>(i + 1));
    }
    for (const std::int32_t site : ordered) {
        const bool atom = site >= 1 && static_cast<std::size_t>(site) <= classes.size();
        if (!atom) {
            chosen.push_back({site, {site}});
            continue;
        }
        const std::int32_t own = classes[static_cast<std::size_t>(site - 1)];
        if (!all_equivalent && !first_of_class.emplace(own, site).second) continue;
        // The site first, then the others ascending.
        std::vector<std::int32_t> equivalent{site};
        for (const std::int32_t other : members[static_cast<std::size_t>(own)])
            if (other != site) equivalent.push_back(other);
        chosen.push_back({site, std::move(equivalent)});
    }
    return chosen;
}

std::vector<ScanJob> molecule_jobs(const Molecule& molecule, std::string_view stem, std::string_view comment,
                                   const ScanChoices& choices, bool references, TitleText title_text) {
    std::vector<ScanJob> jobs;
    const std::string base(stem);
    if (references) {
        ScanJob job;
        job.kind = JobKind::base;
        job.name = base + "_base";
        job.title = with_comment(comment, stem, "free molecule", title_text);
        jobs.push_back(std::move(job));
    }
    const BondGraph graph = bond_graph(molecule);
    const std::vector<std::int32_t> classes = symmetry_classes(molecule, graph);
    for (const ClassSite& site :
         one_site_per_class(adduct_sites(molecule, choices, graph), classes, choices.all_equivalent)) {
        const std::string label = atom_label(molecule, site.site);
        for (const Group group : choices.groups) {
            const std::string group_name(name_of(group));
            jobs.push_back({JobKind::adduct, site.site, group, request_for(0, site.site, group, choices.bare_sites),
                            site.equivalent, base + "_" + label + "_" + group_name,
                            with_comment(comment, stem, group_name + " on " + label, title_text), {}});
            if (choices.sites == SiteChoice::listed) jobs.back().note = not_offered_note(molecule, site.site);
        }
    }
    if (!choices.anions && !choices.replacements) return jobs;
    const std::vector<ClassSite> acids = one_site_per_class(acid_sites(molecule, choices, graph), classes,
                                                            choices.all_equivalent);
    if (choices.anions) {
        for (const ClassSite& site : acids) {
            const std::string label = atom_label(molecule, site.site);
            // Run mode 1 with H: the hydrogen with the most electronegative
            // surroundings leaves, the one a base takes first.
            jobs.push_back({JobKind::anion, site.site, Group::H, request_for(1, site.site, Group::H, choices.bare_sites),
                            site.equivalent, base + "_" + label + "_anion",
                            with_comment(comment, stem, "anion, H+ removed from " + label, title_text), {}});
        }
    }
    if (choices.replacements) {
        for (const ClassSite& site : acids) {
            const std::string label = atom_label(molecule, site.site);
            for (const Group group : choices.groups) {
                // A proton in place of the hydrogen is the free molecule again.
                if (group == Group::H) continue;
                const std::string group_name(name_of(group));
                jobs.push_back({JobKind::replacement, site.site, group,
                                request_for(2, site.site, group, choices.bare_sites), site.equivalent,
                                base + "_" + label + "_" + group_name + "_replace",
                                with_comment(comment, stem, group_name + " replaces H on " + label, title_text), {}});
            }
        }
    }
    return jobs;
}

std::vector<ScanJob> acid_jobs(const std::vector<Group>& groups) {
    std::vector<ScanJob> jobs;
    for (const Group group : groups) {
        ScanJob job;
        job.kind = JobKind::acid;
        job.group = group;
        const std::string name(name_of(group));
        job.name = group == Group::H ? std::string() : "acid_" + name;
        job.title = group == Group::H || group == Group::Li ? name + "+" : name;
        if (group != Group::H) job.title += " (isolated acid)";
        jobs.push_back(std::move(job));
    }
    return jobs;
}

std::string molecule_stem(std::string_view path, std::size_t k, std::size_t count) {
    std::string stem = "stdin";
    if (path != "-") {
        const auto slash = path.rfind('/');
        std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
        const auto dot = file.rfind('.');
        if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
        stem = std::string(file);
    }
    if (count > 1) {
        stem += '_';
        stem += std::to_string(k);
    }
    return stem;
}

std::optional<std::string> title_name(std::string_view title, std::size_t longest) {
    std::string name;
    bool blank = false;
    for (const char c : title) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !name.empty()) name += '_';
        blank = false;
        const bool usable = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '.';
        if (!usable) return std::nullopt;
        name += c;
    }
    if (name.empty() || name.front() == '.' || name.front() == '-' || name.size() > longest) return std::nullopt;
    return name;
}

std::string unused_name(const std::string& name, const std::set<std::string>& used) {
    if (!used.contains(name)) return name;
    for (std::size_t k = 2;; ++k) {
        std::string next = name + '_' + std::to_string(k);
        if (!used.contains(next)) return next;
    }
}

std::string message_text(const Message& message) {
    std::string line;
    for (const MessageItem& item : message) {
        std::string piece;
        if (const auto* words = std::get_if<std::string>(&item)) {
            piece = trimmed(*words);
        } else {
            char buffer[32];
            const auto result = std::holds_alternative<std::int32_t>(item)
                                    ? std::to_chars(buffer, buffer + sizeof buffer, std::get<std::int32_t>(item))
                                    : std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(item));
            piece.assign(buffer, result.ptr);
        }
        if (piece.empty()) continue;
        if (!line.empty()) line += ' ';
        line += piece;
    }
    return line;
}

std::string named_stem(std::string_view name) {
    std::string stem;
    for (const char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '+' || c == '-' || c == '_';
        const char put = kept && !(stem.empty() && (c == '.' || c == '-')) ? c : '_';
        if (put == '_' && !stem.empty() && stem.back() == '_') continue;
        stem += put;
    }
    if (stem.size() > longest_name) stem.resize(longest_name);
    while (!stem.empty() && stem.back() == '_') stem.pop_back();
    if (stem.find_first_not_of('_') == std::string::npos) stem.clear();
    return stem;
}

std::string row_message_text(const Message& message) {
    const std::string text = message_text(message);
    const auto* head = message.empty() ? nullptr : std::get_if<std::string>(&message.front());
    if (head == nullptr || message.size() != 4) return text;
    const auto* site = std::get_if<std::string>(&message[1]);
    const auto* heavy = std::get_if<std::int32_t>(&message[2]);
    const auto* hydrogens = std::get_if<std::int32_t>(&message[3]);
    if (site == nullptr || heavy == nullptr || hydrogens == nullptr) return text;
    // The atom of each group that bonds to the site, in the order of Group.
    constexpr std::string_view bonding_atom[] = {"H", "Li", "B", "B"};
    constexpr std::string_view acid[] = {"H+", "Li+", "BH3", "BF3"};
    for (const Group group : {Group::H, Group::Li, Group::BH3, Group::BF3}) {
        if (trimmed(*head) != missing_length_message(group)) continue;
        const std::string element(trimmed(*site));
        const auto count = [](std::int32_t n, std::string_view one, std::string_view many) {
            return std::to_string(n) + " " + std::string(n == 1 ? one : many);
        };
        return "no " + std::string(bonding_atom[static_cast<int>(group)]) + "-" + element + " bond length for " +
               std::string(acid[static_cast<int>(group)]) + " on " + element + " with " + count(*heavy, "heavy neighbour", "heavy neighbours") +
               " and " + count(*hydrogens, "hydrogen", "hydrogens") + " (" + text + ")";
    }
    return text;
}

}  // namespace adductprep
