#!/usr/bin/env bash
# The collection checked as collections are: ansible-test's sanity tests
# (through ansible-test-offline, on Debian's linters), then the plugins' own
# pieces.
#
#   sanity_test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
fail() { echo "ansible sanity test: $*" >&2; exit 1; }
command -v ansible-test >/dev/null || fail "ansible-test is missing (scripts/setup installs ansible-core)"

# ansible-test wants the collection under ansible_collections/NAMESPACE/NAME,
# and writes its results and environments beside it: a copy in a folder of
# our own, with a home of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/ansible_collections/quillmere/sites
mkdir -p "$work/ansible_collections/quillmere" "$work/home"
cp -rL "$source/ansible" "$root"
python=/usr/bin/python3
version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
(cd "$root" && HOME=$work/home "$python" "$here/ansible-test-offline" sanity --local --python "$version" \
    --python-interpreter "$python" --color no) || fail "ansible-test sanity found problems (above)"
PYTHONPATH=$work "$python" "$here/plugin_parts_test.py" 2>&1 || fail "the plugins' pieces fail (above)"
