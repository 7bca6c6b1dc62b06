#include "workflow/affinity_table.hpp"

#include <array>
#include <charconv>

#include "formats/csv.hpp"

namespace adductprep {

namespace {

// No commas in the comment: a reader that does not skip it still sees one field.
constexpr std::string_view table_comment =
    "# adductprep collect: electronic energies only (SCF Done; no zero-point or thermal corrections; "
    "the route has no frequency job). gas = job 2 (re-optimisation); thf = job 3 (THF solvation). "
    "Hartree to 10 decimals; kJ/mol (1 hartree = 2625.4996 kJ/mol) and kcal/mol (4.184 kJ/kcal) to 2. "
    "adduct: affinity E(base) + E(acid) - E(adduct) (positive binds); "
    "anion: E(anion) + E(H+) - E(base); replacement: E(replacement) + E(H+) - E(base) - E(acid); E(H+) = 0. "
    "xtb = the same from the GFN2-xTB energies of scan --relax (relax_energy_hartree).\n";

constexpr std::string_view table_header =
    "molecule,title,kind,site,site_element,group,e_gas_hartree,e_thf_hartree,base_gas_hartree,"
    "base_thf_hartree,acid_gas_hartree,acid_thf_hartree,gas_kj_mol,gas_kcal_mol,thf_kj_mol,"
    "thf_kcal_mol,xtb_kj_mol,xtb_kcal_mol,status,message\n";

std::string optional_text(const std::optional<double>& value, int decimals) {
    return value ? fixed_text(*value, decimals) : std::string();
}

}  // namespace

std::string fixed_text(double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    // "-0.00" reads as a sign where there is none.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string affinity_table_text(const std::vector<Reaction>& reactions) {
    std::string out(table_comment);
    out += table_header;
    for (const Reaction& r : reactions) {
        const auto in_kj = [](const std::optional<double>& e) -> std::optional<double> {
            return e ? std::optional<double>(kj_per_mol(*e)) : std::nullopt;
        };
        const auto in_kcal = [](const std::optional<double>& e) -> std::optional<double> {
            return e ? std::optional<double>(kcal_per_mol(*e)) : std::nullopt;
        };
        const std::array<std::string, 20> fields{
            r.molecule, r.title, r.kind, r.site, r.site_element, r.group,
            optional_text(r.gas, 10), optional_text(r.thf, 10),
            optional_text(r.base_gas, 10), optional_text(r.base_thf, 10),
            optional_text(r.acid_gas, 10), optional_text(r.acid_thf, 10),
            optional_text(in_kj(r.energy_gas), 2), optional_text(in_kcal(r.energy_gas), 2),
            optional_text(in_kj(r.energy_thf), 2), optional_text(in_kcal(r.energy_thf), 2),
            optional_text(in_kj(r.energy_xtb), 2), optional_text(in_kcal(r.energy_xtb), 2),
            r.status, r.message};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            append_csv_field(out, fields[i]);
        }
        out += '\n';
    }
    return out;
}

}  // namespace adductprep
