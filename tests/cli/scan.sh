#!/usr/bin/env bash
# adductprep scan end to end: names, manifest, references, several molecules
# in a file, bare sites, unreadable molecule files, --dry-run, usage errors.
# Usage: scan.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
fixtures="$src/tests/fixtures/scan"
make_work

# The row of manifest $1 whose file column is $2.
row_of() { grep -m1 "^$2," "$1"; }

# ---- pyridine: one nitrogen site, four groups, the references ----
"$bin" scan -o "$work/py" "$fixtures/pyridine.xyz" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "pyridine: status $status: $(cat "$work/err")"
[ -s "$work/out" ] && fail "pyridine: printed on standard output"
# Without --method1 and --method2 the routes hold placeholders: said once, on one line.
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^adductprep scan: the job files' routes hold the placeholder methods 'method1' and 'method2'.*scan again with --method1 and --method2" "$work/err" ||
    fail "pyridine: the placeholder routes not said once on standard error: $(cat "$work/err")"
[ "$(head -n 1 "$work/py/manifest.csv")" = "$manifest_header,$settings_header" ] || fail "manifest header: $(head -n 1 "$work/py/manifest.csv")"
expected='acid_BF3.com acid_BH3.com acid_Li.com manifest.csv pyridine_N1_BF3.com pyridine_N1_BH3.com pyridine_N1_H.com pyridine_N1_Li.com pyridine_base.com'
[ "$(cd "$work/py" && ls -A | sort | tr '\n' ' ' | sed 's/ $//')" = "$expected" ] ||
    fail "pyridine files: $(cd "$work/py" && ls -A | tr '\n' ' ')"
[ "$(wc -l <"$work/py/manifest.csv")" -eq 10 ] || fail "pyridine: expected 9 rows"
# N1 has two ring carbons and no hydrogen; BF3 gives a neutral adduct.
row=$(row_of "$work/py/manifest.csv" pyridine_N1_BF3.com)
[ "$(echo "$row" | cut -d, -f1-14,16-17,19-)" = \
  'pyridine_N1_BF3.com,pyridine,1,pyridine - BF3 on N1,adduct,1,N,2,0,BF3,,0,1,1,written,,method1,method2,pcm,8,500MB,,,,gaussian,,,,,' ] ||
    fail "pyridine BF3 row: $row"
# The closest contact, recomputed from the job file's first geometry: the
# placed atoms are 12 (B) to 15 (F); their bonds within the group and B-N1
# do not count, nor the 1,3 pairs through the new bond: F to N1, and B to
# N1's ring neighbours C2 and C6.
contact=$(awk '/^ 0 1$/ { on = 1; next } on && NF == 4 { n++; x[n] = $2; y[n] = $3; z[n] = $4; s[n] = $1; next }
    on { exit }
    END { best = 1e9
          for (p = 12; p <= 15; p++) for (o = 1; o <= 11; o++) {
              if (o == 1 || (p == 12 && (o == 2 || o == 6))) continue
              d = sqrt((x[p]-x[o])^2 + (y[p]-y[o])^2 + (z[p]-z[o])^2)
              if (d < best) { best = d; bp = p; bo = o } }
          printf "%.3f %s%d-%s%d", best, s[bp], bp, s[bo], bo }' "$work/py/pyridine_N1_BF3.com")
[ "$(echo "$row" | cut -d, -f15)" = "$contact" ] || fail "closest contact: $(echo "$row" | cut -d, -f15), recomputed $contact"
grep -qx ',,,H+,acid,,,,,H,,1,1,,,refused,H+ has no electrons: its energy is 0 and needs no job,,,,,,,,,,gaussian,,,,,' "$work/py/manifest.csv" ||
    fail "no H+ row without a job"
grep -q '^pyridine_base.com,pyridine,1,pyridine - free molecule,base,,,,,,,0,1,,,written,,[0-9a-f]\{64\},method1,method2,pcm,8,500MB,,,,gaussian,,,,,$' "$work/py/manifest.csv" ||
    fail "no base row"
# The job file: title and %chk as asked, padded to 25 columns as a deck's field.
grep -qx ' pyridine - BF3 on N1' "$work/py/pyridine_N1_BF3.com" || fail "title line of pyridine_N1_BF3.com"
[ "$(grep -c '^ %chk=pyridine_N1_BF3.chk      $' "$work/py/pyridine_N1_BF3.com")" -eq 3 ] || fail "%chk lines"
# The base is the molecule as given: its 11 atom lines, charge 0.
[ "$(grep -cE '^[A-Z][a-z ]  ' "$work/py/pyridine_base.com")" -eq 11 ] || fail "base: not 11 atom lines"
grep -qx ' 0 1' "$work/py/pyridine_base.com" || fail "base: charge line"
# Isolated acids: Li+ one atom, charge 1; BF3 planar, B-F 1.31.
grep -qx ' 1 1' "$work/py/acid_Li.com" || fail "acid_Li: charge line"
awk '/^B  /{b=1} /^F  /{ d = sqrt($2*$2 + $3*$3 + $4*$4); if (d < 1.3099999 || d > 1.3100001 || $4 != 0) bad = 1; n++ }
     END { exit !(b && n == 3 && !bad) }' "$work/py/acid_BF3.com" || fail "acid_BF3: not planar B-F 1.31"

# ---- options in the job files; no references ----
"$bin" scan -o "$work/opts" --groups Li --nproc 16 --solvent smd --method1 'B3LYP/6-31G(d)' --method2 M062X/def2TZVP \
    --no-references "$fixtures/pyridine.xyz" 2>"$work/err" || fail "options: status $?: $(cat "$work/err")"
[ "$(cd "$work/opts" && ls | tr '\n' ' ')" = "manifest.csv pyridine_N1_Li.com " ] || fail "options: files $(ls "$work/opts")"
[ -s "$work/err" ] && fail "options: with both methods given, still said: $(cat "$work/err")"
f="$work/opts/pyridine_N1_Li.com"
grep -q '^ %nprocshared=          16$' "$f" || fail "options: nproc"
grep -q '^ # B3LYP/6-31G(d) $' "$f" || fail "options: method1"
grep -q 'scrf=(smd,solvent=thf,dovacuum)' "$f" && grep -q 'M062X/def2TZVP' "$f" || fail "options: solvent or method2"
# A named solvent reaches the third route and the manifest; --freq the second route only.
"$bin" scan -o "$work/named" --groups H --no-references --solvent Acetonitrile --freq "$fixtures/pyridine.xyz" 2>/dev/null ||
    fail "--solvent acetonitrile --freq: status $?"
f=$work/named/pyridine_N1_H.com
grep -q '^ # guess=read geom=allcheck method2 scrf=(pcm,solvent=acetonitrile)$' "$f" || fail "--solvent acetonitrile: $(cat "$f")"
[ "$(grep -c 'freq' "$f")" -eq 1 ] && grep -q 'MaxCycles=500) freq$' "$f" || fail "--freq: $(cat "$f")"
grep -q ',pcm acetonitrile,' "$work/named/manifest.csv" || fail "--solvent acetonitrile: manifest $(cat "$work/named/manifest.csv")"

# ---- several molecules in one file; bare sites (water, ammonia) ----
"$bin" scan -o "$work/wa" --groups H "$fixtures/water_ammonia.xyz" 2>"$work/err" || fail "water: status $?"
m="$work/wa/manifest.csv"
for f in water_ammonia_1_base.com water_ammonia_1_O1_H.com water_ammonia_2_base.com water_ammonia_2_N1_H.com; do
    [ -f "$work/wa/$f" ] || fail "water_ammonia: $f missing"
done
# Water's oxygen: one hydrogen stands in for the heavy neighbour, one stays.
[ "$(row_of "$m" water_ammonia_1_O1_H.com | cut -d, -f2,3,8,9,12)" = "water_ammonia_1,1,1,1,1" ] ||
    fail "water row: $(row_of "$m" water_ammonia_1_O1_H.com)"
[ "$(row_of "$m" water_ammonia_2_N1_H.com | cut -d, -f2,3,4,8,9)" = "water_ammonia_2,2,ammonia - H on N1,1,2" ] ||
    fail "ammonia row: $(row_of "$m" water_ammonia_2_N1_H.com)"
"$bin" scan -o "$work/nb" --groups H --no-bare-sites "$fixtures/water_ammonia.xyz" 2>"$work/err" || fail "no bare: status $?"
grep -q '^,water_ammonia_1,1,water - H on O1,adduct,1,O,0,2,H,,,,1,,refused,something is wrong - can not find heavyatoms connected to the one to add,,,,,,,,,,gaussian,,,,,$' \
    "$work/nb/manifest.csv" || fail "no bare sites: water not refused: $(grep O1 "$work/nb/manifest.csv")"
ls "$work/nb" | grep -q O1 && fail "no bare sites: a job file for a refused row"

# ---- an unreadable molecule file: 65, file and line named, the others scanned ----
printf '3\nwater, one atom short\nO 0 0 0.1173\nH 0 0.7572 -0.4692\n' >"$work/short.xyz"
printf '1\nbad number\nO 0 zero 0\n' >"$work/nan.xyz"
"$bin" scan -o "$work/bad" --groups H "$work/short.xyz" "$work/nan.xyz" "$fixtures/pyridine.xyz" 2>"$work/err"
status=$?
[ "$status" -eq 65 ] || fail "bad xyz: status $status, expected 65"
grep -q "short.xyz' after line 4" "$work/err" || fail "bad xyz: short file not named with its line: $(cat "$work/err")"
grep -q "nan.xyz', line 3" "$work/err" || fail "bad xyz: non-number not named with its line: $(cat "$work/err")"
[ -f "$work/bad/pyridine_N1_H.com" ] || fail "bad xyz: the readable file was not scanned"
grep -q short "$work/bad/manifest.csv" && fail "bad xyz: rows for the unreadable file"
"$bin" scan -o "$work/bad2" "$work/missing.xyz" 2>"$work/err"
[ $? -eq 65 ] || fail "missing file: expected 65"
grep -q "missing.xyz" "$work/err" || fail "missing file not named"

# ---- the deck's syntax in an XYZ file is an error; an unknown extension asks for --format ----
printf '2\nslash\nO 0 0 0\nH 0.96 / 5\n' >"$work/slash.xyz"
printf '2\nrepeat count\nO 0 0 0\nH 2*0.5 0\n' >"$work/repeat.xyz"
cp "$fixtures/pyridine.xyz" "$work/pyridine.txt"
"$bin" scan -o "$work/deck" --groups H "$work/slash.xyz" "$work/repeat.xyz" "$work/pyridine.txt" \
    "$fixtures/pyridine.xyz" 2>"$work/err"
status=$?
[ "$status" -eq 65 ] || fail "deck syntax: status $status, expected 65"
grep -qF "slash.xyz', line 4 (read as XYZ): atom 2 of 2: expected a number for y, found '/'" "$work/err" ||
    fail "deck syntax: the slash not named with file and line: $(cat "$work/err")"
grep -qF "repeat.xyz', line 4 (read as XYZ): atom 2 of 2: expected a number for x, found '2*0.5'" "$work/err" ||
    fail "deck syntax: the repeat count not named with file and line: $(cat "$work/err")"
grep -qF "pyridine.txt': the extension does not tell the format; give --format xyz, mol, sdf or smi" "$work/err" ||
    fail "unknown extension: no request for --format: $(cat "$work/err")"
[ "$(grep -vc "placeholder methods" "$work/err")" -eq 3 ] || fail "deck syntax: not one line per bad file: $(cat "$work/err")"
[ -f "$work/deck/pyridine_N1_H.com" ] || fail "deck syntax: the readable file was not scanned"
# Symbols in any letter case and atomic numbers are elements; the job files
# write the usual capitalisation, so all three files give the same jobs.
mkdir "$work/case_upper" "$work/case_lower" "$work/case_numbers"
printf '3\nwater\nO 0 0 0.1173\nH 0 0.7572 -0.4692\nH 0 -0.7572 -0.4692\n' >"$work/case_upper/water.xyz"
printf '3\nwater\no 0 0 0.1173\nh 0 0.7572 -0.4692\nh 0 -0.7572 -0.4692\n' >"$work/case_lower/water.xyz"
printf '3\nwater\n8 0 0 0.1173 0 0 0\n1 0 0.7572 -0.4692\n1 0 -0.7572 -0.4692\n' >"$work/case_numbers/water.xyz"
for form in upper lower numbers; do
    "$bin" scan -o "$work/case_$form/out" --anions "$work/case_$form/water.xyz" 2>"$work/err" ||
        fail "water, $form: status $?: $(cat "$work/err")"
done
for form in lower numbers; do
    diff -r "$work/case_upper/out" "$work/case_$form/out" >/dev/null || fail "water, $form: jobs differ from upper case"
done
grep -q '^O  ' "$work/case_lower/out/water_O1_H.com" || fail "water, lower: the symbol not written as O"
"$bin" scan -o "$work/txt" --groups H --format xyz "$work/pyridine.txt" 2>"$work/err" ||
    fail "--format xyz: status $?: $(cat "$work/err")"
[ -f "$work/txt/pyridine_N1_H.com" ] || fail "--format xyz: no job file"

# ---- --dry-run: the manifest on standard output, nothing written ----
"$bin" scan --dry-run -o "$work/dry" --anions --replace "$fixtures/acetic_acid.xyz" >"$work/out" 2>"$work/err" ||
    fail "dry run: status $?"
[ -e "$work/dry" ] && fail "dry run created the folder"
[ "$(head -n 1 "$work/out")" = "$manifest_header,$settings_header" ] || fail "dry run: no manifest"
# Acetic acid: adducts on O3 and O4 (4 groups each), the O4 anion, three replacements, the base, 4 acid rows.
[ "$(wc -l <"$work/out")" -eq 18 ] || fail "dry run: $(wc -l <"$work/out") lines, expected 18"
grep -q '^acetic_acid_O4_Li_replace.com,acetic_acid,1,acetic acid - Li replaces H on O4,replacement,4,O,1,1,Li,5,0,1,4,' "$work/out" ||
    fail "dry run: lithium acetate row"

# ---- standard input, and --all-equivalent on the ring carbons ----
"$bin" scan -o "$work/eq" --sites all --groups H --all-equivalent --no-references - <"$fixtures/pyridine.xyz" 2>"$work/err" ||
    fail "stdin: status $?"
grep -q '^stdin_C2_H.com,.*,2 6,' "$work/eq/manifest.csv" || fail "all-equivalent: C2 class"
grep -q '^stdin_C6_H.com,.*,6 2,' "$work/eq/manifest.csv" || fail "all-equivalent: C6 class"
"$bin" scan -o "$work/one" --sites all --groups H --no-references "$fixtures/pyridine.xyz" 2>/dev/null
[ "$(tail -n +2 "$work/one/manifest.csv" | cut -d, -f1 | tr '\n' ' ')" = \
  "pyridine_N1_H.com pyridine_C2_H.com pyridine_C3_H.com pyridine_C4_H.com " ] || fail "one site per class: $(cat "$work/one/manifest.csv")"

# ---- usage errors: 2, nothing written ----
for args in "--groups Na $fixtures/pyridine.xyz" "--groups h $fixtures/pyridine.xyz" "--sites 0 $fixtures/pyridine.xyz" \
            "--solvent seawater $fixtures/pyridine.xyz" "--solvent-model water $fixtures/pyridine.xyz" "--nproc x $fixtures/pyridine.xyz" "--frobnicate $fixtures/pyridine.xyz" \
            "--format pdb $fixtures/pyridine.xyz" "--format" ""; do
    (cd "$work" && "$bin" scan $args >/dev/null 2>"$work/err")
    status=$?
    [ "$status" -eq 2 ] || fail "scan $args: status $status, expected 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "scan $args: not one line on standard error"
done
[ -e "$work/manifest.csv" ] && fail "a usage error wrote a manifest"
"$bin" scan --help >"$work/out" || fail "scan --help: status $?"
awk 'length > 79 { bad = 1 } END { exit bad }' "$work/out" || fail "scan --help: line wider than 79 columns"

# ---- an output folder that can not be written: 74 ----
mkdir "$work/ro" && chmod a-w "$work/ro"
if [ "$(id -u)" -ne 0 ]; then
    "$bin" scan -o "$work/ro" "$fixtures/pyridine.xyz" 2>"$work/err"
    [ $? -eq 74 ] || fail "read-only folder: expected 74"
fi
"$bin" scan -o /dev/null/x "$fixtures/pyridine.xyz" 2>"$work/err"
[ $? -eq 74 ] || fail "folder under a file: expected 74"

# ---- long names: %chk in full ----
cp "$fixtures/pyridine.xyz" "$work/a_rather_long_molecule_name.xyz"
"$bin" scan -o "$work/long" --groups BF3 "$work/a_rather_long_molecule_name.xyz" 2>/dev/null || fail "long: status $?"
grep -qx ' %chk=a_rather_long_molecule_name_N1_BF3.chk' "$work/long/a_rather_long_molecule_name_N1_BF3.com" ||
    fail "long %chk line"

# ---- an SDF's record titles name its molecules ----
# "Ethylene glycol" names its record Ethylene_glycol; "water" names the
# second record and "water" again the third, made unique as water_2; a title
# with a comma is no name, so the fourth record keeps the file name and its
# record number (solvents_4).
record() {  # title, then the atom lines of an oxygen with two hydrogens
    printf '%s\n  by hand\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n' "$1"
    printf '    0.0000    0.0000    0.1174 O   0  0  0  0  0  0  0  0  0  0  0  0\n'
    printf '    0.0000    0.7572   -0.4696 H   0  0  0  0  0  0  0  0  0  0  0  0\n'
    printf '    0.0000   -0.7572   -0.4696 H   0  0  0  0  0  0  0  0  0  0  0  0\n'
    printf '  1  2  1  0\n  1  3  1  0\nM  END\n$$$$\n'
}
{ record "Ethylene glycol"; record water; record water; record "1,2-water"; } >"$work/solvents.sdf"
"$bin" scan -o "$work/titled" --groups Li --method1 HF/3-21G --method2 HF/3-21G "$work/solvents.sdf" 2>"$work/err" ||
    fail "titles: status $?: $(cat "$work/err")"
[ "$(grep ',base,' "$work/titled/manifest.csv" | cut -d, -f1,2 | tr '\n' ' ')" = \
  "Ethylene_glycol_base.com,Ethylene_glycol water_base.com,water water_2_base.com,water_2 solvents_4_base.com,solvents_4 " ] ||
    fail "titles: the base rows are $(grep ',base,' "$work/titled/manifest.csv" | cut -d, -f1,2)"
[ -f "$work/titled/water_2_O1_Li.com" ] || fail "titles: no water_2_O1_Li.com: $(ls "$work/titled")"

finish scan
echo "scan: all passed"
