#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EditHistory.h"
#include "MouthPreview.h"
#include "Pdata.h"
#include "Pelkowaves.h"
#include "PhonemeShape.h"
#include "vCanvasPane.h"

enum EditKind { editFetch = 0, editSet = 1, editNext = 2, editPrevious = 3, editClear = 4 };

// Results of an undo or a redo.
enum HistoryResult { historyDone = 0, historyFailed = 1, historyEmpty = 2 };

// A byte range of the clip's data for the audio device.
struct PlayBuffer {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
};

// A clip loaded and measured at a frame rate, not yet in use.
struct LoadedClip {
  Pelkowaves clip;
  std::int32_t frameCount = 0;
  std::uint32_t samplesPerPixel = 0;
  std::uint32_t bytesPerFrame = 0;
};

// The sheet view: owns the project's data, keeps the cursor and the ten-frame window with its
// edit buffer, and draws the sheet.
class WavCanvasPane : public vCanvasPane {
 public:
  WavCanvasPane();
  ~WavCanvasPane() override;

  // Toolkit events.
  void Redraw(int x, int y, int width, int height) override;
  void Resize(int width, int height) override;
  void MouseDown(int x, int y, int button) override;
  void MouseUp(int x, int y, int button) override;
  void MouseMove(int x, int y, int button) override;

  // Phoneme table: 0, or 1 when the file is missing or faulty (the table is then empty).
  int LoadPhonemeFile(const std::string& path = "Phonem.txt");

  // Model and navigation.
  void MoveCursorTo(int x);
  void FetchCursorPhoneme();
  int SyncWindow();
  int EditCursorPhoneme(int value, int kind);
  int CommitWindow(int frame);
  int ClearTrack();
  void ReloadWindow();

  // Track edits. Every change to the track passes ReplaceKeysInRange, which records it in
  // `history`; undo and redo replay through the same writer.
  // The keys over frames [firstFrame, endFrame) become `keys` (one a frame; frames outside the
  // range and unknown phonemes are dropped): 0, or 1 when storage cannot hold them.
  int ReplaceKeysInRange(int firstFrame, int endFrame, const std::vector<PhonemeKey>& keys);
  // The keys over frames [firstFrame, endFrame) as the sheet shows them, edits in the window
  // included, in frame order.
  std::vector<PhonemeKey> KeysInRange(int firstFrame, int endFrame) const;
  // The cursor cell's frame gets `phoneme` (the no-phoneme mark: no key).
  int SetCursorCell(int phoneme);
  // A HistoryResult; a done step moves the sheet to show the frame it changed.
  int UndoEdit();
  int RedoEdit();

  // Drawing.
  void DrawSheet();
  void DrawFrameLabels();
  void DrawWaveStrip();
  void DrawCellLabels();
  // The cells after the window moved (Right at the last cell, Left at the first): when it moved
  // by one frame since they were drawn, their pixels move by a cell and only the cell that came
  // in is drawn; the same pixels as DrawCellLabels, DrawFrameLabels and DrawWaveStrip.
  void DrawScrolledCells();
  void DrawCursorCell();
  void DrawMouthShape();
  void DrawBlendedMouth(int frame, int startFrame, int endFrame, int from, int to);
  void UpdateMouthPreview(int mode, int frame);
  void RefreshSheet();

  // The recording.
  int LoadWave(const std::string& fileName);
  static int PrepareClip(const std::string& fileName, float fps, LoadedClip& out);
  void InstallClip(LoadedClip&& loaded);
  PlayBuffer GetPlayBuffer(int startFrame, int endFrame) const;
  std::uint16_t GetFormatTag() const { return clip.formatTag; }
  std::int16_t GetChannels() const { return clip.channels; }
  std::uint32_t GetSampleRate() const { return clip.sampleRate; }
  std::uint32_t GetAvgBytesPerSec() const { return clip.avgBytesPerSec; }
  std::int16_t GetBlockAlign() const { return clip.blockAlign; }
  std::uint16_t GetBitsPerSample() const { return clip.bitsPerSample; }

  // Project file.
  int WriteProjectFile(const std::string& path);
  int ReadProjectFile(const std::string& path);

  bool IsPhoneme(int p) const {
    return p >= 0 && static_cast<std::size_t>(p) < phonemeTable.size();
  }

  Pelkowaves clip;
  Pdata track;
  std::vector<PhonemeShape> phonemeTable;
  std::string waveFileName;
  int currentPhoneme = 0;
  int previousCell = 0;
  std::uint32_t samplesPerPixel = 0;
  std::uint32_t bytesPerFrame = 0;
  int windowOrigin = 0;
  MouthPreview preview;
  EditHistory history;
  // What the last play step drew in the preview box, while nothing else has drawn there since.
  PreviewAction previewShown;
  bool previewCurrent = false;
  // The canvas's draw count once that step had drawn, and the pixels its outline covered.
  std::uint64_t previewDrawCount = 0;
  Area previewOutline;
  // Called before the clip's data is replaced, so that nothing still plays from it.
  std::function<void()> beforeClipReplaced;
  // Called when a click has moved the cursor to another cell.
  std::function<void()> cursorMoved;

  vPen greyPen;
  vPen tintPen;
  vPen blackPen;
  vPen whitePen;
  vPen redPen;
  vBrush hatchBrush;
  vBrush hollowBrush;
  vBrush whiteBrush;
  vFont labelFont;
  vFont timeLabelFont;
  // The cell the cursor's outline is drawn in (-1: none), which a move erases whatever the
  // callers did to cursorCell meanwhile.
  int cursorDrawnCell = -1;

 private:
  // What the cells show, so that a scroll can move their pixels rather than draw them again.
  struct ShownFrames {
    bool valid = false;
    int firstFrame = 0;
    float fps = 0.0f;
  };
  struct ShownLabel {
    bool known = false;
    int phoneme = 0;  // in grey
  };
  ShownFrames labelsShown;
  ShownFrames waveShown;
  std::array<ShownLabel, geometry::kCells> cellLabelsShown{};

  ShownFrames ShownNow() const;
  // +1 or -1 when `shown` is one frame before or after the window at the same rate, else 0.
  int MovedByOne(const ShownFrames& shown) const;
  void ForgetShownCells();
  void MoveCells(int shift, int x, int y, int width, int height);
  void DrawFrameLabels(int firstCell, int lastCell);
  Span WaveSpanAt(int x) const;
  void DrawWaveColumns(int firstX, int lastX);
  void DrawCellLabel(int cell);
  bool CellLabelShown(int cell) const;
  void EraseCursor();
  void ChooseTimeLabelFont();
  int WriteKeys(int firstFrame, int endFrame, const std::vector<PhonemeKey>& keys);
  int StepHistory(bool undo);
  void DrawOutline(const ShapePoint points[6]);
  void ClearMouthBox();
  void ClearMouthBoxArea(const Area& area);
  bool PreviewOutline(const PreviewAction& action, ShapePoint out[6]) const;
};
