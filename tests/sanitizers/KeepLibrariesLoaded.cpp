// Linked into every program of the sanitizer builds (never into a release).
//
// Qt unloads Mesa's GL driver and its own plugins at exit. Memory that an
// unloaded library still pointed to then counts as leaked, and the report can
// only say "<unknown module>", with nothing to suppress it by. Keeping every
// library loaded until the process ends leaves such memory reachable, and a
// leak inside a library is reported under the library's name.
extern "C" int dlclose(void*)
{
    return 0;
}
