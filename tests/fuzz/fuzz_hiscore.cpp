// The high-score file "data/ruvo.hsc": any content, read to show the table and
// to enter a score, then saved. The input's first four bytes are the score,
// the next line the name typed into the (scripted) name field, the rest the
// file. The rank must be in the table's range; sanitizers watch the rest.
//
// Known open fault, kept in findings/hiscore: the library writes keys new to
// "[scores]" outside that section when its last line holds no key (a "#"
// comment) or when a later section's name resembles it ("[score.s]"), and
// reads them from "[scores]" only, so the entered score is lost. No read-back
// test is made here until the saving proves what it wrote.
#include <cstdlib>
#include <cstring>

#include "data.h"
#include "fuzz_common.h"
#include "gfx.h"
#include "hiscore.h"

namespace {

const char *typed_name = "";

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
    int rank = ProcessHighScore(score, 1);
    if (rank < -1 || rank >= HISCORE_ENTRIES)
        std::abort();
    set_config_data("", 0);
    std::free(name);
    return 0;
}
