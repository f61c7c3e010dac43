#pragma once

#include <string>

// Control kinds of the command tables (menus, command bar, status bar, dialogs).
enum CmdType {
  C_EndOfList = 0,
  C_Blank,         // a label that only takes up room
  C_Label,         // a text label
  C_Text,          // read-only text without a frame
  C_TextIn,        // a text field
  C_Button,        // a push button
  C_ToggleButton,  // a button that keeps a pressed or released state
  C_TextBox,       // a text field of several lines; `size` is its width, `retVal` its lines
  C_ComboBox,      // a drop-down list of choices set by the program
};

using ItemVal = int;

constexpr ItemVal NoFrame = 0;
constexpr ItemVal isSens = 1;
constexpr ItemVal notSens = 0;

// Attribute bits of a command table row.
constexpr unsigned CA_None = 0;
constexpr unsigned CA_DefaultButton = 1u << 0;
constexpr unsigned CA_NoBorder = 1u << 1;
constexpr unsigned CA_TextInNotify = 1u << 2;  // the field reports each change of its text

// Well-known dialog ids and event values.
constexpr ItemVal M_Cancel = 32150;
constexpr ItemVal M_OK = 32152;
constexpr ItemVal M_TextInChange = 32158;

// One row of a command table: a command-bar control, a status label or a dialog control.
struct CommandObject {
  CmdType cmdType;
  ItemVal cmdId;
  ItemVal retVal;     // initial value: a toggle's state
  const char* title;  // face, label text or the field's initial text
  unsigned attrs;
  ItemVal sensitive;  // isSens or notSens
  ItemVal cRightOf;   // placement in a dialog: right of this id (0: none)
  ItemVal cBelow;     // placement in a dialog: below this id (0: none)
  int size;           // width of a text field in characters
  const char* tip;    // tooltip, or nullptr
};

// One entry of a menu bar table; a top-level entry has its items in `subMenu`.
struct vMenu {
  const char* label;  // "&" marks the mnemonic, "-" is a separator
  ItemVal menuId;
  const vMenu* subMenu;  // null-terminated by a row with label nullptr
};

// Key codes as HandleKey receives them.
using vKey = unsigned int;
constexpr vKey vk_Left = 0xFF51;
constexpr vKey vk_Up = 0xFF52;
constexpr vKey vk_Right = 0xFF53;
constexpr vKey vk_Down = 0xFF54;
constexpr vKey vk_Delete = 127;
constexpr vKey vk_None = 0;

// Modifier bits of HandleKey's `shift`. With Control held a letter key arrives as its lower-case
// letter.
constexpr unsigned vKeyShift = 1u << 0;
constexpr unsigned vKeyControl = 1u << 1;
constexpr unsigned vKeyAlt = 1u << 2;

// The toolkit's own handling of a command runs the exit operation for this id.
constexpr ItemVal M_Exit = 32108;
