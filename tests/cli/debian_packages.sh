#!/usr/bin/env bash
# The one list of Debian packages (tools/debian-packages.txt) and its
# installer: every group the Makefile asks for is in the list, .ci/run keeps
# no list of its own, the packages of `make test` are installed here, and a
# user who is not root is stopped at once with the one apt-get line to run.
# Usage: debian_packages.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
src=$(realpath "$2")
make_work
cd "$work" || exit 1

list=$src/tools/debian-packages.txt
groups=$(sed 's/#.*//' "$list" | awk 'NF { print $1 }' | sort -u | tr '\n' ' ')
for g in build test integration fuzz bench; do
    case " $groups" in *" $g "*) ;; *) fail "no group '$g' in tools/debian-packages.txt (groups: $groups)" ;; esac
done
bad=$(sed 's/#.*//' "$list" | awk 'NF && NF != 2')
[ -z "$bad" ] || fail "lines of the list that are not 'group package': $bad"

# Every group named by the Makefile is in the list.
for g in $(grep -o 'call packages,[a-z ]*' "$src/Makefile" | sed 's/call packages,//'); do
    case " $groups" in *" $g "*) ;; *) fail "the Makefile asks for group '$g', not in the list" ;; esac
done
# `make check` asks for the build and test groups only, `make test` for the
# integration group too.
check_groups=$(awk '/^check:/ { on = 1; next } on && /call packages,/ { sub(/.*call packages,/, ""); sub(/\).*/, ""); print; exit }' "$src/Makefile")
[ "$check_groups" = "build test" ] || fail "make check asks for the groups '$check_groups', expected 'build test'"
grep -q 'call packages,build test integration)' "$src/Makefile" || fail "make test does not ask for the integration group"
# CI installs through the Makefile, from the same list.
if grep -Eq 'apt-get|packages=\(' "$src/.ci/run"; then fail ".ci/run keeps its own package list"; fi

if command -v dpkg-query >/dev/null 2>&1; then
    # What `make test` installs is there when its tests run.
    bash "$src/tools/install-packages.sh" build test integration >out.txt 2>err.txt
    status=$?
    [ "$status" = 0 ] || fail "build, test and integration packages: status $status: $(cat out.txt err.txt)"
    [ ! -s out.txt ] && [ ! -s err.txt ] || fail "build, test and integration packages: printed $(cat out.txt err.txt)"

    # A missing package, for a user who is not root: one line, status 1, no apt-get.
    mkdir tools
    cp "$src/tools/install-packages.sh" tools/
    printf 'build cmake\nbuild adductprep-no-such-package  # missing\nbuild adductprep-also-missing\n' >tools/debian-packages.txt
    chmod -R a+rX "$work"
    as_user=()
    can_test=yes
    if [ "$(id -u)" = 0 ]; then
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        "${as_user[@]}" true 2>/dev/null || can_test=""
    fi
    if [ -n "$can_test" ]; then
        "${as_user[@]}" bash tools/install-packages.sh build >out.txt 2>err.txt
        status=$?
        [ "$status" = 1 ] || fail "missing package, not root: status $status, expected 1"
        [ "$(cat err.txt)" = "adductprep: missing Debian packages; run: sudo apt-get install -y adductprep-no-such-package adductprep-also-missing" ] ||
            fail "missing package, not root: printed '$(cat err.txt)'"
        [ ! -s out.txt ] || fail "missing package, not root: standard output '$(cat out.txt)'"
    else
        echo "missing package as a user: skipped (can not change user here)"
    fi
else
    echo "installed packages: skipped (no dpkg-query)"
fi

bash "$src/tools/install-packages.sh" no-such-group >out.txt 2>err.txt
status=$?
[ "$status" = 2 ] || fail "unknown group: status $status, expected 2"
grep -q "no package group 'no-such-group'" err.txt || fail "unknown group: printed '$(cat err.txt)'"

finish debian_packages
