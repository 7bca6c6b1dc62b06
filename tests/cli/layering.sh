# Dependencies go one way, each folder using only itself and the folders
# before it: chem/ (the pure core), formats/, io/, qm/ (with qm/gaussian/),
# workflow/, cli/. Every quoted #include of every source file in these
# folders and their subfolders is checked against its folder's list; a quoted
# include that names no folder of ours fails too, so a new folder has to be
# given its place here.
# Run as: layering.sh <adductprep binary> <source dir> (the binary is unused).
source "$(dirname "$0")/common.bash"

src=${2:?usage: layering.sh <adductprep binary> <source dir>}

allowed_for() {
    case $1 in
        chem) echo "chem" ;;
        formats) echo "chem formats" ;;
        io) echo "chem formats io" ;;
        qm) echo "chem formats io qm" ;;
        workflow) echo "chem formats io qm workflow" ;;
        cli) echo "chem formats io qm workflow cli" ;;
    esac
}

checked=0
for layer in chem formats io qm workflow cli; do
    allowed=" $(allowed_for "$layer") "
    while IFS= read -r file; do
        checked=$((checked + 1))
        while IFS= read -r line; do
            number=${line%%:*}
            [[ ${line#*:} =~ \"([^\"]*)\" ]] && target=${BASH_REMATCH[1]}
            folder=${target%%/*}
            if [ "$folder" = "$target" ]; then
                fail "${file#"$src"/}:$number includes \"$target\", which names no folder"
            elif [[ $allowed != *" $folder "* ]]; then
                fail "${file#"$src"/}:$number includes \"$target\"; $layer/ may include only:$allowed"
            fi
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
    done < <(find "$src/$layer" \( -name '*.hpp' -o -name '*.cpp' \) -type f | sort)
done

# A run that found no files checked nothing: the layout itself has changed.
[ "$checked" -ge 20 ] || fail "only $checked source files found under $src"

[ "$failures" -eq 0 ] || exit 1
echo "layering: $checked files, every include points down or sideways"
