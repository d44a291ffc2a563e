#!/usr/bin/env bash
# The README's Quick start names every package that 'bash .ci/install-deps'
# installs without flags, and no other: it promises "nothing else".
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# the names in backticks between "whichever of" and "is missing"
readme=$(awk '/^## Quick start/ { inside = 1; next } /^## / { inside = 0 } inside' "$source_dir/README.md" \
	| tr '\n' ' ' | sed -n 's/.*whichever of \(.*\) is missing.*/\1/p' | sed 's/([^)]*)//g' \
	| grep -o '`[^`]*`' | tr -d '`' | sort)
installed=$(sed -n 's/^packages=(\(.*\))$/\1/p' "$source_dir/.ci/install-deps" | tr ' ' '\n' | sort)

if [[ -z $readme || $readme != "$installed" ]]; then
	echo "the README's Quick start names: $(echo $readme)" >&2
	echo "bash .ci/install-deps installs:  $(echo $installed)" >&2
	exit 1
fi
echo "the Quick start names what install-deps installs: $(echo $installed)"
