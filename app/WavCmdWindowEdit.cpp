#include <cctype>

#include "WavCmdTables.h"
#include "WavCmdWindow.h"

bool WavCmdWindow::RunShortcut(vKey key, unsigned shift) {
  const vKey letter = key < 128 ? static_cast<vKey>(std::tolower(static_cast<int>(key))) : key;
  const unsigned modifiers = shift & (vKeyShift | vKeyControl | vKeyAlt);
  for (const KeyShortcut* s = kShortcuts; s->key != vk_None; ++s) {
    if (s->key == letter && s->modifiers == modifiers) {
      HandleCommand(s->command, 0, C_Button);
      return true;
    }
  }
  return false;
}

void WavCmdWindow::AfterHistoryStep(int result) {
  if (result == historyFailed) ShowNotice("Memory Error");
  if (result != historyDone) return;
  changed = sheetView->history.AtSaved() ? 0 : 1;
}

void WavCmdWindow::UndoCommand(ItemVal) {
  // The play reads the keys while it runs.
  if (playing != 0) return;
  AfterHistoryStep(sheetView->UndoEdit());
}

void WavCmdWindow::RedoCommand(ItemVal) {
  if (playing != 0) return;
  AfterHistoryStep(sheetView->RedoEdit());
}

void WavCmdWindow::AutoKeyCommand(ItemVal) {}
