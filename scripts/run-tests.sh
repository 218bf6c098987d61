#!/bin/sh
# Installs what is missing, builds, and runs every test twice: as built for users, and built
# with AddressSanitizer and UndefinedBehaviorSanitizer. Each test runs under its own Xvfb with
# Mesa's software OpenGL. Fails when any build or test fails.
set -eu
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

jobs=$(nproc)
scripts/configure-build.sh
cmake --build build --parallel "$jobs"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVA_SANITIZE=ON -DZORVA_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize --parallel "$jobs"

# Every test gets an Xvfb of its own from tests/support/run-test.sh.
ctest --test-dir build --parallel "$jobs" --output-on-failure
ctest --test-dir build-sanitize --parallel "$jobs" --output-on-failure
