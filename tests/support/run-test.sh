#!/bin/sh
# Launches one test executable: gives it a display (Xvfb with Mesa's llvmpipe when there is none)
# and the sanitizer options, which only the sanitized build reads.
here=$(cd "$(dirname "$0")" && pwd)
: "${ASAN_OPTIONS:=detect_leaks=1:fast_unwind_on_malloc=0:strict_init_order=1:detect_stack_use_after_return=1}"
: "${LSAN_OPTIONS:=suppressions=$here/lsan.supp:print_suppressions=0}"
: "${UBSAN_OPTIONS:=print_stacktrace=1:halt_on_error=1}"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"
