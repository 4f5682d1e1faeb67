// Entry point of ruvo: starts the library, the display, the devices, the
// updater and the game clock, runs the game and shuts down in a fixed order.
#include <allegro.h>

#include "displaylost.h"
#include "menu.h"
#include "startup.h"

int main(int argc, char **argv)
{
    displaylost_install("ruvo");  // before the library opens the display
    int started = StartUp(argc, argv, "Ruvo v1.30-beta");
    if (started != 0)
        return started;
    DoMenu();
    ShutDown();
    return 0;
}
END_OF_MAIN()
