// Microbenchmarks of the per-atom work: the list-directed read of an atom
// line (general and common-shape paths), the 14-column coordinate field, a whole atom line, the neighbour
// search and the electronegativity sum over a large molecule, and a whole
// in-memory run, and one job file of a large molecule by each program.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/list_read.hpp"
#include "chem/molecule.hpp"
#include "formats/records.hpp"
#include "cli/single_deck.hpp"
#include "chem/neighbours.hpp"
#include "chem/electronegativity.hpp"
#include "qm/programs.hpp"

namespace {

using namespace adductprep;

struct Atom {
    const char* symbol;
    double x, y, z;
};

constexpr std::array<Atom, 6> methanol = {{{"C", -0.046520, 0.663070, 0.0},
                                           {"O", -0.046520, -0.755570, 0.0},
                                           {"H", -1.086520, 0.976070, 0.0},
                                           {"H", 0.437480, 1.070070, 0.888860},
                                           {"H", 0.437480, 1.070070, -0.888860},
                                           {"H", 0.861480, -1.084470, 0.0}}};
constexpr std::array<Atom, 4> formaldehyde = {{{"C", 0.0, 0.0, -0.529},
                                               {"O", 0.0, 0.0, 0.676},
                                               {"H", 0.0, 0.935, -1.116},
                                               {"H", 0.0, -0.935, -1.116}}};

// Methanol and formaldehyde copies alternating on a cubic grid 6 Angstrom
// apart, as the deck generator lays them out (without its jitter).
std::vector<Atom> grid_atoms(std::size_t count) {
    std::vector<Atom> atoms;
    atoms.reserve(count);
    std::size_t side = 1;
    while (side * side * side * 5 < count) ++side;
    const double centre = static_cast<double>(side - 1) * 3.0;
    for (std::size_t n = 0; atoms.size() < count; ++n) {
        const double gx = static_cast<double>(n % side) * 6.0 - centre;
        const double gy = static_cast<double>(n / side % side) * 6.0 - centre;
        const double gz = static_cast<double>(n / side / side) * 6.0 - centre;
        const auto add = [&](const auto& molecule) {
            for (const Atom& a : molecule) {
                if (atoms.size() < count) atoms.push_back({a.symbol, a.x + gx, a.y + gy, a.z + gz});
            }
        };
        if (n % 2 == 0) {
            add(methanol);
        } else {
            add(formaldehyde);
        }
    }
    return atoms;
}

std::string atom_lines(const std::vector<Atom>& atoms) {
    std::string text;
    char line[96];
    for (const Atom& a : atoms) {
        const int n = std::snprintf(line, sizeof line, "%-2s  %12.6f  %12.6f  %12.6f\n", a.symbol, a.x, a.y, a.z);
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

Molecule grid_molecule(std::size_t count) {
    Molecule molecule;
    for (const Atom& a : grid_atoms(count)) {
        Symbol symbol = {a.symbol[0], a.symbol[1] == '\0' ? ' ' : a.symbol[1]};
        add_atom(molecule, symbol, {a.x, a.y, a.z});
    }
    return molecule;
}

// One general free-form read per atom line: a 2-character symbol and three reals.
void BM_free_form_read_atom_line(benchmark::State& state) {
    constexpr std::size_t lines = 4096;
    LineSource input = lines_from_text(atom_lines(grid_atoms(lines)));
    std::size_t read = 0;
    for (auto _ : state) {
        if (read == lines) {  // start over on the same text
            input.pos = 0;
            read = 0;
        }
        Symbol symbol = {' ', ' '};
        Vec3 xyz;
        auto problem = free_form_read(input, {std::span<char>(symbol), &xyz.x, &xyz.y, &xyz.z});
        benchmark::DoNotOptimize(problem);
        benchmark::DoNotOptimize(xyz);
        ++read;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_free_form_read_atom_line);

// The same lines through the atom-line read, which takes the common shape
// without the general machinery.
void BM_read_atom_line(benchmark::State& state) {
    constexpr std::size_t lines = 4096;
    LineSource input = lines_from_text(atom_lines(grid_atoms(lines)));
    std::size_t read = 0;
    for (auto _ : state) {
        if (read == lines) {
            input.pos = 0;
            read = 0;
        }
        Symbol symbol = {' ', ' '};
        Vec3 xyz;
        auto problem = read_atom_line(input, std::span<char>(symbol), xyz);
        benchmark::DoNotOptimize(problem);
        benchmark::DoNotOptimize(xyz);
        ++read;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_read_atom_line);

// Values of every shape the field sees: short and long, negative, rounding.
std::vector<double> coordinate_values() {
    std::vector<double> values;
    for (const Atom& a : grid_atoms(3000)) {
        values.push_back(a.x + 0.00012345678);
        values.push_back(a.y - 0.5e-7);
        values.push_back(a.z * 7.3);
    }
    return values;
}

void BM_format_fixed(benchmark::State& state) {
    const std::vector<double> values = coordinate_values();
    std::size_t k = 0;
    for (auto _ : state) {
        std::string field = format_fixed(values[k]);
        benchmark::DoNotOptimize(field.data());
        if (++k == values.size()) k = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_format_fixed);

void BM_write_atom_line(benchmark::State& state) {
    const std::vector<double> values = coordinate_values();
    Sink sink;  // in memory: cleared now and then so it stays small
    sink.text.reserve(1 << 20);
    std::size_t k = 0;
    for (auto _ : state) {
        write_atom_line(sink, "C ", 2, {values[k], values[k + 1], values[k + 2]});
        k += 3;
        if (k + 3 > values.size()) {
            k = 0;
            sink.text.clear();
        }
    }
    benchmark::DoNotOptimize(sink.text.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_write_atom_line);

// Both lists for atom 1 (a methanol carbon): two passes over every atom.
void BM_neighbour_search(benchmark::State& state) {
    const Molecule molecule = grid_molecule(static_cast<std::size_t>(state.range(0)));
    std::vector<Message> notes;
    for (auto _ : state) {
        const Refusable<SiteNeighbours> site = find_neighbours(molecule, 1, false, notes);
        benchmark::DoNotOptimize(site.value().heavy_neighbours.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_neighbour_search)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_surrounding_electronegativity(benchmark::State& state) {
    const Molecule molecule = grid_molecule(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const double sum = surrounding_electronegativity(molecule, {-1.0, 1.0, 0.5});
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_surrounding_electronegativity)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A whole run with everything in memory: read, analyse, write.
void BM_run_on_text(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::string deck = std::to_string(count) + "\ngrid\n" + atom_lines(grid_atoms(count)) +
                             "run mode\n2\n\nsite atom\n1\n\nremoval atom\n1\n\ngroup\nBF3\n\n"
                             "files\nbench.com\nbench.chk\n2\n1\n";
    for (auto _ : state) {
        const RunResult result = run_on_text(deck);
        if (result.status != 0 || result.files.size() != 1) state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(result.files.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_run_on_text)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One job file of a large molecule (a grid of methanols) by each registered
// program's writer, in memory: ORCA's and NWChem's find the bonds they hold
// in job 2 as well, which must keep them as fast as Gaussian's.
void BM_write_job(benchmark::State& state) {
    const Program& program = *programs[static_cast<std::size_t>(state.range(0))];
    Outcome geometry;
    geometry.molecule = grid_molecule(static_cast<std::size_t>(state.range(1)));
    JobSettings settings;
    settings.processor_count = 8;
    settings.solvent_model = 1;
    settings.method1 = "B3LYP/6-31G*";
    settings.method2 = "B3LYP/6-31G*";
    settings.job_name = "bench";
    for (auto _ : state) {
        Sink sink;
        program.write_job(sink, geometry, settings);
        benchmark::DoNotOptimize(sink.text.data());
    }
    state.SetLabel(std::string(program.name));
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_write_job)->ArgsProduct({{0, 1, 2, 3}, {100'000}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
