"""Independent checks of the job files, from the printed text alone: electron
count and multiplicity, the added atom at the tabulated distance from the
site, the BH3 and BF3 groups' bond lengths and tetrahedral angles, and which
atoms are left out."""

import math

import pytest

import jobs

CASES = jobs.all_cases()


def first_job(deck):
    result = jobs.run(deck)
    assert result.status == 0, result.stderr
    assert result.stdout == ""
    return jobs.FirstJob(result.files[deck.name].decode("ascii"))


def added_count(deck):
    if deck.run_mode == 1:
        return 0
    return 4 if deck.group in ("BH3", "BF3") else 1


@pytest.mark.parametrize("deck", [c[1] for c in CASES], ids=[c[0] for c in CASES])
def test_closed_shell(deck):
    job = first_job(deck)
    electrons = sum(jobs.ATOMIC_NUMBER[symbol] for symbol, _ in job.atoms) - job.charge
    assert electrons % 2 == 0
    assert job.multiplicity == 1


@pytest.mark.parametrize("deck", [c[1] for c in CASES], ids=[c[0] for c in CASES])
def test_added_atom_at_the_tabulated_distance(deck):
    if deck.run_mode == 1:
        pytest.skip("nothing is added in run mode 1")
    job = first_job(deck)
    site_symbol = deck.atoms[deck.site - 1][0].strip()
    bonding = job.atoms[-added_count(deck)]
    assert bonding[0] == {"H": "H", "Li": "Li", "BH3": "B", "BF3": "B"}[deck.group]
    expected = jobs.BOND_LENGTH[deck.group][site_symbol]
    assert abs(jobs.distance(bonding[1], deck.site_position()) - expected) <= jobs.DISTANCE_TOLERANCE


@pytest.mark.parametrize("deck", [c[1] for c in CASES if c[1].group in ("BH3", "BF3") and c[1].run_mode != 1],
                         ids=[c[0] for c in CASES if c[1].group in ("BH3", "BF3") and c[1].run_mode != 1])
def test_boron_group_is_tetrahedral(deck):
    job = first_job(deck)
    (b_symbol, boron), *substituents = job.atoms[-4:]
    symbol, length = jobs.SUBSTITUENT[deck.group]
    assert b_symbol == "B"
    assert [s for s, _ in substituents] == [symbol] * 3
    site = deck.site_position()
    for _, at in substituents:
        assert abs(jobs.distance(at, boron) - length) <= jobs.DISTANCE_TOLERANCE
        assert abs(jobs.angle_degrees(site, boron, at) - jobs.TETRAHEDRAL_DEGREES) <= jobs.ANGLE_TOLERANCE_DEGREES
    for i in range(3):
        for j in range(i + 1, 3):
            angle = jobs.angle_degrees(substituents[i][1], boron, substituents[j][1])
            assert abs(angle - jobs.TETRAHEDRAL_DEGREES) <= jobs.ANGLE_TOLERANCE_DEGREES


GENERATED = [c for c in CASES if "removed" in c[2]]


@pytest.mark.parametrize("deck,expect", [c[1:] for c in GENERATED], ids=[c[0] for c in GENERATED])
def test_charge_and_left_out_hydrogen(deck, expect):
    job = first_job(deck)
    removed = expect["removed"]
    added_cation = deck.run_mode != 1 and deck.group in ("H", "Li")
    assert job.charge == (1 if added_cation else 0) - (1 if removed else 0)
    molecule_block = job.atoms[:len(job.atoms) - added_count(deck)]
    assert len(molecule_block) == len(deck.atoms) - (1 if removed else 0)
    # The symbols in input order, the removed hydrogen left out.
    kept = [s for k, (s, _) in enumerate(deck.atoms, start=1) if k != removed]
    assert [s for s, _ in molecule_block] == kept
    if removed:
        # In methanol nothing moves: every other atom is printed where it was.
        kept_xyz = [xyz for k, (_, xyz) in enumerate(deck.atoms, start=1) if k != removed]
        assert [xyz for _, xyz in molecule_block] == kept_xyz


REPLACED = [c for c in GENERATED if c[1].run_mode == 2 and c[1].removal == c[1].site]


@pytest.mark.parametrize("deck,expect", [c[1:] for c in REPLACED], ids=[c[0] for c in REPLACED])
def test_replacing_group_takes_the_hydrogen_direction(deck, expect):
    job = first_job(deck)
    site = deck.site_position()
    hydrogen = deck.atoms[expect["removed"] - 1][1]
    bonding = job.atoms[-added_count(deck)][1]
    along = jobs.unit(jobs.sub(hydrogen, site))
    towards = jobs.unit(jobs.sub(bonding, site))
    assert math.dist(along, towards) <= 1e-6
