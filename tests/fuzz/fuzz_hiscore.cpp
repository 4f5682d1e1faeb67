// The high-score file "data/ruvo.hsc": any content, read to show the table and
// to enter a score, then saved. The input's first four bytes are the score,
// the next line the name typed into the (scripted) name field, the rest the
// file. The rank must be in the table's range; sanitizers watch the rest. A
// changed file must read as the old one with the entries from the rank down
// replaced by the new table (the entered score, the rest moved one down); an
// unchanged one is a save that failed or had nothing to change.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data.h"
#include "fuzz_common.h"
#include "gfx.h"
#include "hiscore.h"

namespace {

const char *typed_name = "";

struct ROW {
    std::string name;
    int score;
};

// The table as the game reads it from the selected file.
void read_rows(ROW rows[HISCORE_ENTRIES])
{
    for (int i = 0; i < HISCORE_ENTRIES; i++) {
        char key[16];
        std::snprintf(key, sizeof key, "Name%i", i);
        rows[i].name = get_config_string("scores", key, "Vyn");
        std::snprintf(key, sizeof key, "Score%i", i);
        rows[i].score = get_config_int("scores", key, 0);
    }
}

int type_name(DIALOG *dialog, int)
{
    ustrzcpy(static_cast<char *>(dialog[0].dp), HISCORE_NAME_SIZE, typed_name);
    return 0;
}

}  // namespace

void fuzz_setup()
{
    BackBuffer = create_bitmap(640, 480);
    DigitFont = font;
    HISCORE_set_dialog_runner(type_name);
    if (!BackBuffer || std::system("mkdir -p data") != 0)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    int score;
    std::memcpy(&score, data, sizeof score);
    data += 4;
    size -= 4;
    const uint8_t *lf = static_cast<const uint8_t *>(std::memchr(data, '\n', size));
    size_t name_len = lf ? static_cast<size_t>(lf - data) : 0;
    if (name_len > HISCORE_NAME_CHARS)
        name_len = HISCORE_NAME_CHARS;
    char *name = fuzz_text(data, name_len);
    typed_name = name;
    if (lf) {
        size -= static_cast<size_t>(lf - data) + 1;
        data = lf + 1;
    }
    fuzz_write_file(HISCORE_FILE, data, size);

    set_config_file(HISCORE_FILE);
    draw_high_score_table(-1, -1, -1);
    ROW rows[HISCORE_ENTRIES];
    read_rows(rows);
    FUZZ_CONFIG want = fuzz_config_reading();
    const std::string old_bytes = fuzz_read_file(HISCORE_FILE);
    int rank = ProcessHighScore(score, 1);
    if (rank < -1 || rank >= HISCORE_ENTRIES)
        std::abort();
    if (rank >= 0 && fuzz_read_file(HISCORE_FILE) != old_bytes) {
        for (int i = HISCORE_ENTRIES - 1; i > rank; i--)
            rows[i] = rows[i - 1];
        rows[rank] = {ugetc(name) ? name : "_", score};
        for (int i = rank; i < HISCORE_ENTRIES; i++) {
            char key[16], text[16];
            std::snprintf(key, sizeof key, "Name%i", i);
            fuzz_config_set(&want, "scores", key, rows[i].name.c_str());
            std::snprintf(key, sizeof key, "Score%i", i);
            std::snprintf(text, sizeof text, "%i", rows[i].score);
            fuzz_config_set(&want, "scores", key, text);
        }
        set_config_data("", 0);
        set_config_file(HISCORE_FILE);
        fuzz_expect_reading(want, fuzz_config_reading(), HISCORE_FILE);
    }
    set_config_data("", 0);
    std::free(name);
    return 0;
}
