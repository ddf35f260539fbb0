/*
 * Plays the recordings behind a record list's rows and draws their waveforms. A row is fetched and
 * its recording located and opened. Decode threads then draw the waveform into CWaveformCtrl, and
 * only when that decode finishes is the recording marked opened and started. While playing,
 * timer10_ ticks every playStepMs_ divided by the speed; each tick asks PlaybackRun for the next
 * block and one ahead, and their bytes go to the output engine. timer11_ defers an open or redraw
 * while stopped decode threads end, and decodeGeneration_ lets FinishDecoding ignore replaced
 * jobs.
 */
#include "gui/audio/CPlayerPane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QResizeEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "core/audio/PlaybackSpeed.h"
#include "core/audio/RecordingFormat.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "core/store/RecordingLocation.h"
#include "gui/audio/CWaveformCtrl.h"
#include "gui/audio/ElidingButton.h"
#include "gui/audio/PlayerButtonRow.h"
#include "gui/base/LangText.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/PlayedRow.h"

namespace orvix::gui {

namespace {

// Ids of language texts looked up with Lang() for the button labels, tooltips, accessible names
// and the no-device warning.
constexpr int kPreviousText = 88;
constexpr int kNextText = 89;
constexpr int kPlaySelectionText = 162;
constexpr int kNoDeviceText = 169;
constexpr int kNoDeviceCaption = 170;
constexpr int kPlayText = 189;
constexpr int kPlayMarkedText = 190;
constexpr int kPauseText = 191;
constexpr int kStopText = 192;
constexpr int kWaveformText = 224;
constexpr int kSpeedText = 230;
constexpr int kSlowerText = 231;
constexpr int kFasterText = 232;
constexpr int kShortSeekText = 233;
constexpr int kLongSeekText = 234;
constexpr int kStartEndText = 235;
constexpr int kPlayPauseText = 236;

// Setting key holding the speed as FormatPlaybackSpeed writes it; ParsePlaybackSpeed reads it back
// at construction.
constexpr char kSpeedSetting[] = "PlaybackSpeed";

// How long StopDecodeThreads waits for a stopped decode to end before leaving its join to a later
// call.
constexpr auto kStopWait = std::chrono::milliseconds(500);

// Pixels kept around the waveform; the button row's height plus 4 more are kept below it.
constexpr int kMargin = 2;

// The button row in reading order; the three play buttons say "Pause" while their mode plays.
constexpr PlayerButtonRow::Entries kButtons = {{
    {CPlayerPane::IDC_PREVIOUS, kPreviousText, false},
    {CPlayerPane::IDC_PLAY, kPlayText, true},
    {CPlayerPane::IDC_PLAY_SELECTION, kPlaySelectionText, true},
    {CPlayerPane::IDC_PLAY_MARKED, kPlayMarkedText, true},
    {CPlayerPane::IDC_STOP, kStopText, false},
    {CPlayerPane::IDC_NEXT, kNextText, false},
}};

// The play button of a mode: it says "Pause" while that mode plays, and Space toggles it.
int ModeButton(PlaybackRun::Mode mode) {
    // Any mode other than kSelection and kMarked maps to the plain Play button.
    return mode == PlaybackRun::Mode::kSelection ? CPlayerPane::IDC_PLAY_SELECTION
           : mode == PlaybackRun::Mode::kMarked  ? CPlayerPane::IDC_PLAY_MARKED
                                                 : CPlayerPane::IDC_PLAY;
}

}  // namespace

CPlayerPane::CPlayerPane(CWaveOutPlayer& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), playSamples_(kMaxBlockSamples) {
    waveform = new CWaveformCtrl(this);
    waveform->setObjectName(QString::number(IDC_WAVEFORM));
    // The decode threads draw under decodeLock; the waveform is handed the same mutex.
    waveform->SetSurfaceLock(&decodeLock);
    connect(waveform, &CWaveformCtrl::seekRequested, this, &CPlayerPane::OnWaveformSeek);
    row_ = std::make_unique<PlayerButtonRow>(this, kButtons, kPauseText);
    // Every button of the row reports its click as its id to OnCommand.
    for (size_t i = 0; i < row_->Buttons().size(); ++i) {
        const int id = row_->IdAt(i);
        connect(row_->Buttons()[i], &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
    QComboBox* speedBox = row_->SpeedBox();
    // Item i carries kPlaybackSpeeds[i] and is labelled with a multiplication sign; the activated
    // handler relies on that matching order.
    for (double speed : kPlaybackSpeeds) {
        speedBox->addItem(QString::fromStdString(FormatPlaybackSpeed(speed)) + QChar(0x00D7),
                          speed);
    }
    // The saved speed is restored and given to the engine before anything plays.
    speed_ = ParsePlaybackSpeed(GetSettingString(kSpeedSetting));
    speedBox->setCurrentIndex(PlaybackSpeedIndex(speed_));
    engine_.SetSpeed(speed_);
    connect(speedBox, &QComboBox::activated, this,
            [this](int index) { SetSpeed(kPlaybackSpeeds[static_cast<size_t>(index)]); });
    // The pane, waveform, speed box and every button pass key presses through eventFilter, so
    // player keys work whichever of them has focus.
    for (QWidget* child : std::initializer_list<QWidget*>{this, waveform, speedBox}) {
        child->installEventFilter(this);
    }
    for (ElidingButton* button : row_->Buttons()) {
        button->installEventFilter(this);
    }
    SetButtonTexts();
    timer10_.setTimerType(Qt::PreciseTimer);  // a late step leaves the output without data
    // Placeholder periods until SetTimerIntervals sets them.
    timer10_.setInterval(1000);
    timer11_.setInterval(1000);
    connect(&timer10_, &QTimer::timeout, this, &CPlayerPane::PlayStep);
    connect(&timer11_, &QTimer::timeout, this, &CPlayerPane::OnTimer11);
    // Shows the no-device warning as a message box over this pane.
    warn_ = [this](const QString& text, const QString& caption) {
        QMessageBox::warning(this, caption, text);
    };
    setMinimumHeight(60);
    LayOut(width(), height());
}

CPlayerPane::~CPlayerPane() {
    // The decode threads draw into the waveform: they end before anything goes.
    decodeJob_.Stop();
    decodeJob_.Join();
    timer10_.stop();
    timer11_.stop();
    engine_.Reset();
}

// The play step period is stored unscaled and divided by the speed; the deferred-open period is
// used as given.
void CPlayerPane::SetTimerIntervals(int playStepMs, int deferredOpenMs) {
    playStepMs_ = playStepMs;
    ApplySpeedToTimer();
    timer11_.setInterval(deferredOpenMs);
}

void CPlayerPane::ApplySpeedToTimer() {
    // A block is a second of the recording: at double speed one goes out every half second.
    const double period = std::round(playStepMs_ / speed_);
    timer10_.setInterval(static_cast<int>(std::clamp(period, 1.0, double{INT32_MAX})));
}

void CPlayerPane::SetSpeed(double speed) {
    // The speed becomes the kPlaybackSpeeds entry PlaybackSpeedIndex picks, so only listed speeds
    // reach the engine and setting; the box is set even when nothing changes.
    speed = kPlaybackSpeeds[static_cast<size_t>(PlaybackSpeedIndex(speed))];
    row_->SpeedBox()->setCurrentIndex(PlaybackSpeedIndex(speed));
    // An unchanged speed neither restarts the timer nor writes the setting.
    if (speed == speed_) {
        return;
    }
    speed_ = speed;
    engine_.SetSpeed(speed);
    // setInterval restarts a running timer: the block written ahead covers the wait.
    ApplySpeedToTimer();
    WriteSettingString(kSpeedSetting, FormatPlaybackSpeed(speed));
    emit PlayerStateChanged();
}

QPushButton* CPlayerPane::Button(int id) const {
    return row_->Button(id);
}

QComboBox* CPlayerPane::SpeedBox() const {
    return row_->SpeedBox();
}

bool CPlayerPane::IsDecoding() const {
    return decodeJob_.IsRunning();
}

// While this holds, play commands, seeking, stepping to another row and closing are refused.
bool CPlayerPane::IsOpening() const {
    return IsDecoding() && decodeKind_ == DecodeKind::kOpen;
}

// ---- list ---------------------------------------------------------------------------------

void CPlayerPane::PlayList(CSortListCtrl* list) {
    // The old list's highlight is taken off while that list is still known.
    if (recordList != nullptr) {
        HighlightRow(false);
    }
    recordList = list;
    currentRowValue_ = nullptr;
    // A negative selection index becomes row 0.
    currentRow = list != nullptr ? std::max(list->GetNextSelectedItem(-1), 0) : 0;
    CallRecord record;
    // Nothing loads when the row is out of range or holds no record.
    if (FetchRow(record)) {
        LoadRecord(record);
    }
}

// Copies the row's record, so currentRecord never points into the list; the pointer kept in
// currentRowValue_ only lets FindCurrentRowAgain follow the row. On failure currentRowValue_ is
// left as it was.
bool CPlayerPane::FetchRow(CallRecord& recordOut) {
    if (recordList == nullptr || currentRow < 0 || currentRow >= recordList->GetItemCount()) {
        return false;
    }
    const CallRecord* record = recordList->RecordAt(currentRow);
    if (record == nullptr) {
        return false;
    }
    currentRowValue_ = record;
    recordOut = *record;
    return true;
}

void CPlayerPane::FindCurrentRowAgain() {
    // A sort moves the rows under us; the highlight travels with the record, so must we.
    if (recordList == nullptr || currentRowValue_ == nullptr) {
        return;
    }
    // Fast path: the row still holds the same record, so no search is needed.
    const bool inRange = currentRow >= 0 && currentRow < recordList->GetItemCount();
    if (inRange && recordList->RecordAt(currentRow) == currentRowValue_) {
        return;
    }
    // When the record is no longer found, currentRow stays where it was.
    const int row = recordList->FindItemByData(currentRowValue_);
    if (row >= 0) {
        currentRow = row;
    }
}

void CPlayerPane::HighlightRow(bool on) {
    // The row is looked up again first, so the colour lands on the record's current position.
    FindCurrentRowAgain();
    if (recordList == nullptr || currentRow < 0 || currentRow >= recordList->GetItemCount()) {
        return;
    }
    recordList->SetItemBkColor(currentRow, -1, on ? kPlayingRowColour : kIdleRowColour, true);
}

void CPlayerPane::Clear() {
    // Order matters: the highlight goes while the list is still valid, and the decode threads end
    // before the data and waveform they use are reset.
    if (recordList != nullptr) {
        HighlightRow(false);
    }
    StopDecodeThreads();
    JoinDecodeThreads();
    timer10_.stop();
    timer11_.stop();
    engine_.Reset();
    recordList = nullptr;  // its rows are gone with the card
    currentRow = 0;
    currentRowValue_ = nullptr;
    currentRecord = CallRecord{};
    playStream_.reset();
    fileData.reset();
    opened_ = false;
    run_.Clear();
    waveform->Reset();
    UpdateButtons();
    emit PlayerStateChanged();
}

// Only the row pointer is dropped; currentRecord is a copy, so the loaded recording stays.
void CPlayerPane::RecordAboutToBeFreed(const CallRecord* record) {
    if (currentRowValue_ == record) {
        currentRowValue_ = nullptr;
    }
}

// ---- opening ------------------------------------------------------------------------------

void CPlayerPane::LoadRecord(const CallRecord& record) {
    currentRecord = record;
    emit PlayerStateChanged();
    // Playback stops before the new record opens.
    timer10_.stop();
    timer11_.stop();
    engine_.Reset();
    HighlightRow(true);
    // With no decode running the recording opens now; otherwise the running decode is stopped and
    // the open waits for timer11_.
    if (!IsDecoding()) {
        OpenRecording();
        return;
    }
    StopDecodeThreads();
    pendingKind_ = DecodeKind::kOpen;
    timer11_.start();
}

void CPlayerPane::OnTimer11() {
    timer11_.stop();
    // A redraw needs an opened recording; any other pending work, or a redraw of a recording that
    // never opened, opens the recording again.
    if (pendingKind_ == DecodeKind::kRedraw && opened_ && fileData != nullptr) {
        JoinDecodeThreads();
        RestartWaveform();
        StartDecodeThreads(DecodeKind::kRedraw);
        return;
    }
    OpenRecording();
}

bool CPlayerPane::OpenRecording() {
    JoinDecodeThreads();  // never swap the data under a running decode
    // Everything from the previous recording is cleared first, so a failed open leaves nothing
    // that can play.
    opened_ = false;
    playStream_.reset();
    fileData.reset();
    run_.SetRecording(0, 0, 0);

    const std::string stored = FieldUtf8(currentRecord.filePath);
    // An unlocated path counts as not openable without trying a file.
    const std::optional<std::string> path = LocateRecording(stored, GetSettingString("BackupPath"));
    auto file = std::make_shared<RecordingFile>();
    const RecordingFile::OpenResult result =
        path ? file->Open(*path) : RecordingFile::OpenResult::kNotOpenable;
    if (result == RecordingFile::OpenResult::kOk) {
        // The engine is reopened only when the output type changes or it has no device.
        const int32_t outputType = file->Layout().outputType;
        // A missing device is tried again as well: sound may have come up since the last open.
        if (engine_.outputType() != outputType || !engine_.HasDevice()) {
            engine_.Close();
            engine_.Open(outputType);
        }
    }
    // Block numbers are int throughout, so a count beyond INT32_MAX is refused like a failed open.
    if (result != RecordingFile::OpenResult::kOk || file->BlockCount() > INT32_MAX) {
        waveform->Reset();
        // Nothing plays: the buttons must not offer to pause the previous recording.
        run_.Stop();
        UpdateButtons();
        return false;
    }
    fileData = std::move(file);
    const int blocks = static_cast<int>(fileData->BlockCount());
    if (fileData->HasMarkedSegment()) {
        // A file without a marked segment gets 0,0, which RestartWaveform treats as none because
        // the end is not past the start.
        run_.SetRecording(blocks, fileData->SegmentStart(), fileData->SegmentEnd());
    } else {
        run_.SetRecording(blocks, 0, 0);
    }
    playStream_ = std::make_unique<PlaybackStream>(*fileData);
    RestartWaveform();
    // Returns before the decode ends; FinishDecoding starts playing.
    StartDecodeThreads(DecodeKind::kOpen);
    return true;
}

void CPlayerPane::RestartWaveform() {
    waveform->Reset();
    // Total seconds equal the block count: one block per second.
    waveform->SetTotalSeconds(run_.BlockCount());
    if (run_.SegmentEnd() > run_.SegmentStart()) {
        waveform->SetMarkedSegment(run_.SegmentStart(), run_.SegmentEnd());
    }
}

void CPlayerPane::StartDecodeThreads(DecodeKind kind) {
    decodeKind_ = kind;
    // Each start gets a new generation, so a finish from an older job is told apart.
    const uint64_t generation = ++decodeGeneration_;
    const int seconds = run_.BlockCount();
    decodeJob_.Start(
        fileData, 2,
        [this, seconds](int64_t block, const int16_t* samples, int count) {
            std::lock_guard lock(decodeLock);
            waveform->DrawSamples(count, samples, static_cast<int>(block), seconds);
        },
        [this, generation](bool finished) {
            // A job that ends without finishing posts nothing.
            if (finished) {
                // The generation goes through an atomic and the call carries nothing: what a
                // queued lambda captured would reach the UI thread only through Qt's event queue.
                finishedGeneration_ = generation;
                QMetaObject::invokeMethod(this, &CPlayerPane::FinishDecoding, Qt::QueuedConnection);
            }
        });
}

void CPlayerPane::FinishDecoding() {
    // Reading and clearing the generation handles each finished job once; a second queued call
    // finds 0.
    const uint64_t finished = finishedGeneration_.exchange(0);  // one call per finished job
    if (finished != decodeGeneration_ || IsDecoding() || decodeJob_.StopRequested()) {
        return;  // an open or redraw that was stopped, or replaced meanwhile
    }
    const DecodeKind kind = decodeKind_;
    JoinDecodeThreads();
    opened_ = true;
    waveform->RedrawWaveform();
    // A redraw leaves playback alone; only the position marker is restored unless stopped.
    if (kind == DecodeKind::kRedraw) {
        if (run_.GetState() != PlaybackRun::State::kStopped) {
            waveform->SetPlayPosition(run_.Position(), run_.BlockCount());
        }
        return;
    }
    // A finished open rewinds and presses Play; IsOpening is false by now, so only a missing
    // device can refuse.
    run_.Rewind();
    OnCommand(IDC_PLAY);
}

void CPlayerPane::StopDecodeThreads() {
    decodeJob_.Stop();
    // A decode that has not ended within kStopWait stays unjoined; OpenRecording, OnTimer11, Clear
    // or the destructor joins it.
    if (decodeJob_.WaitFor(kStopWait)) {
        decodeJob_.Join();
    }
}

void CPlayerPane::JoinDecodeThreads() {
    decodeJob_.Join();
}

// ---- playing ------------------------------------------------------------------------------

void CPlayerPane::PlayBlock(int block) {
    // Any block outside 0 to BlockCount()-1 writes nothing.
    if (fileData == nullptr || block < 0 || block >= run_.BlockCount()) {
        return;
    }
    if (fileData->Layout().formatTag == kFormatGsm610) {
        const int count = playStream_->Decode(block, playSamples_.data());
        // Decoded samples are 16-bit: 160 samples become 320 bytes.
        engine_.Write(playSamples_.data(), static_cast<size_t>(count) * sizeof(int16_t));
        return;
    }
    // IMA ADPCM, mu-law and A-law go to the engine as stored.
    int n = 0;
    const uint8_t* bytes = fileData->BlockData(block, n);
    engine_.Write(bytes, static_cast<size_t>(n));
}

// Opening refuses silently; a missing device warns on every attempt.
bool CPlayerPane::RefusesToPlay() {
    if (IsOpening()) {
        return true;
    }
    if (!engine_.HasDevice()) {
        warn_(Lang(kNoDeviceText), Lang(kNoDeviceCaption));
        return true;
    }
    return false;
}

void CPlayerPane::Apply(PlaybackRun::Action action) {
    // Any other action needs no change of timer or engine here.
    if (action == PlaybackRun::Action::kStart) {
        StartRun();
    } else if (action == PlaybackRun::Action::kPause) {
        PauseRun();
    }
}

void CPlayerPane::StartRun() {
    UpdateButtons();
    // The engine reset drops queued sound; the current block and one ahead then go out, so output
    // keeps data until the next tick.
    timer10_.start();
    engine_.Reset();
    waveform->SetPlayPosition(run_.Position(), run_.BlockCount());
    const PlaybackRun::Writes writes = run_.Begin();
    PlayBlock(writes.block);
    PlayBlock(writes.ahead);
}

void CPlayerPane::PauseRun() {
    UpdateButtons();
    // run_ keeps its position; only the timer and queued sound stop.
    timer10_.stop();
    engine_.Reset();
}

void CPlayerPane::OnCommand(int id) {
    switch (id) {
        case IDC_PLAY:
            OnPlay();
            break;
        case IDC_PLAY_SELECTION:
            OnPlaySelection();
            break;
        case IDC_PLAY_MARKED:
            OnPlayMarked();
            break;
        case IDC_STOP:
            OnStop();
            break;
        case IDC_PREVIOUS:
            OnStep(-1);
            break;
        case IDC_NEXT:
            OnStep(+1);
            break;
        default:
            break;
    }
}

void CPlayerPane::OnPlay() {
    // Playing also needs a loaded record, one whose path is not empty.
    if (RefusesToPlay() || currentRecord.filePath[0] == 0) {
        return;
    }
    Apply(run_.Play());
}

void CPlayerPane::OnPlaySelection() {
    if (RefusesToPlay()) {
        return;
    }
    Apply(run_.PlaySelection(waveform->GetSelectionStartSeconds(),
                             waveform->GetSelectionEndSeconds()));
}

void CPlayerPane::OnPlayMarked() {
    if (RefusesToPlay()) {
        return;
    }
    Apply(run_.PlayMarked());
}

void CPlayerPane::OnWaveformSeek(int second) {
    if (RefusesToPlay()) {
        return;
    }
    // A click on the waveform plays from that second, whether or not something was playing.
    run_.PlayFrom(second);
    StartRun();
}

void CPlayerPane::OnStop() {
    // Already stopped: nothing to do.
    if (!run_.Stop()) {
        return;
    }
    UpdateButtons();
    waveform->RedrawWaveform();
    timer10_.stop();
    engine_.Reset();
}

void CPlayerPane::PlayStep() {
    const PlaybackRun::Step step = run_.Advance();
    if (step.moved) {
        PlayBlock(step.writes.block);
        PlayBlock(step.writes.ahead);
        waveform->SetPlayPosition(run_.Position(), run_.BlockCount());
    }
    // An ended run stops stepping; the engine drains rather than resets, so the written blocks
    // play out.
    if (step.ended) {
        UpdateButtons();
        timer10_.stop();  // the engine is not reset: the last block plays out
        engine_.Drain();  // nor is the tempo stage's tail kept back
    }
}

void CPlayerPane::OnStep(int direction) {
    // Stepping is refused while opening or when no list is played.
    if (IsOpening() || recordList == nullptr) {
        return;
    }
    timer10_.stop();
    engine_.Reset();
    HighlightRow(false);
    // PlaybackRun::StepRow computes the next row from the direction and row count; the new row is
    // shown in the list before it loads.
    currentRow = PlaybackRun::StepRow(currentRow, direction, recordList->GetItemCount());
    ShowPlayedRow(*recordList, currentRow);
    CallRecord record;
    if (FetchRow(record)) {
        LoadRecord(record);
    }
}

void CPlayerPane::PlayPause() {
    // Stopped: Play starts the whole recording regardless of the last mode.
    if (run_.GetState() == PlaybackRun::State::kStopped) {
        OnCommand(IDC_PLAY);
        return;
    }
    // The button of the mode playing says "Pause" and toggles.
    OnCommand(ModeButton(run_.GetMode()));
}

int CPlayerPane::HeardSecond() const {
    return run_.HeardSecond();
}

bool CPlayerPane::SeekTo(int second) {
    // Refused without data, while opening, or when run_ rejects the second.
    if (fileData == nullptr || IsOpening() || !run_.Seek(second)) {
        return false;
    }
    // Playing restarts output from the new position; otherwise only the marker moves.
    if (run_.IsPlaying()) {
        StartRun();
    } else {
        waveform->SetPlayPosition(run_.Position(), run_.BlockCount());
    }
    return true;
}

bool CPlayerPane::HandlePlayerKey(PlayerKey key, CSortListCtrl* list) {
    switch (key) {
        case PlayerKey::kPlayPause:
            // A list's key while no list is played also starts that list, rather than toggling the
            // loaded recording.
            if (currentRecord.filePath[0] == 0 || (list != nullptr && recordList == nullptr)) {
                // Nothing loaded yet: start the selected row of the list shown.
                CSortListCtrl* shown = list != nullptr ? list : ShownKeyList();
                if (shown == nullptr) {
                    return false;
                }
                PlayList(shown);
                return true;
            }
            PlayPause();
            return true;
        case PlayerKey::kBack:
        case PlayerKey::kForward:
        case PlayerKey::kBackLong:
        case PlayerKey::kForwardLong:
            // Returns false when SeekTo refuses, leaving the key to the list.
            return SeekTo(HeardSecond() + PlayerKeySeekSeconds(key));
        case PlayerKey::kToStart:
            return SeekTo(0);
        case PlayerKey::kToEnd:
            // The end is passed as BlockCount(); run_.Seek decides whether it is accepted.
            return SeekTo(run_.BlockCount());
        case PlayerKey::kPreviousItem:
        case PlayerKey::kNextItem:
            if (recordList == nullptr) {
                return false;
            }
            OnCommand(key == PlayerKey::kNextItem ? IDC_NEXT : IDC_PREVIOUS);
            return true;
        case PlayerKey::kSlower:
            SetSpeed(SlowerSpeed(speed_));
            return true;
        case PlayerKey::kFaster:
            SetSpeed(FasterSpeed(speed_));
            return true;
        case PlayerKey::kNone:
            break;
    }
    return false;
}

void CPlayerPane::TakeKeysFrom(CSortListCtrl* list) {
    // QPointer makes a destroyed list read as null in ShownKeyList.
    list->installEventFilter(this);
    keyLists_.emplace_back(list);
}

CSortListCtrl* CPlayerPane::ShownKeyList() const {
    // First visible non-empty list, in the order the lists were added.
    for (const QPointer<CSortListCtrl>& list : keyLists_) {
        if (list != nullptr && list->isVisible() && list->GetItemCount() > 0) {
            return list;
        }
    }
    return nullptr;
}

bool CPlayerPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    // Typing belongs to a text field, whatever watches its parents.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr) {
        return false;
    }
    const auto* press = static_cast<QKeyEvent*>(event);
    const PlayerKey key = PlayerKeyFor(press->key(), press->modifiers());
    if (key == PlayerKey::kNone) {
        return false;
    }
    // Seeking means nothing while stopped: a list keeps its own Home, End and arrows then.
    return HandlePlayerKey(key, qobject_cast<CSortListCtrl*>(watched));
}

// ---- buttons and layout -------------------------------------------------------------------

void CPlayerPane::SetButtonTexts() {
    row_->SetTexts();
    waveform->setAccessibleName(Lang(kWaveformText));
    row_->SpeedBox()->setAccessibleName(Lang(kSpeedText));
    SetToolTips();
}

// A key's name marked as left-to-right text: in an Arabic tooltip a bare "[" would be drawn
// mirrored, as "]".
static QString KeyLabel(PlayerKey key) {
    const QChar mark(0x200E);
    return mark + PlayerKeyText(key) + mark;
}

void CPlayerPane::SetToolTips() {
    row_->Button(IDC_PLAY)->SetKeyHint(KeyLabel(PlayerKey::kPlayPause));
    row_->Button(IDC_PREVIOUS)->SetKeyHint(KeyLabel(PlayerKey::kPreviousItem));
    row_->Button(IDC_NEXT)->SetKeyHint(KeyLabel(PlayerKey::kNextItem));
    const auto keyLine = [](PlayerKey key, int text) {
        return KeyLabel(key) + QStringLiteral(": ") + Lang(text);
    };
    const auto pairLine = [](PlayerKey a, PlayerKey b, int text) {
        return QStringLiteral("%1 / %2: %3").arg(KeyLabel(a), KeyLabel(b), Lang(text));
    };
    waveform->setToolTip(
        QStringList{keyLine(PlayerKey::kPlayPause, kPlayPauseText),
                    pairLine(PlayerKey::kBack, PlayerKey::kForward, kShortSeekText),
                    pairLine(PlayerKey::kBackLong, PlayerKey::kForwardLong, kLongSeekText),
                    pairLine(PlayerKey::kToStart, PlayerKey::kToEnd, kStartEndText)}
            .join(QLatin1Char('\n')));
    row_->SpeedBox()->setToolTip(QStringList{Lang(kSpeedText),
                                             keyLine(PlayerKey::kSlower, kSlowerText),
                                             keyLine(PlayerKey::kFaster, kFasterText)}
                                     .join(QLatin1Char('\n')));
}

void CPlayerPane::UpdateButtons() {
    // While not playing, 0 is passed as the button to show Pause.
    row_->ShowPause(run_.IsPlaying() ? ModeButton(run_.GetMode()) : 0);
    emit PlayerStateChanged();
}

void CPlayerPane::ApplyLanguage() {
    SetButtonTexts();
    UpdateButtons();            // a playing mode keeps its pause label
    // Relaid at the current size, as the new texts may need other widths.
    LayOut(width(), height());  // the new texts may need other widths
    // New labels may take the time strip to more or fewer rows, which blanks the waveform.
    const int waveHeight = waveform->WaveHeight();
    waveform->RedrawTimeStrip();
    if (waveform->WaveHeight() != waveHeight) {
        ScheduleRedraw();
    }
}

void CPlayerPane::LayOut(int cx, int cy) {
    // The waveform keeps the full width less margins and the height less the button row and 4
    // pixels, never below 0.
    waveform->setGeometry(kMargin, kMargin, std::max(cx - 2 * kMargin, 0),
                          std::max(cy - PlayerButtonRow::kHeight - 4, 0));
    row_->LayOut(cx, cy);
}

void CPlayerPane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        LayOut(width(), height());
    }
}

void CPlayerPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut(event->size().width(), event->size().height());
    // An unchanged size needs no new waveform.
    if (event->oldSize() == event->size()) {
        return;
    }
    ScheduleRedraw();
}

void CPlayerPane::ScheduleRedraw() {
    // No record loaded: nothing to draw.
    if (currentRecord.filePath[0] == 0) {
        return;
    }
    // Draw again at the new size once the sizing has settled; the sound goes on meanwhile.
    const bool openInProgress =
        IsOpening() || (timer11_.isActive() && pendingKind_ == DecodeKind::kOpen);
    if (IsDecoding()) {
        StopDecodeThreads();
    }
    // Each call restarts timer11_, so during a drag only the last resize's work runs; an
    // unfinished open stays an open, otherwise a redraw.
    pendingKind_ = openInProgress || !opened_ ? DecodeKind::kOpen : DecodeKind::kRedraw;
    timer11_.start();
}

void CPlayerPane::closeEvent(QCloseEvent* event) {
    // The pane is not closed while a recording opens.
    if (IsOpening()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CPlayerPane::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // While opening, these keys are accepted here, so they reach no parent widget.
    if (IsOpening() && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvix::gui
