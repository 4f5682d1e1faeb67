// The selected configuration as its readers see it: every entry that
// get_config_string finds, in the library's order (the root first, then each
// section as list_config_sections names it, "[controls]"). Entries that read
// as their default (empty values) are left out. Shared by the saving tests
// and the fuzz targets that check what a save wrote.
#ifndef RUVO_TESTS_CONFIG_READING_H
#define RUVO_TESTS_CONFIG_READING_H

#include <allegro.h>

#include <string>
#include <vector>

struct CONFIG_ENTRY {
    std::string section;  // "" for the root
    std::string name;
    std::string value;
};

inline std::vector<CONFIG_ENTRY> read_selected_config()
{
    std::vector<CONFIG_ENTRY> entries;
    const char **sections = nullptr;
    const char **names = nullptr;
    auto add = [&](const char *section) {
        int n = list_config_entries(section, &names);
        for (int i = 0; i < n; i++) {
            const char *value = get_config_string(section, names[i], nullptr);
            if (value)
                entries.push_back({section ? section : "", names[i], value});
        }
    };
    add(nullptr);
    int n = list_config_sections(&sections);
    for (int i = 0; i < n; i++)
        add(sections[i]);
    free_config_entries(&names);
    free_config_entries(&sections);
    return entries;
}

#endif
