// The one file that includes RDKit: its headers pull in much of Boost, and
// compiling them once keeps the build of everything else quick.
#include "formats/embedding.hpp"

#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/ForceFieldHelpers/MMFF/AtomTyper.h>
#include <GraphMol/ForceFieldHelpers/MMFF/MMFF.h>
#include <GraphMol/ForceFieldHelpers/UFF/AtomTyper.h>
#include <GraphMol/ForceFieldHelpers/UFF/UFF.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <Numerics/Alignment/AlignPoints.h>
#include <RDGeneral/Invariant.h>
#include <RDGeneral/RDLog.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <sstream>

namespace adductprep {

namespace {

// RDKit's force fields work in kcal/mol; the thermochemical calorie.
constexpr double kilojoules_per_kilocalorie = 4.184;
// Non-bonded pairs of MMFF94 up to 100 times their minimum distance: all of
// them in a drug-sized molecule, where RDKit's C++ default (10) leaves some
// out; 100 is its Python default, so both give the same conformer.
constexpr double non_bonded_cutoff = 100.0;

// RDKit says why a SMILES does not parse only in its error log. While a
// molecule is read, its error and warning logs go to a string instead of
// standard error (RDKit's own lines would be out of the program's message
// form), and the text becomes the reason; the logs are put back afterwards.
// Molecules are read one at a time, so the logs are never shared.
struct CapturedLogs {
    std::ostringstream text;
    RDLogger error = rdErrorLog;
    RDLogger warning = rdWarningLog;
    RDLogger info = rdInfoLog;

    CapturedLogs() {
        rdErrorLog = std::make_shared<boost::logging::rdLogger>(&text);
        rdWarningLog = std::make_shared<boost::logging::rdLogger>(&text);
        rdInfoLog = nullptr;
    }
    ~CapturedLogs() {
        rdErrorLog = error;
        rdWarningLog = warning;
        rdInfoLog = info;
    }
    CapturedLogs(const CapturedLogs&) = delete;
    CapturedLogs& operator=(const CapturedLogs&) = delete;

    // The logged lines on one line, RDKit's "[time] " stamps and its
    // repetitions of the input left out: "SMILES Parse Error: unclosed ring".
    std::string reason() const {
        std::string all = text.str();
        std::string out;
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.front() == '[') {
                const auto close = line.find("] ");
                if (close != std::string::npos) line.erase(0, close + 2);
            }
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            if (line.find("Failed parsing SMILES") != std::string::npos) continue;
            if (const auto input = line.find(" for input: "); input != std::string::npos) line.erase(input);
            if (line.empty()) continue;
            if (!out.empty()) out += "; ";
            out += line;
        }
        return out;
    }
};

// Heavy-atom RMSD of two conformers after the best superposition.
double heavy_atom_rmsd(const RDKit::Conformer& a, const RDKit::Conformer& b, const std::vector<unsigned>& heavy) {
    if (heavy.size() < 2) return 0;
    RDGeom::Point3DConstPtrVect pa;
    RDGeom::Point3DConstPtrVect pb;
    for (const unsigned i : heavy) {
        pa.push_back(&a.getAtomPos(i));
        pb.push_back(&b.getAtomPos(i));
    }
    RDGeom::Transform3D transform;
    const double squares = RDNumeric::Alignments::AlignPoints(pa, pb, transform);
    return std::sqrt(squares / static_cast<double>(heavy.size()));
}

std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

Embedding embed(std::string_view smiles, std::int32_t count, CapturedLogs& logs) {
    Embedding result;
    std::unique_ptr<RDKit::RWMol> parsed;
    try {
        parsed.reset(RDKit::SmilesToMol(std::string(smiles)));
    } catch (const RDKit::MolSanitizeException& failure) {
        result.error = one_line(failure.what());
        return result;
    }
    if (!parsed) {
        const std::string reason = logs.reason();
        result.error = reason.empty() ? std::string("not a SMILES") : reason;
        return result;
    }
    RDKit::RWMol& mol = *parsed;
    for (const RDKit::Atom* atom : mol.atoms()) {
        if (atom->getAtomicNum() == 0) {
            result.error = "atom " + std::to_string(atom->getIdx() + 1) + " is a dummy atom (" + atom->getSymbol() +
                           "), which has no place in 3D";
            return result;
        }
    }
    RDKit::MolOps::addHs(mol);
    result.charge = RDKit::MolOps::getFormalCharge(mol);

    RDKit::DGeomHelpers::EmbedParameters parameters = RDKit::DGeomHelpers::ETKDGv3;
    parameters.randomSeed = embedding_seed;
    parameters.numThreads = 1;
    const std::vector<int> ids = RDKit::DGeomHelpers::EmbedMultipleConfs(mol, static_cast<unsigned>(count), parameters);
    if (ids.empty()) {
        const std::string reason = logs.reason();
        result.error = "ETKDG found no 3D geometry" + (reason.empty() ? std::string() : " (" + reason + ")");
        return result;
    }
    result.embedded = static_cast<std::int32_t>(ids.size());

    std::vector<std::pair<int, double>> optimised;
    if (RDKit::MMFF::MMFFMolProperties(mol).isValid()) {
        RDKit::MMFF::MMFFOptimizeMoleculeConfs(mol, optimised, 1, force_field_steps, "MMFF94", non_bonded_cutoff);
        result.force_field = "MMFF94";
    } else if (RDKit::UFF::getAtomTypes(mol).second) {
        RDKit::UFF::UFFOptimizeMoleculeConfs(mol, optimised, 1, force_field_steps);
        result.force_field = "UFF";
    } else {
        optimised.assign(ids.size(), {0, 0.0});
    }

    for (const RDKit::Atom* atom : mol.atoms()) result.atomic_numbers.push_back(atom->getAtomicNum());
    std::vector<unsigned> heavy;
    for (const RDKit::Atom* atom : mol.atoms()) {
        if (atom->getAtomicNum() != 1) heavy.push_back(atom->getIdx());
    }

    // Lowest energy first; equal energies in the order of embedding.
    std::vector<std::size_t> order(ids.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return optimised[a].second < optimised[b].second; });
    std::vector<std::size_t> kept;
    const auto conformer_of = [&](std::size_t k) {
        EmbeddedConformer out;
        for (const RDGeom::Point3D& p : mol.getConformer(ids[k]).getPositions())
            out.positions.push_back(Vec3{p.x, p.y, p.z});
        out.energy = optimised[k].second * kilojoules_per_kilocalorie;
        out.number = static_cast<std::int32_t>(k + 1);
        out.converged = optimised[k].first == 0;
        return out;
    };
    for (const std::size_t k : order) {
        const double energy = optimised[k].second * kilojoules_per_kilocalorie;
        if (!kept.empty() && energy - optimised[kept.front()].second * kilojoules_per_kilocalorie > conformer_window)
            break;
        const RDKit::Conformer& conformer = mol.getConformer(ids[k]);
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](std::size_t j) {
            return heavy_atom_rmsd(mol.getConformer(ids[j]), conformer, heavy) < duplicate_rmsd;
        });
        if (duplicate) continue;
        kept.push_back(k);
        result.conformers.push_back(conformer_of(k));
    }
    if (std::find(kept.begin(), kept.end(), std::size_t{0}) == kept.end()) result.first_embedded = conformer_of(0);
    return result;
}

}  // namespace

Embedding embed_smiles(std::string_view smiles, std::int32_t conformers) {
    CapturedLogs logs;
    // Nothing of RDKit's may cross into the program as an exception: any
    // failure of its own is this SMILES's error.
    try {
        return embed(smiles, std::max<std::int32_t>(conformers, 1), logs);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const Invar::Invariant& failure) {
        Embedding result;
        result.error = "RDKit stopped: " + one_line(failure.toUserString());
        return result;
    } catch (const std::exception& failure) {
        Embedding result;
        result.error = "RDKit stopped: " + one_line(failure.what());
        return result;
    }
}

}  // namespace adductprep

extern "C" __attribute__((visibility("default"))) adductprep::SmilesEmbedder adductprep_smiles_embedder() {
    return &adductprep::embed_smiles;
}
