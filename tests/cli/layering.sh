# Dependencies go one way: app/ may include anything of ours; gaussian/ only
# chem/, text/ and gaussian/; text/ only chem/ and text/; chem/ only chem/.
# Every quoted #include of every source file in the four folders is checked
# against its folder's list; a quoted include that names no folder of ours
# fails too, so a new folder has to be given its place here.
# Run as: layering.sh <adductprep binary> <source dir> (the binary is unused).
source "$(dirname "$0")/common.bash"

src=${2:?usage: layering.sh <adductprep binary> <source dir>}

allowed_for() {
    case $1 in
        chem) echo "chem" ;;
        text) echo "chem text" ;;
        gaussian) echo "chem text gaussian" ;;
        io) echo "io" ;;
        qm/xtb) echo "chem qm" ;;
        workflow) echo "chem text gaussian io qm app workflow" ;;
        app) echo "chem text gaussian io qm workflow app" ;;
    esac
}

checked=0
for layer in chem text gaussian io qm/xtb workflow app; do
    allowed=" $(allowed_for "$layer") "
    for file in "$src/$layer"/*.hpp "$src/$layer"/*.cpp; do
        [ -e "$file" ] || continue
        checked=$((checked + 1))
        while IFS= read -r line; do
            number=${line%%:*}
            [[ ${line#*:} =~ \"([^\"]*)\" ]] && target=${BASH_REMATCH[1]}
            folder=${target%%/*}
            if [ "$folder" = "$target" ]; then
                fail "$layer/${file##*/}:$number includes \"$target\", which names no folder"
            elif [[ $allowed != *" $folder "* ]]; then
                fail "$layer/${file##*/}:$number includes \"$target\"; $layer/ may include only:$allowed"
            fi
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
    done
done

# A run that found no files checked nothing: the layout itself has changed.
[ "$checked" -ge 20 ] || fail "only $checked source files found under $src"

[ "$failures" -eq 0 ] || exit 1
echo "layering: $checked files, every include points down or sideways"
