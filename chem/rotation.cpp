#include "chem/rotation.hpp"

#include <algorithm>
#include <cmath>

namespace adductprep {

namespace {

// Offsets from the base, Angstrom. The templates were built in single
// precision and are kept exactly as stored, widened to double (the methyl
// centre's offsets are float values; the other offsets are sums of float
// values formed in double), so their lengths and angles hold to about 1e-7,
// not to the last bit. Rounding them to the decimals
// they stand for would move output coordinates in the seventh decimal.
//
// A methyl group on a C-C bond: C-C 1.54 (ethane), C-H 1.07 (a little short
// of the 1.09 measured in alkanes), all angles tetrahedral. It supplies the
// directions of a site's two hydrogens and the added atom; the placement
// scales the direction of the added atom to its own length.
constexpr Template methyl = {
    {0.5133329033851624, 0.7259626984596252, 1.2574050426483154},
    {{{1.5833329558372498, 0.7259626984596252, 1.2574050426483154},
      {0.15666571259498596, 1.7347682118415833, 1.2574050426483154},
      {0.15666627883911133, 0.22155964374542236, 2.131056249141693}}},
};

// Boron 1.65 from the base in both (a dative bond of a Lewis adduct; only
// the direction enters the result); B-H 1.18, close to the 1.19-1.21 of
// boranes and their adducts; B-F 1.46, longer than the 1.37-1.40 measured in
// tetrahedral BF3 adducts and BF4-. All angles tetrahedral.
constexpr Vec3 boron = {0.5498591661453247, 0.7763000279664993, 1.348151795566082};
constexpr Template borane = {
    boron,
    {{{1.6682950258255005, 0.46177829802036285, 1.554494321346283},
      {0.49388647079467773, 1.9429971724748611, 1.180566817522049},
      {-0.11937153339385986, 0.4792966991662979, 2.2735270261764526}}},
};
constexpr Template boron_trifluoride = {
    boron,
    {{{0.480604887008667, 2.219840720295906, 1.1408008933067322},
      {1.93368661403656, 0.3871460258960724, 1.6034569591283798},
      {-0.27817201614379883, 0.40882132947444916, 2.493107557296753}}},
};

// Lengths (Angstrom) and tetrahedral angles of a template, to `slack`:
// centre at `axis` from the base, each substituent at `bond` from the centre,
// cos(base-centre-substituent) and cos(substituent-centre-substituent) both
// -1/3. Squared lengths and dot products, so it runs at compile time.
constexpr bool tetrahedral(const Template& shape, double axis, double bond, double slack) {
    const auto near = [slack](double value, double wanted) { return value - wanted <= slack && wanted - value <= slack; };
    const Vec3 to_base = -shape.centre;
    if (!near(dot(to_base, to_base), axis * axis)) return false;
    for (std::size_t k = 0; k < 3; ++k) {
        const Vec3 b = shape.substituents[k] - shape.centre;
        const Vec3 next = shape.substituents[(k + 1) % 3] - shape.centre;
        if (!near(dot(b, b), bond * bond)) return false;
        if (!near(dot(b, to_base), -bond * axis / 3.0)) return false;
        if (!near(dot(b, next), -bond * bond / 3.0)) return false;
    }
    return true;
}
static_assert(tetrahedral(methyl, 1.54, 1.07, 1e-6));
static_assert(tetrahedral(borane, 1.65, 1.18, 1e-6));
static_assert(tetrahedral(boron_trifluoride, 1.65, 1.46, 1e-6));

constexpr bool single_precision(double value) { return static_cast<double>(static_cast<float>(value)) == value; }
static_assert(single_precision(methyl.centre.x) && single_precision(methyl.centre.y) &&
              single_precision(methyl.centre.z));

// How far a turned axis may miss the target direction: the length of their
// cross product, in square Angstrom (it grows with both lengths). A correct
// turn leaves rounding only, about 1e-14 near the origin; a turn the wrong
// way misses by the order of the product of the lengths, about 1. 0.001 lies
// many orders of magnitude from both.
constexpr double rotation_tolerance = 0.001;

using Matrix = std::array<std::array<double, 3>, 3>;

Vec3 times(const Matrix& r, Vec3 v) {
    return {(r[0][0] * v.x + r[0][1] * v.y) + r[0][2] * v.z,
            (r[1][0] * v.x + r[1][1] * v.y) + r[1][2] * v.z,
            (r[2][0] * v.x + r[2][1] * v.y) + r[2][2] * v.z};
}

// Right-handed turn by an angle of cosine c and sine s about the unit axis k.
Matrix rodrigues(Vec3 k, double c, double s) {
    const double t = 1.0 - c;
    return {{{k.x * k.x * t + c, k.x * k.y * t - k.z * s, k.x * k.z * t + k.y * s},
             {k.x * k.y * t + k.z * s, k.y * k.y * t + c, k.y * k.z * t - k.x * s},
             {k.x * k.z * t - k.y * s, k.y * k.z * t + k.x * s, k.z * k.z * t + c}}};
}

// For axis and target parallel or antiparallel the cross product gives no
// axis: no turn at all, or a half-turn about an axis perpendicular to the
// template's axis.
Matrix turn_without_axis(Vec3 axis, double cosine) {
    if (cosine > 0) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
    const Vec3 least = (ax <= ay && ax <= az) ? Vec3{1, 0, 0} : (ay <= az ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
    return rodrigues(unit(cross(axis, least)), -1.0, 0.0);
}

}  // namespace

Refusable<TurnedTemplate> rotate_template(const Template& shape, Vec3 target, Vec3 base) {
    const Vec3 centre = base + shape.centre;
    std::array<Vec3, 3> substituents;
    for (std::size_t k = 0; k < 3; ++k) substituents[k] = base + shape.substituents[k];

    // The axis comes from the placed template, not from the offset table.
    const Vec3 template_axis = centre - base;
    const Vec3 wanted_axis = target - base;
    const Vec3 a = cross(template_axis, wanted_axis);
    const double a_length = length(a);
    // Rounding can push the cosine of nearly parallel directions past 1.
    const double q = std::clamp(dot(template_axis, wanted_axis) / length(template_axis) / length(wanted_axis), -1.0, 1.0);

    Matrix turn;
    if (a_length == 0.0 && !std::isnan(q)) {
        turn = turn_without_axis(template_axis, q);
    } else {
        const Vec3 turn_axis = a / a_length;
        const double theta = std::acos(q);
        turn = rodrigues(turn_axis, std::cos(theta), std::sin(theta));
    }

    // How far the turned axis is from the target direction, square Angstrom.
    const auto check = [&](const Matrix& r) {
        const Vec3 turned_axis = times(r, template_axis);
        const Vec3 misalignment = cross(turned_axis, wanted_axis);
        return length(misalignment);
    };
    double error = check(turn);
    // A target exactly opposite the template's axis leaves only rounding
    // noise in the cross product, an axis that turns the wrong way: take the
    // half-turn instead. Rotations that pass the check are not touched.
    if (error > rotation_tolerance && q < 0) {
        turn = turn_without_axis(template_axis, q);
        error = check(turn);
    }
    if (error > rotation_tolerance) return refusal_of({"wrong rotation", error});

    const Vec3 turned_centre = times(turn, centre);
    TurnedTemplate result;
    for (std::size_t k = 0; k < 3; ++k) result[k] = times(turn, substituents[k]) - turned_centre;
    return result;
}

Refusable<TurnedTemplate> rotate_methyl(Vec3 target, Vec3 base) { return rotate_template(methyl, target, base); }

Refusable<TurnedTemplate> rotate_borane(Vec3 target, Vec3 base) {
    return rotate_template(borane, target, base);
}

Refusable<TurnedTemplate> rotate_boron_trifluoride(Vec3 target, Vec3 base) {
    return rotate_template(boron_trifluoride, target, base);
}

}  // namespace adductprep
