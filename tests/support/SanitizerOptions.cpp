// Linked into every test program of the sanitizer build. Leak checking is on
// whatever the platform's default, so a test whose code loses an event (a
// row, a dialog's new event, a list replaced by a load) fails at its exit.
// The offscreen Qt tests need no suppressions: what Qt and fontconfig keep
// until the process ends is still reachable, which is no leak.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
