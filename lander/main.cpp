// Entry point of lander: runs from the program's own directory, where
// "lander.dat" lies.
#include <allegro.h>

#include <cstdio>
#include <unistd.h>

#include "displaylost.h"
#include "lander.h"
#include "screens.h"

int main(int argc, char **argv)
{
    displaylost_install("lander");  // before the library opens the display
    std::string dir = program_directory(argc > 0 ? argv[0] : NULL);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        perror(dir.c_str());
    init();
    run_game();
    shutdown();
    return 0;
}
END_OF_MAIN()
