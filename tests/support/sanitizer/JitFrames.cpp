// Linked into every test executable of the sanitized build only.
//
// Mesa's llvmpipe compiles shaders with LLVM's JIT, which hands the unwind tables of the new code
// to libgcc with __register_frame. The next unwind makes libgcc sort those tables, allocating
// while it holds its unwinder lock; AddressSanitizer unwinds every allocation with that same
// unwinder (fast_unwind_on_malloc=0, which the leak suppressions of system libraries need), so
// the test hangs at its first draw. Shader code never throws and needs no unwind tables: the
// executable's own no-op versions of the two functions, exported to the driver's LLVM, keep the
// JIT's tables unregistered.

extern "C" {

void __register_frame(void* /*begin*/) {}

void __deregister_frame(void* /*begin*/) {}

} // extern "C"
