// The high-score table in "data/ruvo.hsc": entering a score with its name,
// showing the table, and the name field's dialog procedure.
#include "hiscore.h"

#include <allegro.h>

#include <cstdio>
#include <string>

#include "credits.h"
#include "data.h"
#include "datcheck.h"
#include "gfx.h"
#include "safefile.h"

namespace {

const char SECTION[] = "scores";
const char DEFAULT_NAME[] = "Vyn";

struct HISCORE_ENTRY {
    std::string name;  // kept whole: a hand-edited name may be longer than any buffer
    int score;
};

HISCORE_DIALOG_RUNNER dialog_runner = do_dialog;

// Set by Tab: the character of the same key press is not to be inserted.
bool ignore_next_char = false;

void key_name(char *out, size_t size, const char *prefix, int i)
{
    std::snprintf(out, size, "%s%i", prefix, i);
}

// Reads the table of the selected configuration file.
void read_table(HISCORE_ENTRY table[HISCORE_ENTRIES])
{
    for (int i = 0; i < HISCORE_ENTRIES; i++) {
        char key[16];
        key_name(key, sizeof key, "Name", i);
        const char *name = get_config_string(SECTION, key, DEFAULT_NAME);
        table[i].name = name ? name : DEFAULT_NAME;
        key_name(key, sizeof key, "Score", i);
        table[i].score = get_config_int(SECTION, key, 0);
    }
}

// The library writes a changed configuration back in place when the state is
// popped (truncate, then write, no error reported), which a kill or a full
// disk turns into a lost table. So the library's copy is only ever read, and
// the changed entries go to the file through the crash-safe writer, which
// leaves the file freshly read and unchanged in the library.
//
// Entry rank gets its new name; the entries below it are the moved rows. A
// moved name is copied in the file's own bytes: the library hands names to
// us in the program's 8-bit text format, with '^' for every character that
// format can not hold ("€uro" reads as "^uro"), so writing back what it read
// would change a stored name.
int save_entries(const HISCORE_ENTRY table[HISCORE_ENTRIES], int rank)
{
    char keys[HISCORE_ENTRIES][2][16];
    char scores[HISCORE_ENTRIES][16];
    SAFEFILE_CONFIG_VALUE values[2 * HISCORE_ENTRIES];
    int count = 0;
    for (int i = rank; i < HISCORE_ENTRIES; i++) {
        key_name(keys[i][0], sizeof keys[i][0], "Name", i);
        key_name(keys[i][1], sizeof keys[i][1], "Score", i);
        std::snprintf(scores[i], sizeof scores[i], "%i", table[i].score);
        values[count++] = {SECTION, keys[i][0], table[i].name.c_str(), i > rank ? keys[i - 1][0] : nullptr};
        values[count++] = {SECTION, keys[i][1], scores[i]};
    }
    push_config_state();
    int result = SAFEFILE_set_config_strings(HISCORE_FILE, values, count);
    pop_config_state();
    return result;
}

void set_text_mode(int mode)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    text_mode(mode);
#pragma GCC diagnostic pop
}

int row_y(int row)
{
    return (text_height(DigitFont) + 3) * row + 50;
}

int name_x()
{
    return text_length(DigitFont, " 0. ") + 5;
}

void draw_table(const HISCORE_ENTRY table[HISCORE_ENTRIES], int mark_row, int mark_score, int player)
{
    set_text_mode(-1);
    int white = makecol(255, 255, 255);
    if (player == -1)
        textout_centre_ex(BackBuffer, DigitFont, "Top Scores", 320, 14, white, -1);
    else
        textprintf_centre_ex(BackBuffer, DigitFont, 320, 14, white, -1, "Enter name for Player %i", player);
    for (int i = 0; i < HISCORE_ENTRIES; i++) {
        int y = row_y(i);
        textprintf_ex(BackBuffer, DigitFont, 5, y, white, -1, "%2i.", i + 1);
        int score = i == mark_row ? mark_score : table[i].score;
        textprintf_right_ex(BackBuffer, DigitFont, 630, y, white, -1, "%01i", score);
        if (i == mark_row)
            rect(BackBuffer, 3, y - 2, 632, y + text_height(DigitFont) + 2, makecol(0, 255, 0));
        else
            textprintf_ex(BackBuffer, DigitFont, name_x(), y, white, -1, "%s", table[i].name.c_str());
    }
}

// Whether the font has a glyph of its own for c; for any other character the
// library draws its '^' mark.
bool font_has_glyph(FONT *f, int c)
{
    for (int r = 0, n = get_font_ranges(f); r < n; r++)
        if (c >= get_font_range_begin(f, r) && c <= get_font_range_end(f, r))
            return true;
    return false;
}

// Width of one character in DigitFont.
int char_width(int c)
{
    char text[16];
    usetc(text + usetc(text, c), 0);
    return text_length(DigitFont, text);
}

void redraw(DIALOG *d)
{
    scare_mouse();
    my_edit_proc(MSG_DRAW, d, 0);
    unscare_mouse();
}

}  // namespace

void HISCORE_set_dialog_runner(HISCORE_DIALOG_RUNNER runner)
{
    dialog_runner = runner ? runner : do_dialog;
}

void draw_high_score_table(int mark_row, int mark_score, int player)
{
    HISCORE_ENTRY table[HISCORE_ENTRIES];
    read_table(table);
    draw_table(table, mark_row, mark_score, player);
}

int ProcessHighScore(int score, int player)
{
    HISCORE_ENTRY table[HISCORE_ENTRIES];
    push_config_state();
    datcheck_set_config_file(HISCORE_FILE);
    read_table(table);
    pop_config_state();

    int rank = -1;
    for (int i = 0; i < HISCORE_ENTRIES && rank < 0; i++)
        if (table[i].score < score)
            rank = i;
    if (rank < 0)
        return -1;
    for (int i = HISCORE_ENTRIES - 2; i >= rank; i--)
        table[i + 1] = table[i];

    draw_star_backdrop();
    draw_table(table, rank, score, player);

    char name[HISCORE_NAME_SIZE] = {};
    DIALOG dialog[2] = {
        {my_edit_proc, name_x(), row_y(rank), 500, text_height(DigitFont), makecol(255, 255, 255), 0, 0,
         D_EXIT, HISCORE_NAME_CHARS, 0, name, nullptr, nullptr},
        {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    };
    copy_back_buffer_to_screen();
    clear_keybuf();
    set_text_mode(-1);
    dialog_runner(dialog, 0);

    if (ugetc(name) == 0)
        ustrzcpy(name, sizeof name, "_");
    table[rank].name = name;
    table[rank].score = score;
    save_entries(table, rank);
    return rank;
}

int ViewHighScore()
{
    push_config_state();
    datcheck_set_config_file(HISCORE_FILE);
    draw_star_backdrop();
    draw_high_score_table(-1, -1, -1);
    pop_config_state();
    textout_centre_ex(BackBuffer, font, "Press any key to continue", 320, 480 - text_height(font),
                      makecol(255, 255, 255), -1);
    copy_back_buffer_to_screen();
    return wait_for_new_key();
}

int my_edit_proc(int msg, DIALOG *d, int c)
{
    char *s = static_cast<char *>(d->dp);
    int l = ustrlen(s);
    if (d->d2 > l)
        d->d2 = l;

    // The visible part keeps the cursor in view: walk back from the cursor
    // until the characters no longer fit; the end position (where a new
    // character goes) takes the width of a space.
    int x = d->d2 == l ? char_width(' ') : 0;
    int counted = 0;
    if (l > 0) {
        for (int p = d->d2; p >= 0; p--) {
            if (p < l)
                x += char_width(ugetat(s, p));
            counted++;
            if (x > d->w)
                break;
        }
    }
    int first = 0, last = l;
    if (x > d->w) {
        last = d->d2;
        first = d->d2 - (counted - 1) + 1;
    }

    switch (msg) {
    case MSG_START:
        if (BITMAP *saved = create_bitmap(d->w, d->h)) {
            blit(BackBuffer, saved, d->x, d->y, 0, 0, d->w, d->h);
            d->dp3 = saved;
        }
        return D_O_K;

    case MSG_END:
        if (d->dp3) {
            destroy_bitmap(static_cast<BITMAP *>(d->dp3));
            d->dp3 = nullptr;
        }
        return D_O_K;

    case MSG_DRAW: {
        int colour = (d->flags & D_DISABLED) ? gui_mg_color : d->fg;
        if (d->dp3)
            blit(static_cast<BITMAP *>(d->dp3), BackBuffer, 0, 0, d->x, d->y, d->w, d->h);
        int px = 0;
        for (int p = first; p <= last; p++) {
            int ch = p < l ? ugetat(s, p) : ' ';
            int w = char_width(ch);
            if (px + w > d->w)
                break;
            char text[16];
            usetc(text + usetc(text, ch), 0);
            // The cursor is a solid block: the character on a background of
            // the text colour.
            bool cursor = p == d->d2 && (d->flags & D_GOTFOCUS);
            textout_ex(BackBuffer, DigitFont, text, d->x + px, d->y, colour, cursor ? colour : -1);
            px += w;
        }
        copy_back_buffer_to_screen();
        return D_O_K;
    }

    case MSG_KEY:
    case MSG_WANTFOCUS:
    case MSG_LOSTFOCUS:
        return D_WANTFOCUS;

    case MSG_CHAR:
        ignore_next_char = false;
        switch (c >> 8) {
        case KEY_LEFT:
            if (d->d2 > 0)
                d->d2--;
            break;
        case KEY_RIGHT:
            if (d->d2 < l)
                d->d2++;
            break;
        case KEY_HOME:
            d->d2 = 0;
            break;
        case KEY_END:
            d->d2 = l;
            break;
        case KEY_DEL:
            if (d->d2 < l)
                uremove(s, d->d2);
            break;
        case KEY_BACKSPACE:
            if (d->d2 > 0) {
                d->d2--;
                uremove(s, d->d2);
            }
            break;
        case KEY_ENTER:
            if (!(d->flags & D_EXIT))
                return D_O_K;
            redraw(d);
            return D_CLOSE;
        case KEY_TAB:
            ignore_next_char = true;
            return D_O_K;
        default:
            return D_O_K;
        }
        redraw(d);
        return D_USED_CHAR;

    case MSG_UCHAR:
        // A name holds only what the table can show: characters DigitFont
        // draws. Any other key (é with the game's ASCII font) types nothing.
        if (c < 32 || !uisok(c) || !font_has_glyph(DigitFont, c) || ignore_next_char)
            return D_O_K;
        // Besides the character limit the bytes must fit the buffer: in a
        // multi-byte encoding 22 characters can need more than its 80 bytes.
        if (l < d->d1 && ustrsizez(s) + ucwidth(c) <= HISCORE_NAME_SIZE) {
            uinsert(s, d->d2, c);
            d->d2++;
            redraw(d);
        }
        return D_USED_CHAR;

    default:
        return D_O_K;
    }
}
