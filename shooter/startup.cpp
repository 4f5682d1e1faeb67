// Start-up pieces of ruvo's main.
#include "startup.h"

#include <allegro.h>
#include <unistd.h>

#include "drs.h"

#include <atomic>
#include <cstring>

int ShowFPS = 0;

static std::atomic<bool> switch_in_requested{false};

SETTINGS ReadSettings()
{
    SETTINGS s;
    s.width = get_config_int("[screen]", "width", 640);
    s.height = get_config_int("[screen]", "height", 480);
    s.color = get_config_int("[screen]", "color", desktop_color_depth());
    ShowFPS = get_config_int("[screen]", "show_fps", 0);
    s.master_volume = get_config_int("[sound]", "master_volume", 255);
    return s;
}

std::string ProgramDirectory(const char *program_path)
{
    if (!program_path)
        return "";
    const char *slash = std::strrchr(program_path, '/');
    if (!slash)
        return "";
    if (slash == program_path)
        return "/";
    return std::string(program_path, static_cast<std::size_t>(slash - program_path));
}

void ChangeToProgramDirectory(const char *program_path)
{
    std::string dir = ProgramDirectory(program_path);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        return;  // not reported: the files are then looked for where we are
}

void SwitchCallback()
{
    switch_in_requested.store(true);
}

bool TakeSwitchInRequest()
{
    return switch_in_requested.exchange(false);
}

void HandleDisplaySwitch()
{
    if (TakeSwitchInRequest())
        DRS_restart();
}
