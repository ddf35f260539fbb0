#pragma once
// The player below the record lists: a waveform and six buttons. It plays the recording of a row
// of a record list (previous/next walk the list), in three modes: the whole recording, the
// selection dragged on the waveform, and the marked segment of an .xtr recording. Opening reads
// the whole file and draws the waveform through a decode job on two threads; when both are done
// playback starts by itself. Playback runs on the UI thread: timer 10 writes one block a second to
// the wave output engine, one block ahead of the one heard; what plays when is the PlaybackRun's
// to say, and the row of buttons the PlayerButtonRow's to lay out. Reads recorder .wav (IMA ADPCM
// from byte 60) and .xtr files (GSM 06.10, IMA ADPCM, mu-law, A-law).
//
// At another playback speed the steps come faster or slower and the engine changes the tempo;
// positions stay in seconds of the recording. The player's keys (RecordShortcuts) act in the pane
// and in the lists handed to TakeKeysFrom.
//
// Threads: every member is for the UI thread. The decode job's threads only read the opened
// recording and draw into the waveform's surface under decodeLock; its end comes back through a
// queued call.
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/audio/CWaveOutPlayer.h"
#include "core/audio/DecodeJob.h"
#include "core/audio/PlaybackRun.h"
#include "core/audio/PlaybackStream.h"
#include "core/audio/RecordingFile.h"
#include "core/store/CallRecord.h"
#include "gui/views/IPlayerPane.h"
#include "gui/views/RecordShortcuts.h"

namespace orvix::gui {

class CSortListCtrl;
class CWaveformCtrl;
class PlayerButtonRow;

class CPlayerPane : public QWidget, public IPlayerPane {
    Q_OBJECT
public:
    enum PlayMode : int {
        PLAY_ALL = static_cast<int>(PlaybackRun::Mode::kAll),
        PLAY_SELECTION = static_cast<int>(PlaybackRun::Mode::kSelection),
        PLAY_MARKED = static_cast<int>(PlaybackRun::Mode::kMarked),
    };
    enum PlayState : int {
        PLAY_STOPPED = static_cast<int>(PlaybackRun::State::kStopped),
        PLAY_PAUSED = static_cast<int>(PlaybackRun::State::kPaused),
        PLAY_PLAYING = static_cast<int>(PlaybackRun::State::kPlaying),
    };
    enum ControlId : int {
        IDC_WAVEFORM = 1085,
        IDC_PREVIOUS = 1045,
        IDC_NEXT = 1046,
        IDC_PLAY_SELECTION = 1047,
        IDC_PLAY = 1048,
        IDC_PLAY_MARKED = 1050,
        IDC_STOP = 1051,
    };
    static constexpr QRgb kPlayingRowColour = 0xFF378CF8;  // RGB(55, 140, 248)
    static constexpr QRgb kIdleRowColour = 0xFFFFFFFF;

    // `engine` is the program's wave output engine; it outlives the pane.
    explicit CPlayerPane(CWaveOutPlayer& engine, QWidget* parent = nullptr);
    ~CPlayerPane() override;

    // IPlayerPane
    QWidget* Widget() override { return this; }
    // Plays the first selected row of `list` (row 0 when none is selected).
    void PlayList(CSortListCtrl* list) override;
    void ApplyLanguage() override;
    bool HasDevice() const override { return engine_.HasDevice(); }
    void RecordAboutToBeFreed(const CallRecord* record) override;
    void Clear() override;
    void TakeKeysFrom(CSortListCtrl* list) override;

    // Makes `record` (copied) the one played; opens it at once or, while the previous one is
    // still being decoded, one timer period later.
    void LoadRecord(const CallRecord& record);
    // A button's command: IDC_PLAY, IDC_STOP, ...
    void OnCommand(int id);
    // The waveform asked to play from `second`.
    void OnWaveformSeek(int second);
    // Space: pauses or resumes the run of the mode playing, or plays the record from its start.
    void PlayPause();
    // Moves a playing or paused run to `second` of the recording, kept inside the run; false when
    // nothing plays.
    bool SeekTo(int second);
    // The second of the recording being heard (or where a paused run goes on).
    int HeardSecond() const;
    // One of kPlaybackSpeeds; kept in the setting PlaybackSpeed.
    void SetSpeed(double speed);
    double Speed() const { return speed_; }
    // Does what `key` means; false when it means nothing now (the key then goes on to the
    // widget). `list` is the list the key was pressed in, or null in the pane.
    bool HandlePlayerKey(PlayerKey key, CSortListCtrl* list);
    // What timer 10 does each period: plays the next block and ends the run at its end.
    void PlayStep();

    // Shows the no-device warning; tests replace the message box.
    using WarningHandler = std::function<void(const QString& text, const QString& caption)>;
    void SetWarningHandler(WarningHandler handler) { warn_ = std::move(handler); }
    // Periods of timer 10 (play step) and timer 11 (deferred open); tests shorten them.
    void SetTimerIntervals(int playStepMs, int deferredOpenMs);

    // State, for the view and for tests.
    CWaveformCtrl* Waveform() const { return waveform; }
    QPushButton* Button(int id) const;
    QComboBox* SpeedBox() const;
    int PlayModeValue() const { return static_cast<int>(run_.GetMode()); }
    int PlayStateValue() const { return static_cast<int>(run_.GetState()); }
    int PlayPosition() const { return run_.Position(); }
    int BlockCount() const { return run_.BlockCount(); }
    int CurrentRow() const { return currentRow; }
    const CallRecord& CurrentRecord() const { return currentRecord; }
    // A decode thread of an open (not of a redraw) runs.
    bool IsOpening() const;
    bool IsDecoding() const;
    bool IsPlayStepTimerActive() const { return timer10_.isActive(); }
    bool IsDeferredOpenPending() const { return timer11_.isActive(); }

signals:
    // The record, the play state or the speed changed.
    void PlayerStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class DecodeKind { kOpen, kRedraw };

    bool OpenRecording();
    void StartDecodeThreads(DecodeKind kind);
    // The decode job of decodeGeneration_ has drawn every block.
    void FinishDecoding();
    // Asks the decode threads to end and waits up to 500 ms for each.
    void StopDecodeThreads();
    void JoinDecodeThreads();
    void RestartWaveform();

    void PlayBlock(int block);
    // Does what a play button's answer asks: starts the run at its position or pauses it.
    void Apply(PlaybackRun::Action action);
    void StartRun();
    void PauseRun();
    void OnPlay();
    void OnPlaySelection();
    void OnPlayMarked();
    void OnStop();
    void OnStep(int direction);
    void OnTimer11();
    bool RefusesToPlay();

    void UpdateButtons();
    void SetButtonTexts();
    void SetToolTips();
    // The first shown list handed to TakeKeysFrom that has rows, or null.
    CSortListCtrl* ShownKeyList() const;
    void ApplySpeedToTimer();
    bool FetchRow(CallRecord& recordOut);
    void HighlightRow(bool on);
    void FindCurrentRowAgain();
    void LayOut(int cx, int cy);
    // Draws the waveform again at its present size once the sizing has settled.
    void ScheduleRedraw();

    CWaveOutPlayer& engine_;
    CWaveformCtrl* waveform = nullptr;
    std::unique_ptr<PlayerButtonRow> row_;
    double speed_ = 1.0;
    int playStepMs_ = 1000;  // timer 10's period at normal speed

    PlaybackRun run_;

    // The opened recording, read whole; shared read-only with the decode threads.
    std::shared_ptr<const RecordingFile> fileData;
    bool opened_ = false;  // the last open drew all its blocks

    // Decoding for playback (UI thread): a GSM stream of its own, over fileData.
    std::unique_ptr<PlaybackStream> playStream_;
    std::vector<int16_t> playSamples_;

    std::mutex decodeLock;  // serialises drawing into the waveform surface
    DecodeJob decodeJob_;   // draws the waveform; joined before the members it uses go
    DecodeKind decodeKind_ = DecodeKind::kOpen;
    DecodeKind pendingKind_ = DecodeKind::kOpen;  // what timer 11 does
    uint64_t decodeGeneration_ = 0;
    std::atomic<uint64_t> finishedGeneration_{0};  // set by the job's last thread

    CSortListCtrl* recordList = nullptr;
    std::vector<QPointer<CSortListCtrl>> keyLists_;  // lists whose keys we take
    int currentRow = 0;
    const CallRecord* currentRowValue_ = nullptr;  // the row's record, to find it after a sort
    CallRecord currentRecord{};

    QTimer timer10_;  // play step
    QTimer timer11_;  // deferred open
    WarningHandler warn_;
};

}  // namespace orvix::gui
