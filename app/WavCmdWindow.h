#pragma once

#include <memory>
#include <string>

#include "AutoKeyDialog.h"
#include "AutoKeyEngine.h"
#include "GoModalDialog.h"
#include "HiResClock.h"
#include "NfilDialog.h"
#include "ViewSettings.h"
#include "WavCanvasPane.h"
#include "WaveOut.h"
#include "myAuxTimer.h"
#include "vCmdWindow.h"
#include "vCommandPane.h"
#include "vMenuPane.h"

// The notice for a project reader's result (a ProjectReadResult; 1 shows the path itself).
std::string ProjectReadMessage(int code, const std::string& path);

// The main window: menus, command bar, sheet view and status line; commands, keys and the
// project lifecycle.
class WavCmdWindow : public vCmdWindow {
 public:
  WavCmdWindow(const std::string& caption, int width, int height);
  ~WavCmdWindow() override;

  void HandleKey(vKey key, unsigned shift) override;
  void HandleCommand(ItemVal id, ItemVal value, CmdType type) override;

  void SetLocButtons(int which);
  void SetPlayButtons(int mode);
  // Cut to the label's 79 characters.
  void SetStatus(const std::string& text);
  void ShowNotice(const std::string& text);
  int Ask(const std::string& text);

  // Project lifecycle.
  void ProcessSettings(bool atStartup);
  int OpenProject();
  int SaveProjectAs();
  int SaveProject();
  // Shows which character of the wave path a project file cannot hold: true when there is one.
  bool RefuseUnstorableWaveName();
  int ConfirmClose();

  // Playback.
  void FillWaveFormat();
  void StartPlay(int startFrame, int endFrame);
  void CloseWaveOut();
  void ShowWaveError(int code, int location);
  // Ends a running play (and a step's sound) before its clip is replaced or the window goes.
  void StopRunningPlay();
  // Sound While Stepping: a cursor move by a key or a click sounds the frame it lands on, once.
  bool SoundWhileStepping() const;
  void SoundFrame(int frame);
  // Silences a step's sound and closes the device it held.
  void EndStepSound();

  std::string projectPath;
  int playFrame = 0;
  int playStartFrame = 0;
  int playEndFrame = 0;
  WaveFormat waveFormat;
  std::unique_ptr<WaveOutDevice> waveOut;
  WaveHeader waveHeader;
  int playing = 0;
  // The device is open for a step's sound (never during a play); its one-frame buffer.
  bool stepSounding = false;
  WaveHeader stepHeader;
  std::int64_t stepWritten = 0;
  int changed = 0;
  std::unique_ptr<vMenuPane> menuBar;
  std::unique_ptr<WavCanvasPane> sheetView;
  std::unique_ptr<vCommandPane> commandBar;
  std::unique_ptr<vCommandPane> statusBar;
  std::unique_ptr<myAuxTimer> playTimer;
  std::unique_ptr<HiResClock> playClock;
  std::unique_ptr<NfilDialog> newProjectDialog;
  std::unique_ptr<GoModalDialog> gotoDialog;
  std::unique_ptr<AutoKeyDialog> autoKeyDialog;
  // Tests put a scripted engine here.
  std::unique_ptr<AutoKeyEngine> autoKeyEngine;
  int projectLoaded = 0;

  std::string settingsPath = "Pelko.ini";
  // Something that is not a readable settings file sits at settingsPath: it is never replaced.
  bool settingsPathTaken = false;
  // View choices, in their own file beside Pelko.ini: read at start-up, written at close.
  ViewSettings viewSettings;
  std::string viewSettingsPath = kViewSettingsFile;
  std::string directoryInfo;
  std::string startupFolder;  // where the help file ships

 private:
  // One function per user action.
  void NewProject(ItemVal value);
  void OpenCommand(ItemVal value);
  void SaveCommand(ItemVal value);
  void SaveAsCommand(ItemVal value);
  void ExportMohoCommand(ItemVal value);
  void ImportMohoCommand(ItemVal value);
  void ExitCommand(ItemVal value);
  void HelpCommand(ItemVal value);
  void AboutCommand(ItemVal value);
  void PlayCommand(ItemVal id);
  void StopCommand();
  void PlayTick();
  void StepSoundTick();
  void SoundWhileSteppingCommand(ItemVal value);
  // Bytes the device plays per second of the current clip.
  double PlayBytesPerSecond() const;
  void StopSequence();
  void BackCommand(ItemVal value);
  void ForwardCommand(ItemVal value);
  void GotoStartCommand(ItemVal value);
  void GotoEndCommand(ItemVal value);
  void GotoSelectCommand(ItemVal value);
  void GotoLoc1Command(ItemVal value);
  void GotoLoc2Command(ItemVal value);
  void UndoCommand(ItemVal value);
  void RedoCommand(ItemVal value);
  void AutoKeyCommand(ItemVal value);
  // After an undo or a redo: the project is unchanged exactly when it is back where it was saved.
  void AfterHistoryStep(int result);
  // A shortcut's command, or false when the key is none.
  bool RunShortcut(vKey key, unsigned shift);
  // The auto-key's request from the dialog's choices, or false after a notice.
  bool PrepareAutoKey(AutoKeyRequest& request, bool& fillOnly);
  void ShowAutoKeyOutcome(const AutoKeyAnswer& answer, const std::string& voice);
  void Zoom1Command(ItemVal value);
  void Zoom2Command(ItemVal value);
  void Zoom3Command(ItemVal value);
  void ZoomInCommand(ItemVal value);
  void ZoomOutCommand(ItemVal value);
  // The sheet's zoom: the remembered choice, else the screen's own scale.
  void ApplySavedZoom();
  void SetSheetZoom(int zoom);

  void WindowStep();
  void StepCursorKey(int delta);
  void ShowProjectStatus();
  // New Project's recording: loaded as it is, or through a converted copy when the clip refuses
  // it and the user agrees. 0 when a clip was loaded.
  int LoadProjectWave(const std::string& path, float fps);
  int TryLoadWave(const std::string& path, float fps);
  // The converted copy's path, or empty when there is none to load.
  std::string ConvertRefusedWave(const std::string& path);
  // The project now lives in this file: caption, status, saved state.
  void AdoptProjectFile(const std::string& path);

  struct CommandRoute {
    ItemVal id;
    void (WavCmdWindow::*action)(ItemVal value);
  };
  static const CommandRoute kRoutes[];
};

// The file name of a path: the text after its last '/' or '\'.
std::string FileNameOf(const std::string& path);
std::string WorkingDirectory();
