#!/bin/sh
# Configures the build folder `build` the one way both the demo and the test command use it, so
# that running one after the other rebuilds only what changed.
set -eu
cd "$(dirname "$0")/.."
exec cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVA_WARNINGS_AS_ERRORS=ON "$@"
