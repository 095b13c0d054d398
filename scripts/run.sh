#!/usr/bin/env bash
# Installs what building and running needs (only what is missing), builds the program and its
# office module (not the tests: scripts/test.sh builds those) and starts Slidevane.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" --run --target slidevane "$here/build"
exec "$here/build/slidevane" "$@"
