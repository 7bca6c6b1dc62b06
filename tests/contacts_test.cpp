// Distances between what a run placed and the rest of the job file: the
// overlap guard's order, its strict 0.5 A limit, the job-file numbering with
// a removed hydrogen, and the closest contact that leaves out the bonds the
// run made itself. Geometries are built by hand so each distance is known.
#include <gtest/gtest.h>

#include "chem/contacts.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace contacts_test {

using testing::molecule_of;

// A geometry as the chemistry leaves it, with the site on atom 1.
Outcome geometry_of(std::initializer_list<testing::PlacedAtom> atoms) {
    Outcome outcome;
    outcome.molecule = molecule_of(atoms);
    outcome.site.atom = 1;
    return outcome;
}

TEST(Contacts, JobNumbersCloseTheGapOfTheRemovedHydrogen) {
    Outcome g = geometry_of({{"N", {}}, {"C", {1, 0, 0}}, {"H", {0, 1, 0}}, {"H", {0, 0, 1}}, {"H", {0, -1, 0}}});
    g.added = {{"B", {-1.6, 0, 0}}, {"H", {-2, 1, 0}}};
    EXPECT_EQ(job_number_of_atom(g, 4), 4);
    EXPECT_EQ(job_number_of_added(g, 0), 6);
    EXPECT_EQ(job_number_of_added(g, 1), 7);
    g.removed_hydrogen = 3;
    EXPECT_EQ(job_number_of_atom(g, 2), 2);  // before the gap
    EXPECT_EQ(job_number_of_atom(g, 4), 3);
    EXPECT_EQ(job_number_of_atom(g, 5), 4);
    EXPECT_EQ(job_number_of_added(g, 0), 5);
    EXPECT_EQ(job_number_of_added(g, 1), 6);
}

// Each case lists where the run put its atoms; the guard must name the atom
// of the first overlapping pair in the order: bonding atom, substituents,
// moved hydrogens, and for each the molecule atoms by input number.
struct OverlapCase {
    const char* why;
    std::vector<AddedAtom> added;
    std::vector<std::int32_t> moved;  // hydrogens 4 and 5 of the molecule below, when moved
    std::int32_t removed = 0;
    std::optional<std::int32_t> expected;
};

TEST(Contacts, FirstOverlapFollowsThePlacedOrder) {
    // O1 at the origin, C2 and C3 on the axes, H4 and H5 near O1, F6 far out.
    const Vec3 c2 = {-1.4, 0, 0}, c3 = {0, -1.4, 0}, f6 = {3, 3, 3};
    const OverlapCase cases[] = {
        {"nothing within 0.5", {{"B", {1.6, 0, 0}}}, {}, 0, std::nullopt},
        {"exactly 0.5 is not an overlap", {{"Li", {-1.4, 0.5, 0}}}, {}, 0, std::nullopt},
        {"just inside 0.5", {{"Li", {-1.4, 0.4999999, 0}}}, {}, 0, 2},
        {"0.99 from O1, C2 and C3", {{"Li", {-0.7, -0.7, 0}}}, {}, 0, std::nullopt},
        {"two atoms within 0.5: input order decides, not the distance (0.35 and 0.07)",
         {{"H", {0.55, 0.35, 0}}}, {}, 0, 4},
        {"the bonding atom before a substituent, whatever the numbers",
         {{"B", {2.9, 3, 3}}, {"H", {-1.4, 0.1, 0}}, {"H", {9, 9, 9}}, {"H", {8, 8, 8}}}, {}, 0, 6},
        {"a substituent before a moved hydrogen",
         {{"B", {9, 9, 9}}, {"F", {8, 8, 8}}, {"F", {3, 3, 3.3}}, {"F", {7, 7, 7}}}, {5}, 0, 6},
        {"a moved hydrogen is not compared with itself", {{"H", {5, 5, 5}}}, {4}, 0, std::nullopt},
        {"a moved hydrogen on a carbon", {{"H", {5, 5, 5}}}, {4, 5}, 0, 3},
        {"0.14 from H4", {{"H", {0.2, 0.7, 0}}}, {}, 0, 4},
        {"0.14 from H4, the removed hydrogen, which is not in the file", {{"H", {0.2, 0.7, 0}}}, {}, 4, std::nullopt},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.why);
        Outcome g = geometry_of({{"O", {}}, {"C", c2}, {"C", c3}, {"H", {0.3, 0.6, 0}}, {"H", {0.6, 0.3, 0}}, {"F", f6}});
        g.added = c.added;
        g.removed_hydrogen = c.removed;
        g.moved_hydrogens = c.moved;
        // A moved H4 goes to 1.0 above O1, clear of everything; a moved H5
        // to 0.2 beyond C3.
        for (const std::int32_t h : c.moved) {
            g.molecule.positions[static_cast<std::size_t>(h - 1)] = h == 4 ? Vec3{0, 0, 1.0} : Vec3{0, -1.6, 0};
        }
        EXPECT_EQ(first_overlap(g), c.expected);
    }
}

TEST(Contacts, ClosestContactLeavesOutTheBondsTheRunMade) {
    // O1 at the origin with C2 and H3 (H3 removed, so later numbers move
    // down by one); a BH3 group on O1 along +x; C4 near one of the boron's
    // hydrogens. The site-boron bond (1.54), the B-H bonds (1.18) and the
    // H-H distances within the group are the run's own and do not count.
    Outcome g = geometry_of({{"O", {}}, {"C", {-1.4, 0, 0}}, {"H", {0.2, 0.9, 0}}, {"C", {2.0, 2.5, 0}}});
    g.removed_hydrogen = 3;
    const Vec3 b = {1.54, 0, 0};
    const Vec3 h1 = {1.9, 1.1, 0}, h2 = {1.9, -0.6, 0.9}, h3 = {1.9, -0.6, -0.9};
    g.added = {{"B", b}, {"H", h1}, {"H", h2}, {"H", h3}};
    const std::optional<Contact> contact = closest_contact(g);
    ASSERT_TRUE(contact.has_value());
    // Candidates: h1-C4 sqrt(0.01 + 1.96) = 1.4036; h1-H3 1.71 but H3 is
    // removed; h2-O1 and h3-O1 2.186; B-C4 2.54.
    EXPECT_NEAR(contact->distance, std::sqrt(0.01 + 1.96), 1e-12);
    EXPECT_EQ(contact->placed, 5);  // job lines: O1, C2, C4 (3), B (4), h1 (5)
    EXPECT_EQ(contact->other, 3);

    // Without C4, the substituents to the site O1 (2.186, 1,3 through the
    // new bond) and the boron to the site's neighbour C2 (2.94, also 1,3)
    // are left out too: the nearest is h2 to C2 at sqrt(3.3^2 + 0.6^2 +
    // 0.9^2) = sqrt(12.06) = 3.4728, before h3 at the same distance and h1
    // at sqrt(12.1).
    g.molecule = molecule_of({{"O", {}}, {"C", {-1.4, 0, 0}}, {"H", {0.2, 0.9, 0}}});
    const std::optional<Contact> without = closest_contact(g);
    ASSERT_TRUE(without.has_value());
    EXPECT_NEAR(without->distance, std::sqrt(12.06), 1e-12);
    EXPECT_EQ(without->placed, 5);  // job lines: O1, C2, B (3), h1 (4), h2 (5)
    EXPECT_EQ(without->other, 2);
}

TEST(Contacts, ClosestContactLeavesOutOneThreePairsThroughTheNewBond) {
    // BH3 on the nitrogen of a methylamine-like N1 (C2 1.47 away along -x,
    // H3 on N1): the borane's hydrogens against N1 and the boron against C2
    // and H3 are 1,3 pairs through the N-B bond. C4, bonded to nothing the
    // run made, lies 1.6 from the boron: the contact, and a close one.
    Outcome g = geometry_of({{"N", {}}, {"C", {-1.47, 0, 0}}, {"H", {0.3, 0.95, 0}}, {"C", {1.58, -1.6, 0}}});
    const Vec3 b = {1.58, 0, 0};
    g.added = {{"B", b}, {"H", {1.97, 1.11, 0}}, {"H", {1.97, -0.56, 0.96}}, {"H", {1.97, -0.56, -0.96}}};
    const std::optional<Contact> contact = closest_contact(g);
    ASSERT_TRUE(contact.has_value());
    // h7 and h8 to C4: sqrt(0.39^2 + 1.04^2 + 0.96^2) = 1.468, nearer than
    // B-C4 (1.6); h7 comes first.
    EXPECT_NEAR(contact->distance, std::sqrt(0.39 * 0.39 + 1.04 * 1.04 + 0.96 * 0.96), 1e-12);
    EXPECT_EQ(contact->placed, 7);  // N1, C2, H3, C4, B5, h6, h7
    EXPECT_EQ(contact->other, 4);
    EXPECT_LT(contact->distance, close_contact_limit);

    // Without C4: B to H3 is sqrt(1.28^2 + 0.95^2) = 1.594, 1,3 through the
    // new bond, and left out; so are h to N1 (about 2.2). The nearest is h6
    // to H3: sqrt(1.67^2 + 0.16^2) = 1.6776.
    g.molecule = molecule_of({{"N", {}}, {"C", {-1.47, 0, 0}}, {"H", {0.3, 0.95, 0}}});
    const std::optional<Contact> without = closest_contact(g);
    ASSERT_TRUE(without.has_value());
    EXPECT_NEAR(without->distance, std::sqrt(1.67 * 1.67 + 0.16 * 0.16), 1e-12);
    EXPECT_EQ(without->placed, 5);  // N1, C2, H3, B4, h5
    EXPECT_EQ(without->other, 3);
}

TEST(Contacts, ClosestContactOfMovedHydrogensLeavesOutTheirSite) {
    // A proton on N1 along +z; H3 moved to 1.0 from N1 and 1.3 from C2. The
    // N-H bonds (site to proton, site to moved hydrogen) and the proton to
    // the moved hydrogen (1.41, 1,3 through the new bond) do not count; H3
    // to C2 (1.3) does.
    Outcome g = geometry_of({{"N", {}}, {"C", {1.3, 1.0, 0}}, {"H", {0, 1.0, 0}}});
    g.moved_hydrogens = {3};
    g.added = {{"H", {0, 0, 1.0}}};
    const std::optional<Contact> contact = closest_contact(g);
    ASSERT_TRUE(contact.has_value());
    EXPECT_NEAR(contact->distance, 1.3, 1e-12);
    EXPECT_EQ(contact->placed, 3);
    EXPECT_EQ(contact->other, 2);
}

TEST(Contacts, NothingPlacedNoContact) {
    Outcome g = geometry_of({{"O", {}}, {"H", {0.96, 0, 0}}, {"H", {-0.24, 0.93, 0}}});
    g.removed_hydrogen = 2;  // run mode 1: a hydrogen leaves, nothing is added
    EXPECT_FALSE(closest_contact(g).has_value());
    EXPECT_FALSE(first_overlap(g).has_value());
}

}  // namespace contacts_test
}  // namespace adductprep
