// The contact sheet: every picture of every generated datafile, loaded back
// through the library, at twice its size on a dark background, with the font,
// the palette and the sounds' wave shapes. Called by datagen.cpp.
#ifndef DATAGEN_SHEET_H
#define DATAGEN_SHEET_H

#include <string>

// Loads the files under bin and writes the sheet as a PNG (through ImageMagick's
// convert); false when a file is missing or the sheet can't be written.
bool draw_contact_sheet(const std::string &bin, const std::string &png);

#endif
