#!/usr/bin/env bash
# Installs the Debian packages of the groups named (build, test, integration,
# fuzz, bench) that are missing, from tools/debian-packages.txt:
#   tools/install-packages.sh build test
# As root it runs apt-get; otherwise it prints the one apt-get line to run and
# fails at once. On a system without dpkg it only says what it would need.
set -euo pipefail
list="$(dirname "$0")/debian-packages.txt"

if [ $# -eq 0 ]; then
  echo "usage: $0 GROUP... (groups: $(sed 's/#.*//' "$list" | awk 'NF { print $1 }' | sort -u | tr '\n' ' '))" >&2
  exit 2
fi

wanted=()
for group in "$@"; do
  found=0
  while read -r g package _; do
    [ "$g" = "$group" ] || continue
    found=1
    case " ${wanted[*]-} " in *" $package "*) ;; *) wanted+=("$package") ;; esac
  done < <(sed 's/#.*//' "$list")
  if [ $found -eq 0 ]; then
    echo "adductprep: no package group '$group' in $list" >&2
    exit 2
  fi
done

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "adductprep: not a Debian system; make sure these (Debian names) are installed: ${wanted[*]}" >&2
  exit 0
fi

# One dpkg-query for the whole list (a package never installed is left out of
# its answer, with a complaint on standard error).
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true; } |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' | tr '\n' ' ') "
missing=()
for package in "${wanted[@]}"; do
  case "$installed" in *" $package "*) ;; *) missing+=("$package") ;; esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "adductprep: missing Debian packages; run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "adductprep: installing the missing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
