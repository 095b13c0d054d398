#!/usr/bin/env bash
# Fails when a C++ source file of the project differs from what clang-format makes of it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "Formatting: every source file follows .clang-format"
