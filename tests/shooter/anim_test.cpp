// Animation banks: the ANIM text parser as a table, bank datafiles (frames,
// several ANIM objects, damaged files) and making particles by name.
#include "anim.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data.h"
#include "data_fixture.h"
#include "datwriter.h"
#include "play_field.h"
#include "special_file.h"

namespace {

// Compares the settings a text can change, then checks that the remaining fields are still 0. Both
// callers parse into a zeroed bank, so a nonzero value there means the parser wrote where it
// should not.
void expect_same_settings(const ANIM &got, const ANIM &want)
{
    EXPECT_EQ(got.start_frame, want.start_frame);
    EXPECT_EQ(got.end_frame, want.end_frame);
    EXPECT_EQ(got.anim_speed, want.anim_speed);
    EXPECT_EQ(got.property, want.property);
    EXPECT_EQ(got.osc_v_mag, want.osc_v_mag);
    EXPECT_EQ(got.osc_h_mag, want.osc_h_mag);
    EXPECT_EQ(got.osc_v_speed, want.osc_v_speed);
    EXPECT_EQ(got.osc_h_speed, want.osc_h_speed);
    EXPECT_EQ(got.osc_v_phase, want.osc_v_phase);
    EXPECT_EQ(got.osc_h_phase, want.osc_h_phase);
    // No key sets the fields from here on; they belong to a running particle and have to stay at
    // zero.
    EXPECT_EQ(got.frame, 0);
    EXPECT_EQ(got.angle, 0);
    EXPECT_EQ(got.rotation_speed, 0);
    EXPECT_EQ(got.alpha, 0);
    EXPECT_EQ(got.life, 0);
    EXPECT_EQ(got.type, 0);
}

// Each row parses its text into one zeroed bank and applies its own expectations to another. A row
// with an empty function therefore says that the text changes nothing at all.
TEST(AnimText, Table)
{
    // Long enough to overrun a line buffer of a few hundred characters. The Junk line below aims
    // at the same spot: "Loop=1" follows 514 other characters, so a reader that took the rest of a
    // long line for a new one would set the loop flag.
    const std::string pad(600, 'x');
    // Frame numbers follow the C prefixes, so 0x10 is 16 and 010 is 8. Words such as Add, VERT and
    // Both are matched without letter case, unlike the keys. An Oscillate line replaces both
    // direction bits, which is why "both" followed by "horiz" leaves the horizontal one alone.
    const struct {
        const char *what;
        std::string text;
        std::function<void(ANIM &)> want;  // sets the expected values on an all-zero bank
    } cases[] = {
        {"an empty line stops the reading", "StartFrame=2\nEndFrame=5\n\nAnimSpeed=10\n",
         [](ANIM &a) {
             // AnimSpeed stands behind the empty line, so it is not read and stays 0 in the
             // expected bank.
             a.start_frame = itofix(2);
             a.end_frame = itofix(5);
         }},
        {"an empty text", "", [](ANIM &) {}},
        {"a comment", "#AnimSpeed=10\n", [](ANIM &) {}},
        {"blank before the key", " AnimSpeed=10\n", [](ANIM &) {}},
        {"blank before the '='", "AnimSpeed =10\n", [](ANIM &) {}},
        {"blanks after the '='", "AnimSpeed=  10\n", [](ANIM &a) { a.anim_speed = itofix(10); }},
        {"hexadecimal frame", "StartFrame=0x10\n", [](ANIM &a) { a.start_frame = itofix(16); }},
        {"octal frame", "StartFrame=010\n", [](ANIM &a) { a.start_frame = itofix(8); }},
        {"a value that does not convert", "StartFrame=abc\n", [](ANIM &) {}},
        {"negative frame", "EndFrame=-2\n", [](ANIM &a) { a.end_frame = -2 * 65536; }},
        {"DrawMethod=Add", "DrawMethod=Add\n", [](ANIM &a) { a.property = PARTICLE_ADDITIVE; }},
        {"DrawMethod=Add then none", "DrawMethod=Add\nDrawMethod=none\n", [](ANIM &) {}},
        {"Oscillate=VERT", "Oscillate=VERT\n", [](ANIM &a) { a.property = PARTICLE_OSC_V; }},
        {"Oscillate=both then horiz", "Oscillate=both\nOscillate=horiz\n",
         [](ANIM &a) { a.property = PARTICLE_OSC_H; }},
        {"Oscillate=Both", "Oscillate=Both\n", [](ANIM &a) { a.property = PARTICLE_OSC_V | PARTICLE_OSC_H; }},
        {"Oscillate=circle clears both", "Oscillate=both\nOscillate=circle\n", [](ANIM &) {}},
        {"Loop=-1", "Loop=-1\n", [](ANIM &a) { a.property = PARTICLE_LOOP; }},
        {"Loop=0 clears", "Loop=1\nLoop=0\n", [](ANIM &) {}},
        {"flags from several keys", "Loop=1\nDrawMethod=ADD\nOscillate=vert\n",
         [](ANIM &a) { a.property = PARTICLE_LOOP | PARTICLE_ADDITIVE | PARTICLE_OSC_V; }},
        {"last line without LF", "StartFrame=1\nEndFrame=3", [](ANIM &a) {
             a.start_frame = itofix(1);
             a.end_frame = itofix(3);
         }},
        {"CR LF: the CR line is not empty", "StartFrame=1\r\n\r\nEndFrame=4\r\nDrawMethod=add\r\n",
         [](ANIM &a) {
             // The second line holds a lone CR, which counts as content, so reading goes on to
             // EndFrame. The CR at the end of "add" must not spoil the match either.
             a.start_frame = itofix(1);
             a.end_frame = itofix(4);
             a.property = PARTICLE_ADDITIVE;
         }},
        {"every oscillation key",
         "OscillateVMag=3\nOscillateHMag=-2\nOscillateVSpeed=1.5\nOscillateHSpeed=2.5\n"
         "OscillateVPhase=0.25\nOscillateHPhase=0.75\nAnimSpeed=12.5\n",
         [](ANIM &a) {
             // The two magnitudes are plain integers, while speeds and phases are 16.16 fixed
             // point: 1.5 is stored as 98304.
             a.osc_v_mag = 3;
             a.osc_h_mag = -2;
             a.osc_v_speed = ftofix(1.5);
             a.osc_h_speed = ftofix(2.5);
             a.osc_v_phase = ftofix(0.25);
             a.osc_h_phase = ftofix(0.75);
             a.anim_speed = ftofix(12.5);
         }},
        {"a key given twice keeps the last", "EndFrame=3\nEndFrame=7\n", [](ANIM &a) { a.end_frame = itofix(7); }},
        {"keys are case-sensitive", "startframe=3\nLOOP=1\n", [](ANIM &) {}},
        {"a long line is skipped whole, reading goes on",
         "#" + pad + "\nJunk" + std::string(510, ' ') + "Loop=1\nStartFrame=3\n",
         [](ANIM &a) { a.start_frame = itofix(3); }},
        {"a word longer than 255 characters is cut", "DrawMethod=add" + std::string(300, 'd') + "\n",
         [](ANIM &) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ANIM got = {};
        parse_anim_properties(&got, c.text.c_str());
        ANIM want = {};
        c.want(want);
        expect_same_settings(got, want);
    }
}

// Every number of an ANIM text is clamped into its range as it is read: each
// edge is kept, and the next value beyond it, as well as hostile ones, lands
// on the edge.
TEST(AnimText, NumbersAreClampedIntoTheirRanges)
{
    // The range is the same on both sides of zero: the bottom is -32767 and not the -32768 that
    // 16.16 could still hold, so negating an edge value cannot overflow.
    const fixed top = itofix(32767), bottom = -32767 * 65536;
    // AnimSpeed has its own, narrower range of -1000 to 1000. A fraction beyond an edge is clamped
    // too, so 1000.5 becomes 1000, and a Loop value too big for an int still counts as nonzero.
    const struct {
        const char *text;
        std::function<void(ANIM &)> want;
    } cases[] = {
        {"StartFrame=32767", [=](ANIM &a) { a.start_frame = top; }},
        {"StartFrame=32768", [=](ANIM &a) { a.start_frame = top; }},
        {"StartFrame=-32767", [=](ANIM &a) { a.start_frame = bottom; }},
        {"StartFrame=-32768", [=](ANIM &a) { a.start_frame = bottom; }},
        {"StartFrame=-2147483648", [=](ANIM &a) { a.start_frame = bottom; }},
        {"EndFrame=32767", [=](ANIM &a) { a.end_frame = top; }},
        {"EndFrame=99999999999", [=](ANIM &a) { a.end_frame = top; }},
        {"EndFrame=-32768", [=](ANIM &a) { a.end_frame = bottom; }},
        {"AnimSpeed=1000", [](ANIM &a) { a.anim_speed = itofix(1000); }},
        {"AnimSpeed=1000.5", [](ANIM &a) { a.anim_speed = itofix(1000); }},
        {"AnimSpeed=inf", [](ANIM &a) { a.anim_speed = itofix(1000); }},
        {"AnimSpeed=-1000", [](ANIM &a) { a.anim_speed = ftofix(-1000); }},
        {"AnimSpeed=-1e30", [](ANIM &a) { a.anim_speed = ftofix(-1000); }},
        {"OscillateVMag=32767", [](ANIM &a) { a.osc_v_mag = 32767; }},
        {"OscillateVMag=32768", [](ANIM &a) { a.osc_v_mag = 32767; }},
        {"OscillateHMag=-32767", [](ANIM &a) { a.osc_h_mag = -32767; }},
        {"OscillateHMag=-2147483648", [](ANIM &a) { a.osc_h_mag = -32767; }},
        {"OscillateVSpeed=32767", [=](ANIM &a) { a.osc_v_speed = top; }},
        {"OscillateVSpeed=32767.5", [=](ANIM &a) { a.osc_v_speed = top; }},
        {"OscillateHSpeed=-1e30", [=](ANIM &a) { a.osc_h_speed = bottom; }},
        {"OscillateVPhase=inf", [=](ANIM &a) { a.osc_v_phase = top; }},
        {"OscillateHPhase=-32767", [=](ANIM &a) { a.osc_h_phase = bottom; }},
        {"OscillateHPhase=-32768", [=](ANIM &a) { a.osc_h_phase = bottom; }},
        {"Loop=99999999999", [](ANIM &a) { a.property = PARTICLE_LOOP; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ANIM got = {};
        parse_anim_properties(&got, c.text);
        ANIM want = {};
        c.want(want);
        expect_same_settings(got, want);
    }
}

// A bank keeps at most MAX_ANIM_FRAMES frames; later ones are skipped.
TEST(AnimText, ABankKeepsAtMostItsFrameLimit)
{
    FakeScreen fake(32);
    ANIM *a = create_anim();
    ASSERT_NE(a, nullptr);
    BITMAP *dot = create_bitmap_ex(32, 1, 1);
    for (int i = 0; i < MAX_ANIM_FRAMES; i++)
        add_anim_frame(a, dot);
    EXPECT_EQ(a->num_bitmaps, MAX_ANIM_FRAMES);
    // One frame more than the limit: the count must stand still, with no write behind the last
    // slot.
    add_anim_frame(a, dot);
    EXPECT_EQ(a->num_bitmaps, MAX_ANIM_FRAMES);
    // The same dot was added every time, yet each stored frame is destroyed here and the dot once
    // more below. The bank holds copies of its own, and the caller keeps the bitmap it passed in.
    for (int i = 0; i < a->num_bitmaps; i++)
        destroy_bitmap(a->bitmaps[i]);
    std::free(a->bitmaps);
    std::free(a);
    destroy_bitmap(dot);
}

TEST(AnimText, OtherPropertyBitsStay)
{
    ANIM a = {};
    // The text clears the loop bit and sets the additive one. The wrap bit has no key in this text
    // and must survive, so the parser may change single bits but not assign the whole field.
    a.property = PARTICLE_WRAP | PARTICLE_LOOP;
    parse_anim_properties(&a, "DrawMethod=add\nLoop=0\n");
    EXPECT_EQ(a.property, PARTICLE_WRAP | PARTICLE_ADDITIVE);
    // A null bank or a null text is accepted and does nothing; getting past these two calls is the
    // check.
    parse_anim_properties(nullptr, "Loop=1\n");
    parse_anim_properties(&a, nullptr);
}

// Copies by length and not up to a NUL, so a text with a NUL inside reaches the datafile whole.
std::vector<uint8_t> bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Bank datafiles in a scratch directory, loaded on a 32-bit display.
class AnimBank : public testing::Test {
protected:
    void SetUp() override
    {
        // The palette is a private copy, so nothing done through GamePal can change TestPal for
        // other tests.
        std::memcpy(pal_, TestPal, sizeof(PALETTE));
        GamePal = pal_;
    }
    void TearDown() override
    {
        // Particles made by a test go first, then GamePal is reset, because pal_ dies with the
        // fixture and the global would be left dangling.
        clear_particles();
        GamePal = nullptr;
    }
    // Adds one blue 24-bit frame. The bitmap can be destroyed right after the call, so the writer
    // does not need it to live until write().
    static void frame(DatWriter &d, int w, int h)
    {
        BITMAP *b = make_bitmap(24, w, h, makecol24(0, 0, 255));
        d.add_bitmap("FRAME", b);
        destroy_bitmap(b);
    }

    // Members are built in this order and destroyed in reverse, so the scratch directory is there
    // before the screen and outlives it.
    ScratchDir dir_;
    FakeScreen fake_{32};
    PALETTE pal_;
};

TEST_F(AnimBank, FramesAndTexts)
{
    DatWriter d;
    // ANIM texts and frames are mixed on purpose: the bank has to gather both kinds in one pass
    // over the list, wherever they stand. The NOTE object looks like a settings text, but its type
    // is DATA, so its StartFrame=9 must not be used.
    d.add_raw("ANIM", "ANIM", bytes("StartFrame=1\nEndFrame=2\nAnimSpeed=10\nLoop=1\nOscillateVMag=4\n"));
    frame(d, 32, 32);
    frame(d, 32, 32);
    d.add_raw("NOTE", "DATA", bytes("StartFrame=9\n"));
    frame(d, 16, 16);
    frame(d, 32, 32);
    // A later text overrides, and its NUL ends it.
    std::string second = "DrawMethod=add\nOscillateVSpeed=2.5\n";
    // The NUL is appended by itself because a string literal holding one would be cut there when
    // converted. EndFrame=99 behind it must stay unread.
    second += '\0';
    second += "EndFrame=99\n";
    d.add_raw("ANIM", "ANIM", bytes(second));
    ASSERT_TRUE(d.write("data/bank.dat"));
    load_anim_bank("FramesBank", "data/bank.dat");

    PARTICLE *p = make_anim_particle("framesbank");
    ASSERT_NE(p, nullptr);
    // The first frame sets the size at 32 x 32. Of the four frames added, the 16 x 16 one differs
    // and is left out, which gives 3.
    EXPECT_EQ(p->num_bitmaps, 3);  // the 16 x 16 frame is skipped
    for (int i = 0; i < p->num_bitmaps; i++) {
        EXPECT_EQ(p->bitmaps[i]->w, 32);
        // The frames were written in 24 bits, so loading has to convert them to the depth of the
        // display.
        EXPECT_EQ(bitmap_color_depth(p->bitmaps[i]), 32);
    }
    EXPECT_EQ(getpixel(p->bitmaps[0], 1, 0), makecol32(0, 0, 255));
    // The particle starts at frame 0 even though StartFrame is 1.
    EXPECT_EQ(p->frame, 0);
    // The later text does not name StartFrame, EndFrame, AnimSpeed or Loop, so those keep the
    // values of the first one. The property bits of the two texts add up.
    EXPECT_EQ(p->start_frame, itofix(1));
    EXPECT_EQ(p->end_frame, itofix(2));
    EXPECT_EQ(p->anim_speed, itofix(10));
    EXPECT_EQ(p->property, PARTICLE_LOOP | PARTICLE_ADDITIVE);
    EXPECT_EQ(p->osc_v_mag, 4);
    EXPECT_EQ(p->osc_v_speed, ftofix(2.5));
    EXPECT_EQ(p->alpha, 0);
    EXPECT_EQ(p->life, 0);
    EXPECT_EQ(p->type, 0);
    EXPECT_EQ(p->angle, 0);
    EXPECT_EQ(p->rotation_speed, 0);

    // Every particle borrows the same frames.
    PARTICLE *q = make_anim_particle("FRAMESBANK");
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    // Equal pointers, not just equal pictures: the particles share the frames, so destroying one
    // particle must not free them.
    EXPECT_EQ(q->bitmaps[2], p->bitmaps[2]);
}

// Both halves of a bank are optional. Frames without a text leave all settings at zero, and a text
// without frames still registers a bank whose particles have no picture.
TEST_F(AnimBank, WithoutTextOrFrames)
{
    DatWriter frames_only;
    frame(frames_only, 8, 8);
    ASSERT_TRUE(frames_only.write("data/frames.dat"));
    DatWriter text_only;
    text_only.add_raw("ANIM", "ANIM", bytes("Loop=1\n"));
    ASSERT_TRUE(text_only.write("data/text.dat"));
    load_anim_bank("FramesOnly", "data/frames.dat");
    load_anim_bank("TextOnly", "data/text.dat");

    PARTICLE *p = make_anim_particle("FramesOnly");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->num_bitmaps, 1);
    EXPECT_EQ(p->frame, 0);
    EXPECT_EQ(p->start_frame, 0);
    EXPECT_EQ(p->end_frame, 0);
    EXPECT_EQ(p->anim_speed, 0);
    EXPECT_EQ(p->alpha, 0);
    EXPECT_EQ(p->property, 0);
    PARTICLE *q = make_anim_particle("TextOnly");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->num_bitmaps, 0);
    EXPECT_EQ(q->property, PARTICLE_LOOP);
}

// A bank datafile that is missing or damaged registers no bank and never
// reaches the library's loader; a FIFO, a device or a directory in its place
// is not even opened.
TEST_F(AnimBank, UnusableDatafiles)
{
    DatWriter d;
    d.add_raw("ANIM", "ANIM", bytes("Loop=1\n"));
    frame(d, 8, 8);
    ASSERT_TRUE(d.write("data/good.dat"));
    std::string good = read_file("data/good.dat");
    // The header is intact and just the last 7 bytes are gone, so the damage shows only when the
    // objects are followed to the end.
    write_file("data/cut.dat", good.substr(0, good.size() - 7));
    std::string count = good;
    // Two objects were added above, so a count of 9 sends a reader past the end of the file. Byte
    // 11 is the low byte of the big-endian count, which follows two 4-byte magic numbers.
    count[11] = 9;  // a root count larger than the list
    write_file("data/count.dat", count);
    write_file("data/text.dat", "not a datafile at all\n");

    // Tries one file under a name made from its path, so a bank registered from another file
    // cannot answer for it. A failed lookup must also leave the number of particles alone.
    auto registers_none = [](const char *f) {
        SCOPED_TRACE(f);
        std::string name = std::string("Broken_") + f;
        load_anim_bank(name.c_str(), f);
        int before = NumParticles;
        EXPECT_EQ(make_anim_particle(name.c_str()), nullptr);
        EXPECT_EQ(NumParticles, before);
    };
    const char *files[] = {"data/missing.dat", "data/cut.dat", "data/count.dat", "data/text.dat"};
    for (const char *f : files)
        registers_none(f);
    for (SPECIAL_KIND kind : SPECIAL_KINDS) {
        SCOPED_TRACE(special_kind_name(kind));
        // Lives for one pass of the loop, so the next kind can be created under the same path.
        SpecialFile special("data/special.dat", kind);
        registers_none("data/special.dat");
        EXPECT_EQ(special.opened(), 0);
    }
    load_anim_bank(nullptr, "data/good.dat");
    load_anim_bank("NoFile", nullptr);
    EXPECT_EQ(make_anim_particle("NoFile"), nullptr);
    EXPECT_EQ(make_anim_particle(nullptr), nullptr);
    // The undamaged file still loads after all the failures, which also proves that the damaged
    // copies were refused for their damage.
    load_anim_bank("GoodBank", "data/good.dat");
    EXPECT_NE(make_anim_particle("goodbank"), nullptr);
}

// Names compare without letter case; the first bank registered wins.
TEST_F(AnimBank, Registry)
{
    ANIM *first = create_anim();
    ANIM *second = create_anim();
    ASSERT_NE(first, nullptr);
    // The two banks differ in one property, which tells below which of them a lookup found.
    first->property = PARTICLE_LOOP;
    second->property = PARTICLE_ADDITIVE;
    add_anim(first, "TwinBank");
    add_anim(second, "TWINBANK");
    add_anim(nullptr, "NullBank");
    ANIM *nameless = create_anim();
    add_anim(nameless, nullptr);  // not registered
    // A bank without a name is not taken over, so it still belongs to the caller. The registered
    // ones must not be freed here, since lookups go on using them.
    free(nameless);
    for (const char *name : {"twinbank", "TwinBank", "TWINBANK"}) {
        PARTICLE *p = make_anim_particle(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->property, PARTICLE_LOOP) << name;
    }
    EXPECT_EQ(make_anim_particle("NullBank"), nullptr);
    int before = NumParticles;
    // The whole name has to match; a prefix finds nothing and makes no particle.
    EXPECT_EQ(make_anim_particle("TwinBan"), nullptr);
    EXPECT_EQ(NumParticles, before);
}

// The first frame accepted fixes the size for the bank. Both dimensions count, so 32 x 33 is
// refused for a single row, and a null frame or a null bank is ignored. That leaves the two
// additions of the 32 x 32 bitmap.
TEST_F(AnimBank, FrameSizes)
{
    ANIM *a = create_anim();
    BITMAP *big = make_bitmap(24, 32, 32, 0);
    BITMAP *small = make_bitmap(24, 16, 16, 0);
    BITMAP *tall = make_bitmap(24, 32, 33, 0);
    add_anim_frame(a, big);
    add_anim_frame(a, small);
    add_anim_frame(a, tall);
    add_anim_frame(a, big);
    add_anim_frame(a, nullptr);
    add_anim_frame(nullptr, big);
    EXPECT_EQ(a->num_bitmaps, 2);
    for (int i = 0; i < a->num_bitmaps; i++)
        destroy_bitmap(a->bitmaps[i]);
    free(a->bitmaps);
    free(a);
    destroy_bitmap(big);
    destroy_bitmap(small);
    destroy_bitmap(tall);
}

// Banks at the edges of every range and with hostile numbers, made into
// power-ups as the rules make them, in 8- and 32-bit colour: one is picked up
// by a ship at once, one drifts and animates for two seconds of game time,
// drawn (additive when the text says so) and tested against the ships. The
// sanitizer build stops at any overflow or out-of-range conversion.
TEST(AnimPlay, HostileNumbersPlaySafely)
{
    const char *const texts[] = {
        "StartFrame=32767\nEndFrame=32767\nAnimSpeed=1000\nLoop=1\nDrawMethod=add\nOscillate=both\n"
        "OscillateVMag=32767\nOscillateHMag=32767\nOscillateVSpeed=32767\nOscillateHSpeed=32767\n"
        "OscillateVPhase=32767\nOscillateHPhase=32767\n",
        "StartFrame=-32767\nEndFrame=-32767\nAnimSpeed=-1000\nDrawMethod=add\nOscillateVMag=-32767\n"
        "OscillateHMag=-32767\nOscillateVSpeed=-32767\nOscillateHSpeed=-32767\n",
        "StartFrame=0\nEndFrame=2\nAnimSpeed=inf\nDrawMethod=add\n",
        "StartFrame=-2147483648\nEndFrame=2147483647\nAnimSpeed=-1e30\nOscillateVSpeed=1e30\n"
        "OscillateHSpeed=-inf\nOscillateVMag=-2147483648\nOscillateHMag=2147483647\nOscillateVPhase=-3e38\n",
        "EndFrame=2\nAnimSpeed=999.99\n",
    };
    // Numbers the banks from 0 to 9 across both depths. Banks stay registered and the first of a
    // name wins, so a repeated name would bring back an earlier text with frames of the wrong
    // colour depth.
    int n = 0;
    for (int depth : {8, 32}) {
        for (const char *text : texts) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(depth) + " bits");
            // Must come before the frames are made: create_bitmap and makecol both work in the
            // current colour depth.
            play_field_start(depth);
            ANIM *anim = create_anim();
            ASSERT_NE(anim, nullptr);
            // The frames are put in by hand, without add_anim_frame, so the array and num_bitmaps
            // have to be kept in step here. Three frames match the EndFrame=2 texts, whose last
            // valid index is 2.
            anim->bitmaps = static_cast<BITMAP **>(std::calloc(3, sizeof(BITMAP *)));
            for (int i = 0; i < 3; i++) {
                anim->bitmaps[i] = create_bitmap(12, 12);
                clear_to_color(anim->bitmaps[i], makecol(60 * i, 200, 100));
            }
            anim->num_bitmaps = 3;
            parse_anim_properties(anim, text);
            const std::string name = "HostileBank" + std::to_string(n++);
            add_anim(anim, name.c_str());
            PLAYER *ship = play_field_player(0);
            float sx, sy;
            get_player_coord(ship, &sx, &sy);
            // Placed exactly on the ship and at rest, so the first ticks already test it for
            // contact.
            ASSERT_NE(play_field_powerup(name.c_str(), sx, sy, 0, 0), nullptr);
            PARTICLE *drifter = play_field_powerup(name.c_str(), 20, 20, 150, 90);
            ASSERT_NE(drifter, nullptr);
            // Read before any tick runs, since the pick-up may come in the very first one.
            const int before = get_player_score(ship);
            for (int t = 0; t < 200; t++) {
                play_field_ticks(1, false);
                // Checked after every tick, so the message names the tick in which a position
                // first became infinite or not a number.
                for (int i = 0; i < NumParticles; i++)
                    ASSERT_TRUE(std::isfinite(Particle[i]->x) && std::isfinite(Particle[i]->y)) << "tick " << t;
            }
            // Run backwards, a frame falls below 0 at once: no picture, nothing to touch.
            const bool backwards = std::strstr(text, "AnimSpeed=-") != nullptr;
            // Two booleans are compared, so the test fails both when a forward bank is not picked
            // up and when a backward one is.
            EXPECT_EQ(get_player_score(ship) > before, !backwards) << "the power-up on the ship is picked up";
            play_field_stop();
            // An ASSERT that fails inside a helper leaves just that helper, so the loops have to
            // be ended here by hand.
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
