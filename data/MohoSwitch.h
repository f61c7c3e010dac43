#pragma once

#include <istream>
#include <string>
#include <vector>

#include "Pdata.h"
#include "PhonemeShape.h"

// The Moho switch data file that Moho, OpenToonz and the lip-sync add-ons read and Papagayo-NG
// and Rhubarb Lip Sync write: the line "MohoSwitch1", then one "FRAME NAME" line per key, with
// frames counted from 1 (the Xsheet's frame + 1).

// The name a phoneme goes by in the file: its short name, every byte that is not printable
// ASCII (a space included) written as an underscore.
std::string MohoSwitchName(const PhonemeShape& shape);

// The file's text: LF line ends, keys in frame order. Keys before frame 0 or whose phoneme is
// not in the table have no line.
std::string MohoSwitchText(const Pdata& track, const std::vector<PhonemeShape>& table);

// Writes the text through a temporary file renamed over `path`: 0, or 1.
int WriteMohoSwitch(const std::string& path, const Pdata& track,
                    const std::vector<PhonemeShape>& table);

enum MohoReadResult : int {
  mohoRead = 0,
  mohoCannotOpen = 1,
  mohoNoHeader = 2,  // the first line that is not blank is not "MohoSwitch1"
  mohoBadLine = 3,   // a line that is not "FRAME NAME"
};

// What a switch file brings to a clip of `frameCount` frames.
struct MohoSwitchImport {
  // Xsheet frames 0 to frameCount - 1, ascending, one key a frame (a later line wins).
  std::vector<PhonemeKey> keys;
  // Names the table does not have, each once, in the order they first appear.
  std::vector<std::string> unknownNames;
  int unknownKeys = 0;
  // Keys on frames before the clip's first (0 or less in the file) or past its last.
  int outsideKeys = 0;
  int keyLines = 0;
  // The line a refusal names: its number from 1 (0: the file ended first) and its text.
  int line = 0;
  std::string lineText;
};

// Names match the table's switch names without regard to ASCII case; CR LF and blank lines are
// fine. A MohoReadResult.
int ReadMohoSwitch(std::istream& in, const std::vector<PhonemeShape>& table, int frameCount,
                   MohoSwitchImport& out);
// Only a regular file is read.
int ReadMohoSwitchFile(const std::string& path, const std::vector<PhonemeShape>& table,
                       int frameCount, MohoSwitchImport& out);
