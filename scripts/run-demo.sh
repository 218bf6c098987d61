#!/bin/sh
# Installs what is missing, builds everything and starts the demo from the repository root
# (under Xvfb when there is no display).
set -eu
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

scripts/configure-build.sh
cmake --build build --parallel "$(nproc)"

demo=build/samples/demo/zorva-demo
if [ -n "${DISPLAY:-}" ]; then
  exec "$demo" "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" "$@"
