#pragma once
// Small changes to a built geometry before an optimiser takes it over. The
// rules put a boron group's substituents at a fixed turn about the new bond,
// which can leave one against a neighbour, and put the group exactly in a
// mirror plane of the site where the true minimum lies off it (planar H3O+,
// C=O-H at 180 degrees): an optimiser that keeps the symmetry of its start
// stays on such a saddle point. Pure geometry; the job's atom order is kept.
#include "chem/outcome.hpp"

namespace adductprep {

// The tilt given to a new bond that lies in a mirror plane of the site. With
// GFN2-xTB, 5 degrees is not enough for H2O-BH3: the optimiser comes back to
// the flat saddle (the angles at O summing to 359.98 degrees, 16.6 kJ/mol above
// the pyramidal minimum); from 10 degrees it finds the minimum (325 degrees).
inline constexpr double mirror_tilt_degrees = 10.0;
// Atoms this close to their mirror image count as lying on it (Angstrom):
// the precision of a molecule file rather than of the arithmetic.
inline constexpr double mirror_tolerance = 0.01;

// Turns a BH3 or BF3 group about its bond to the site, in whole degrees, to
// the angle at which its substituents' closest contact with the rest of the
// geometry is largest (the smallest such angle on a tie). The turn in degrees
// comes back; 0 when there is no boron group or nothing is near it.
int turn_boron_group(Outcome& geometry);

// When the site is O, S, F or Cl (lone pairs off the new bond) and the
// geometry around it is mirror-symmetric in a plane holding the new bond,
// turns the group about the site by `mirror_tilt_degrees` out of that plane,
// toward the lone pairs: off the plane of the two bonds of a bent site (water,
// ethers, sulfides), or within the plane of the neighbour's substituents for
// a site with one neighbour (a carbonyl oxygen). True when it tilted.
bool tilt_off_mirror_plane(Outcome& geometry);

// Both, the tilt first (it moves the group the turn is judged in).
void prepare_for_relaxation(Outcome& geometry);

}  // namespace adductprep
