// Test entry point: the library runs headless (no display, no devices), in 8-bit
// text mode as the games run it, for the whole test program.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "cannot start the Allegro library headless: %s\n", allegro_error);
        return 1;
    }
    return RUN_ALL_TESTS();
}
