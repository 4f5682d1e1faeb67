// The "Name=value" reader under the weapon files and the ANIM texts, as one
// table: each row runs one of its readers on a text and shows what it gives as
// a string, the value and what follows it joined by '|' ("(none)" when the
// reader finds no value).
#include "setting.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "data_fixture.h"

namespace {

enum Reader {
    INT,     // parse_setting_int in the row's range: "value|rest"
    FLOAT,   // parse_setting_float in the row's range: "value|rest"
    WORD,    // parse_setting_word into 6 bytes: the word
    KEY,     // setting_value(text, "Life="): the value
    ITOFIX,  // setting_itofix of the text's number: the raw fixed value
    LINES,   // read_setting_line over the text as a file: the lines joined by '|'
};

const char *const NONE = "(none)";

struct Case {
    Reader reader;
    std::string text;
    SETTING_RANGE range;  // INT and FLOAT only
    std::string want;
};

std::string read(const Case &c)
{
    char out[64];
    const char *end = nullptr;
    switch (c.reader) {
    case INT: {
        int i = -12345;
        if (!parse_setting_int(c.text.c_str(), c.range, &i, &end))
            return i == -12345 ? NONE : "(none, but changed)";
        std::snprintf(out, sizeof out, "%d", i);
        return std::string(out) + "|" + end;
    }
    case FLOAT: {
        float f = -12345;
        if (!parse_setting_float(c.text.c_str(), c.range, &f, &end))
            return f == -12345 ? NONE : "(none, but changed)";
        std::snprintf(out, sizeof out, "%.9g", f);
        return std::string(out) + "|" + end;
    }
    case WORD: {
        char word[6];
        return parse_setting_word(c.text.c_str(), word, sizeof word) ? word : NONE;
    }
    case KEY: {
        const char *v = setting_value(c.text.c_str(), "Life=");
        return v ? v : NONE;
    }
    case ITOFIX:
        std::snprintf(out, sizeof out, "%d", static_cast<int>(setting_itofix(std::stoi(c.text))));
        return out;
    case LINES: {
        write_file("data/lines.txt", c.text);
        PACKFILE *f = pack_fopen("data/lines.txt", "r");
        if (!f)
            return "(no file)";
        std::string lines;
        char buf[SETTING_LINE_SIZE];
        for (int n = 0; read_setting_line(f, buf); n++)
            lines += (n ? "|" : "") + std::string(buf);
        pack_fclose(f);
        return lines;
    }
    }
    return "(no reader)";
}

TEST(Setting, ReadersAsOneTable)
{
    ScratchDir dir;
    const SETTING_RANGE small = {0, 1000};
    const SETTING_RANGE signed_small = {-10, 10};
    const SETTING_RANGE any = {INT_MIN, INT_MAX};
    const SETTING_RANGE coord = {-64, 64};
    const std::string x511(511, 'x'), y512(512, 'y');
    const Case cases[] = {
        // Integers as "%i": sign, decimal, 0x hex, leading-0 octal; blanks first.
        {INT, "42", small, "42|"},
        {INT, "  -7 x", signed_small, "-7| x"},
        {INT, "\t+5", signed_small, "5|"},
        {INT, "0x1F;", small, "31|;"},
        {INT, "-0x8", signed_small, "-8|"},
        {INT, "010", small, "8|"},
        {INT, "09", small, "0|9"},
        {INT, "0x", small, "0|x"},
        {INT, "", small, NONE},
        {INT, "   ", small, NONE},
        {INT, "abc", small, NONE},
        {INT, "-", small, NONE},
        // Clamped into the range at both ends, however far beyond.
        {INT, "1000", small, "1000|"},
        {INT, "1001", small, "1000|"},
        {INT, "0", small, "0|"},
        {INT, "-1", small, "0|"},
        {INT, "99999999999999999999", small, "1000|"},
        {INT, "-99999999999999999999", signed_small, "-10|"},
        {INT, "2147483648", any, "2147483647|"},
        {INT, "-2147483649", any, "-2147483648|"},
        // Floats as "%f", clamped; NaN is no value.
        {FLOAT, "2.25", coord, "2.25|"},
        {FLOAT, " -1.5e1 z", coord, "-15| z"},
        {FLOAT, ".5", coord, "0.5|"},
        {FLOAT, "3 4", coord, "3| 4"},
        {FLOAT, "0x10", coord, "16|"},
        {FLOAT, "64", coord, "64|"},
        {FLOAT, "64.01", coord, "64|"},
        {FLOAT, "-64.01", coord, "-64|"},
        {FLOAT, "1e30", coord, "64|"},
        {FLOAT, "1e999", coord, "64|"},
        {FLOAT, "inf", coord, "64|"},
        {FLOAT, "-inf", coord, "-64|"},
        {FLOAT, "nan", coord, NONE},
        {FLOAT, "-NaN", coord, NONE},
        {FLOAT, "", coord, NONE},
        {FLOAT, "x1", coord, NONE},
        // Words as "%s", cut to the buffer.
        {WORD, "  add  rest", {}, "add"},
        {WORD, "abcde", {}, "abcde"},
        {WORD, "abcdefgh", {}, "abcde"},
        {WORD, "vert\tx", {}, "vert"},
        {WORD, "   ", {}, NONE},
        {WORD, "", {}, NONE},
        // A key starts the line exactly, letter case and '=' included.
        {KEY, "Life=5", {}, "5"},
        {KEY, "Life=", {}, ""},
        {KEY, "Life==5", {}, "=5"},
        {KEY, "Life= 5 # note", {}, " 5 # note"},
        {KEY, "life=5", {}, NONE},
        {KEY, " Life=5", {}, NONE},
        {KEY, "Life =5", {}, NONE},
        {KEY, "Lif", {}, NONE},
        // itofix defined for negative numbers, wrapping beyond 16 bits.
        {ITOFIX, "1", {}, "65536"},
        {ITOFIX, "-1", {}, "-65536"},
        {ITOFIX, "32767", {}, "2147418112"},
        {ITOFIX, "-32768", {}, "-2147483648"},
        {ITOFIX, "32768", {}, "-2147483648"},
        {ITOFIX, "65536", {}, "0"},
        // Lines: LF, CR LF or a lone CR (the library's reading of Mac line
        // ends) ends one; an overlong line is skipped whole.
        {LINES, "a\nb", {}, "a|b"},
        {LINES, "a\r\nb\r\n", {}, "a|b"},
        {LINES, "a\rb\n", {}, "a|b"},
        {LINES, "\n\nc", {}, "||c"},
        {LINES, "", {}, ""},
        {LINES, x511 + "\n" + y512 + "\nz", {}, x511 + "|z"},
        {LINES, y512 + "\n" + y512 + y512 + "\nz\n", {}, "z"},
        {LINES, "a\n" + y512, {}, "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("reader " + std::to_string(c.reader) + " on \"" + c.text.substr(0, 40) + "\"");
        EXPECT_EQ(read(c), c.want);
    }
}

}  // namespace
