#!/bin/sh
# Launches one test executable: gives it a display of its own (Xvfb with Mesa's llvmpipe) and the
# sanitizer options, which only the sanitized build reads. Tests run in parallel and the window
# tests move the pointer and read back what their window shows, so no two may share an X server:
# each gets its own, whose number Xvfb picks itself (-displayfd). ZORVA_TEST_DISPLAY=current runs
# on $DISPLAY instead (one test at a time there: ctest -j1).
here=$(cd "$(dirname "$0")" && pwd)
# intercept_tls_get_addr=0: the leak checker's record of dynamic TLS blocks sometimes holds a bogus
# range under this glibc (which one depends on the process's memory layout, even on the length of
# its command line), and scanning it at exit crashes the checker ("Tracer caught signal 11").
: "${ASAN_OPTIONS:=detect_leaks=1:fast_unwind_on_malloc=0:strict_init_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0}"
: "${LSAN_OPTIONS:=suppressions=$here/lsan.supp:print_suppressions=0}"
: "${UBSAN_OPTIONS:=print_stacktrace=1:halt_on_error=1}"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
if [ "${ZORVA_TEST_DISPLAY:-}" = current ] && [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

dir=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
read -r number <"$dir/display"
if [ -z "$number" ]; then
  cat "$dir/xvfb.log" >&2
  echo "run-test.sh: Xvfb did not start, so no OpenGL test can run." >&2
  exit 1
fi
unset XAUTHORITY
DISPLAY=":$number" "$@"
