#include "gui/audio/CPlayerPane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "core/audio/PlaybackSpeed.h"
#include "core/audio/RecordingFormat.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "core/store/RecordingLocation.h"
#include "gui/audio/CWaveformCtrl.h"
#include "gui/audio/ElidingButton.h"
#include "gui/base/LangText.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/PlayedRow.h"

namespace orvix::gui {

namespace {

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

constexpr char kSpeedSetting[] = "PlaybackSpeed";

constexpr auto kStopWait = std::chrono::milliseconds(500);

constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 3;
constexpr int kMargin = 2;
constexpr int kSpeedArrowRoom = 24;

// Button order in buttons_, with each button's id and text.
constexpr struct {
    int id;
    int text;
} kButtons[] = {
    {CPlayerPane::IDC_PREVIOUS, kPreviousText},
    {CPlayerPane::IDC_PLAY, kPlayText},
    {CPlayerPane::IDC_PLAY_SELECTION, kPlaySelectionText},
    {CPlayerPane::IDC_PLAY_MARKED, kPlayMarkedText},
    {CPlayerPane::IDC_STOP, kStopText},
    {CPlayerPane::IDC_NEXT, kNextText},
};

}  // namespace

CPlayerPane::CPlayerPane(CWaveOutPlayer& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), playSamples_(kMaxBlockSamples) {
    waveform = new CWaveformCtrl(this);
    waveform->setObjectName(QString::number(IDC_WAVEFORM));
    waveform->SetSurfaceLock(&decodeLock);
    connect(waveform, &CWaveformCtrl::seekRequested, this, &CPlayerPane::OnWaveformSeek);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new ElidingButton(this);
        const int id = kButtons[i].id;
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        buttons_[i] = button;
    }
    speedBox_ = new QComboBox(this);
    speedBox_->setObjectName(QStringLiteral("speed"));
    for (double speed : kPlaybackSpeeds) {
        speedBox_->addItem(QString::fromStdString(FormatPlaybackSpeed(speed)) + QChar(0x00D7),
                           speed);
    }
    speed_ = ParsePlaybackSpeed(GetSettingString(kSpeedSetting));
    speedBox_->setCurrentIndex(PlaybackSpeedIndex(speed_));
    engine_.SetSpeed(speed_);
    connect(speedBox_, &QComboBox::activated, this,
            [this](int index) { SetSpeed(kPlaybackSpeeds[static_cast<size_t>(index)]); });
    for (QWidget* child : std::initializer_list<QWidget*>{this, waveform, speedBox_}) {
        child->installEventFilter(this);
    }
    for (ElidingButton* button : buttons_) {
        button->installEventFilter(this);
    }
    SetButtonTexts();
    timer10_.setTimerType(Qt::PreciseTimer);  // a late step leaves the output without data
    timer10_.setInterval(1000);
    timer11_.setInterval(1000);
    connect(&timer10_, &QTimer::timeout, this, &CPlayerPane::PlayStep);
    connect(&timer11_, &QTimer::timeout, this, &CPlayerPane::OnTimer11);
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
    speed = kPlaybackSpeeds[static_cast<size_t>(PlaybackSpeedIndex(speed))];
    speedBox_->setCurrentIndex(PlaybackSpeedIndex(speed));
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
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (kButtons[i].id == id) {
            return buttons_[i];
        }
    }
    return nullptr;
}

bool CPlayerPane::IsDecoding() const {
    return decodeJob_.IsRunning();
}

bool CPlayerPane::IsOpening() const {
    return IsDecoding() && decodeKind_ == DecodeKind::kOpen;
}

// ---- list ---------------------------------------------------------------------------------

void CPlayerPane::PlayList(CSortListCtrl* list) {
    if (recordList != nullptr) {
        HighlightRow(false);
    }
    recordList = list;
    currentRowValue_ = nullptr;
    currentRow = list != nullptr ? std::max(list->GetNextSelectedItem(-1), 0) : 0;
    CallRecord record;
    if (FetchRow(record)) {
        LoadRecord(record);
    }
}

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
    const bool inRange = currentRow >= 0 && currentRow < recordList->GetItemCount();
    if (inRange && recordList->RecordAt(currentRow) == currentRowValue_) {
        return;
    }
    const int row = recordList->FindItemByData(currentRowValue_);
    if (row >= 0) {
        currentRow = row;
    }
}

void CPlayerPane::HighlightRow(bool on) {
    FindCurrentRowAgain();
    if (recordList == nullptr || currentRow < 0 || currentRow >= recordList->GetItemCount()) {
        return;
    }
    recordList->SetItemBkColor(currentRow, -1, on ? kPlayingRowColour : kIdleRowColour, true);
}

void CPlayerPane::Clear() {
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
    blockCount = playPosition = 0;
    playState = PLAY_STOPPED;
    waveform->Reset();
    UpdateButtons();
    emit PlayerStateChanged();
}

void CPlayerPane::RecordAboutToBeFreed(const CallRecord* record) {
    if (currentRowValue_ == record) {
        currentRowValue_ = nullptr;
    }
}

// ---- opening ------------------------------------------------------------------------------

void CPlayerPane::LoadRecord(const CallRecord& record) {
    currentRecord = record;
    emit PlayerStateChanged();
    timer10_.stop();
    timer11_.stop();
    engine_.Reset();
    HighlightRow(true);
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
    opened_ = false;
    playStream_.reset();
    fileData.reset();
    blockCount = 0;
    segmentStart_ = segmentEnd_ = 0;

    const std::string stored = FieldUtf8(currentRecord.filePath);
    const std::optional<std::string> path = LocateRecording(stored, GetSettingString("BackupPath"));
    auto file = std::make_shared<RecordingFile>();
    const RecordingFile::OpenResult result =
        path ? file->Open(*path) : RecordingFile::OpenResult::kNotOpenable;
    if (result == RecordingFile::OpenResult::kOk) {
        const int32_t outputType = file->Layout().outputType;
        // A missing device is tried again as well: sound may have come up since the last open.
        if (engine_.outputType() != outputType || !engine_.HasDevice()) {
            engine_.Close();
            engine_.Open(outputType);
        }
    }
    if (result != RecordingFile::OpenResult::kOk || file->BlockCount() > INT32_MAX) {
        waveform->Reset();
        // Nothing plays: the buttons must not offer to pause the previous recording.
        playState = PLAY_STOPPED;
        UpdateButtons();
        return false;
    }
    fileData = std::move(file);
    blockCount = static_cast<int>(fileData->BlockCount());
    if (fileData->HasMarkedSegment()) {
        segmentStart_ = fileData->SegmentStart();
        segmentEnd_ = fileData->SegmentEnd();
    }
    playStream_ = std::make_unique<PlaybackStream>(*fileData);
    RestartWaveform();
    StartDecodeThreads(DecodeKind::kOpen);
    return true;
}

void CPlayerPane::RestartWaveform() {
    waveform->Reset();
    waveform->SetTotalSeconds(blockCount);
    if (segmentEnd_ > segmentStart_) {
        waveform->SetMarkedSegment(segmentStart_, segmentEnd_);
    }
}

void CPlayerPane::StartDecodeThreads(DecodeKind kind) {
    decodeKind_ = kind;
    const uint64_t generation = ++decodeGeneration_;
    const int seconds = blockCount;
    decodeJob_.Start(
        fileData, 2,
        [this, seconds](int64_t block, const int16_t* samples, int count) {
            std::lock_guard lock(decodeLock);
            waveform->DrawSamples(count, samples, static_cast<int>(block), seconds);
        },
        [this, generation](bool finished) {
            if (finished) {
                // The generation goes through an atomic and the call carries nothing: what a
                // queued lambda captured would reach the UI thread only through Qt's event queue.
                finishedGeneration_ = generation;
                QMetaObject::invokeMethod(this, &CPlayerPane::FinishDecoding, Qt::QueuedConnection);
            }
        });
}

void CPlayerPane::FinishDecoding() {
    const uint64_t finished = finishedGeneration_.exchange(0);  // one call per finished job
    if (finished != decodeGeneration_ || IsDecoding() || decodeJob_.StopRequested()) {
        return;  // an open or redraw that was stopped, or replaced meanwhile
    }
    const DecodeKind kind = decodeKind_;
    JoinDecodeThreads();
    opened_ = true;
    waveform->RedrawWaveform();
    if (kind == DecodeKind::kRedraw) {
        if (playState != PLAY_STOPPED) {
            waveform->SetPlayPosition(playPosition, blockCount);
        }
        return;
    }
    playMode = PLAY_ALL;
    playState = PLAY_STOPPED;
    playStart = 0;
    OnCommand(IDC_PLAY);
}

void CPlayerPane::StopDecodeThreads() {
    decodeJob_.Stop();
    if (decodeJob_.WaitFor(kStopWait)) {
        decodeJob_.Join();
    }
}

void CPlayerPane::JoinDecodeThreads() {
    decodeJob_.Join();
}

// ---- playing ------------------------------------------------------------------------------

void CPlayerPane::PlayBlock(int block) {
    if (fileData == nullptr || block < 0 || block >= blockCount) {
        return;
    }
    if (fileData->Layout().formatTag == kFormatGsm610) {
        const int count = playStream_->Decode(block, playSamples_.data());
        engine_.Write(playSamples_.data(), static_cast<size_t>(count) * sizeof(int16_t));
        return;
    }
    // IMA ADPCM, mu-law and A-law go to the engine as stored.
    int n = 0;
    const uint8_t* bytes = fileData->BlockData(block, n);
    engine_.Write(bytes, static_cast<size_t>(n));
}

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

void CPlayerPane::StartRun() {
    UpdateButtons();
    timer10_.start();
    engine_.Reset();
    waveform->SetPlayPosition(playPosition, blockCount);
    const int block = playPosition++;
    PlayBlock(block);
    queuedAhead_ = -1;
    WriteAhead();
}

int CPlayerPane::RunEnd() const {
    const int end = playMode == PLAY_SELECTION ? selectionEnd
                    : playMode == PLAY_MARKED  ? markEnd
                                               : blockCount;
    return std::min(end, blockCount);
}

void CPlayerPane::WriteAhead() {
    // The output gets the next block while the current one still plays: a step that comes a
    // little late then finds it busy rather than run dry, which would be heard as a gap.
    if (playPosition < RunEnd()) {
        PlayBlock(playPosition);
        queuedAhead_ = playPosition;
    }
}

void CPlayerPane::PauseRun() {
    playState = PLAY_PAUSED;
    UpdateButtons();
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
    if (RefusesToPlay() || currentRecord.filePath[0] == 0) {
        return;
    }
    if (playMode != PLAY_ALL || playState == PLAY_STOPPED) {
        playMode = PLAY_ALL;
        playState = PLAY_PLAYING;
        playPosition = playStart = 0;
        StartRun();
    } else if (playState == PLAY_PAUSED) {
        playState = PLAY_PLAYING;
        StartRun();
    } else {
        PauseRun();
    }
}

void CPlayerPane::OnPlaySelection() {
    if (RefusesToPlay()) {
        return;
    }
    if (waveform->GetSelectionStartSeconds() >= waveform->GetSelectionEndSeconds()) {
        return;
    }
    const int start = waveform->GetSelectionStartSeconds() + 1;
    const int end = waveform->GetSelectionEndSeconds();
    if (playMode == PLAY_SELECTION && playState == PLAY_PAUSED) {
        playState = PLAY_PLAYING;
        StartRun();
    } else if (playMode == PLAY_SELECTION && playState == PLAY_PLAYING) {
        PauseRun();
    } else {
        selectionEnd = end;
        playMode = PLAY_SELECTION;
        playState = PLAY_PLAYING;
        playStart = playPosition = start;
        StartRun();
    }
}

void CPlayerPane::OnPlayMarked() {
    if (RefusesToPlay()) {
        return;
    }
    // Marks written for a longer recording play up to its end; marks wholly past it play nothing.
    if (segmentStart_ >= std::min(segmentEnd_, blockCount)) {
        return;
    }
    if (playMode == PLAY_MARKED && playState == PLAY_PAUSED) {
        playState = PLAY_PLAYING;
        StartRun();
    } else if (playMode == PLAY_MARKED && playState == PLAY_PLAYING) {
        PauseRun();
    } else {
        markEnd = std::min(segmentEnd_, blockCount);
        playMode = PLAY_MARKED;
        playState = PLAY_PLAYING;
        playStart = playPosition = segmentStart_;
        StartRun();
    }
}

void CPlayerPane::OnWaveformSeek(int second) {
    if (RefusesToPlay()) {
        return;
    }
    playMode = PLAY_ALL;
    playState = PLAY_PLAYING;
    playPosition = playStart = second;
    StartRun();
}

void CPlayerPane::OnStop() {
    if (playState != PLAY_PAUSED && playState != PLAY_PLAYING) {
        return;
    }
    playState = PLAY_STOPPED;
    UpdateButtons();
    waveform->RedrawWaveform();
    timer10_.stop();
    engine_.Reset();
}

void CPlayerPane::PlayStep() {
    const int end = RunEnd();
    // A run that starts at its end (a one-second selection) plays no block past it.
    if (playPosition < end) {
        const int block = playPosition++;
        if (block != queuedAhead_) {
            PlayBlock(block);
        }
        WriteAhead();
        waveform->SetPlayPosition(playPosition, blockCount);
    }
    if (playPosition >= end) {
        playState = PLAY_STOPPED;
        UpdateButtons();
        timer10_.stop();  // the engine is not reset: the last block plays out
        engine_.Drain();  // nor is the tempo stage's tail kept back
    }
}

void CPlayerPane::OnStep(int direction) {
    if (IsOpening() || recordList == nullptr) {
        return;
    }
    timer10_.stop();
    engine_.Reset();
    HighlightRow(false);
    const int rows = recordList->GetItemCount();
    currentRow += direction;
    if (currentRow < 0) {
        currentRow = rows - 1;
    } else if (currentRow >= rows) {
        currentRow = 0;
    }
    ShowPlayedRow(*recordList, currentRow);
    CallRecord record;
    if (FetchRow(record)) {
        LoadRecord(record);
    }
}

void CPlayerPane::PlayPause() {
    if (playState == PLAY_STOPPED) {
        OnCommand(IDC_PLAY);
        return;
    }
    // The button of the mode playing says "Pause" and toggles.
    OnCommand(playMode == PLAY_SELECTION ? IDC_PLAY_SELECTION
              : playMode == PLAY_MARKED  ? IDC_PLAY_MARKED
                                         : IDC_PLAY);
}

int CPlayerPane::HeardSecond() const {
    // A playing run has written the block it plays and moved on to the next.
    if (playState == PLAY_PLAYING) {
        return std::max(playPosition - 1, playMode == PLAY_ALL ? 0 : playStart);
    }
    return playState == PLAY_PAUSED ? playPosition : 0;
}

bool CPlayerPane::SeekTo(int second) {
    if (playState == PLAY_STOPPED || fileData == nullptr || IsOpening()) {
        return false;
    }
    const int first = playMode == PLAY_ALL ? 0 : playStart;
    const int last = RunEnd() - 1;
    if (last < first) {
        return false;
    }
    playPosition = std::clamp(second, first, last);
    if (playState == PLAY_PLAYING) {
        StartRun();
    } else {
        waveform->SetPlayPosition(playPosition, blockCount);
    }
    return true;
}

bool CPlayerPane::HandlePlayerKey(PlayerKey key, CSortListCtrl* list) {
    switch (key) {
        case PlayerKey::kPlayPause:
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
            return SeekTo(HeardSecond() + PlayerKeySeekSeconds(key));
        case PlayerKey::kToStart:
            return SeekTo(0);
        case PlayerKey::kToEnd:
            return SeekTo(blockCount);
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
    list->installEventFilter(this);
    keyLists_.emplace_back(list);
}

CSortListCtrl* CPlayerPane::ShownKeyList() const {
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
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->SetFullText(Lang(kButtons[i].text));
    }
    waveform->setAccessibleName(Lang(kWaveformText));
    speedBox_->setAccessibleName(Lang(kSpeedText));
    SetToolTips();
}

// A key's name marked as left-to-right text: in an Arabic tooltip a bare "[" would be drawn
// mirrored, as "]".
static QString KeyLabel(PlayerKey key) {
    const QChar mark(0x200E);
    return mark + PlayerKeyText(key) + mark;
}

void CPlayerPane::SetToolTips() {
    static_cast<ElidingButton*>(Button(IDC_PLAY))->SetKeyHint(KeyLabel(PlayerKey::kPlayPause));
    static_cast<ElidingButton*>(Button(IDC_PREVIOUS))
        ->SetKeyHint(KeyLabel(PlayerKey::kPreviousItem));
    static_cast<ElidingButton*>(Button(IDC_NEXT))->SetKeyHint(KeyLabel(PlayerKey::kNextItem));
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
    speedBox_->setToolTip(QStringList{Lang(kSpeedText), keyLine(PlayerKey::kSlower, kSlowerText),
                                      keyLine(PlayerKey::kFaster, kFasterText)}
                              .join(QLatin1Char('\n')));
}

void CPlayerPane::UpdateButtons() {
    const int active = playMode == PLAY_SELECTION ? IDC_PLAY_SELECTION
                       : playMode == PLAY_MARKED  ? IDC_PLAY_MARKED
                                                  : IDC_PLAY;
    for (int id : {IDC_PLAY, IDC_PLAY_SELECTION, IDC_PLAY_MARKED}) {
        const int own = id == IDC_PLAY             ? kPlayText
                        : id == IDC_PLAY_SELECTION ? kPlaySelectionText
                                                   : kPlayMarkedText;
        const bool pauseLabel = id == active && playState == PLAY_PLAYING;
        static_cast<ElidingButton*>(Button(id))->SetFullText(Lang(pauseLabel ? kPauseText : own));
    }
    emit PlayerStateChanged();
}

void CPlayerPane::ApplyLanguage() {
    SetButtonTexts();
    UpdateButtons();            // a playing mode keeps its pause label
    LayOut(width(), height());  // the new texts may need other widths
    // New labels may take the time strip to more or fewer rows, which blanks the waveform.
    const int waveHeight = waveform->WaveHeight();
    waveform->RedrawTimeStrip();
    if (waveform->WaveHeight() != waveHeight) {
        ScheduleRedraw();
    }
}

std::array<int, 6> CPlayerPane::ButtonNeeds(ButtonFit fit) const {
    // What each button needs for the longest text it shows: a play button also says "Pause".
    std::array<int, 6> needs{};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const int id = kButtons[i].id;
        const bool playsAMode = id == IDC_PLAY || id == IDC_PLAY_SELECTION || id == IDC_PLAY_MARKED;
        auto width = [&](const QString& text) {
            return fit == ButtonFit::kComfortable ? buttons_[i]->WidthFor(text)
                                                  : buttons_[i]->LeastWidthFor(text);
        };
        needs[i] = width(Lang(kButtons[i].text));
        if (playsAMode) {
            needs[i] = std::max(needs[i], width(Lang(kPauseText)));
        }
    }
    return needs;
}

int CPlayerPane::SpeedBoxLeast() const {
    // The widest speed and the drop-down arrow.
    int text = 0;
    for (int i = 0; i < speedBox_->count(); ++i) {
        text = std::max(text, speedBox_->fontMetrics().horizontalAdvance(speedBox_->itemText(i)));
    }
    return text + kSpeedArrowRoom;
}

std::array<int, 6> CPlayerPane::ButtonWidths(int available, const std::array<int, 6>& needs,
                                             const std::array<int, 6>& leastNeeds) {
    const int count = static_cast<int>(needs.size());
    const int equal = std::max(available / count, 0);
    std::array<int, 6> widths{};
    if (*std::max_element(needs.begin(), needs.end()) <= equal) {
        // Equal buttons while every text fits in an equal share; the odd pixels go to the first.
        for (int i = 0; i < count; ++i) {
            widths[i] = equal + (i < available % count ? 1 : 0);
        }
        return widths;
    }
    // Each keeps what it needs, with its text's blank margins or, short of room, without them,
    // and the rest is shared out, so no text is cut.
    for (const std::array<int, 6>& keep : {needs, leastNeeds}) {
        const int total = std::accumulate(keep.begin(), keep.end(), 0);
        if (total <= available) {
            const int extra = available - total;
            for (int i = 0; i < count; ++i) {
                widths[i] = keep[i] + extra / count + (i < extra % count ? 1 : 0);
            }
            return widths;
        }
    }
    // Too narrow for every whole text: each gives up the same part of its need, and is elided.
    const int total = std::accumulate(needs.begin(), needs.end(), 0);
    for (int i = 0; i < count; ++i) {
        widths[i] =
            static_cast<int>(static_cast<int64_t>(needs[i]) * std::max(available, 0) / total);
    }
    return widths;
}

void CPlayerPane::LayOut(int cx, int cy) {
    waveform->setGeometry(kMargin, kMargin, std::max(cx - 2 * kMargin, 0),
                          std::max(cy - kButtonHeight - 4, 0));
    const int count = static_cast<int>(buttons_.size());
    // The speed box closes the row, after Next. Where room is short it gives up its spare
    // width, the buttons then the blank beside their texts, and last the box its place, before
    // any button has to cut its text: [ and ] still work.
    const int rowRoom = cx - 2 * kMargin - count * kButtonGap;
    const auto rest = [rowRoom](const std::array<int, 6>& needs) {
        return rowRoom - std::accumulate(needs.begin(), needs.end(), 0);
    };
    const std::array<int, 6> needs = ButtonNeeds(ButtonFit::kComfortable);
    const std::array<int, 6> leastNeeds = ButtonNeeds(ButtonFit::kLeast);
    const int speedLeast = SpeedBoxLeast();
    const bool speedShown = rest(leastNeeds) >= speedLeast;
    const int speedWidth =
        speedShown ? std::max(speedLeast, std::min(rest(needs), speedBox_->sizeHint().width())) : 0;
    speedBox_->setVisible(speedShown);
    const std::array<int, 6> widths =
        ButtonWidths(rowRoom - (speedShown ? speedWidth : -kButtonGap), needs, leastNeeds);
    const QRect pane(0, 0, cx, cy);
    int x = kMargin;
    for (int i = 0; i < count; ++i) {
        const QRect place(x, cy - kButtonHeight - 1, widths[i], kButtonHeight);
        // The row reads from the right in a right-to-left language, as the rest of the window.
        buttons_[i]->setGeometry(QStyle::visualRect(layoutDirection(), pane, place));
        x += widths[i] + kButtonGap;
    }
    const QRect speedPlace(x, cy - kButtonHeight - 1, speedWidth, kButtonHeight);
    speedBox_->setGeometry(QStyle::visualRect(layoutDirection(), pane, speedPlace));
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
    if (event->oldSize() == event->size()) {
        return;
    }
    ScheduleRedraw();
}

void CPlayerPane::ScheduleRedraw() {
    if (currentRecord.filePath[0] == 0) {
        return;
    }
    // Draw again at the new size once the sizing has settled; the sound goes on meanwhile.
    const bool openInProgress =
        IsOpening() || (timer11_.isActive() && pendingKind_ == DecodeKind::kOpen);
    if (IsDecoding()) {
        StopDecodeThreads();
    }
    pendingKind_ = openInProgress || !opened_ ? DecodeKind::kOpen : DecodeKind::kRedraw;
    timer11_.start();
}

void CPlayerPane::closeEvent(QCloseEvent* event) {
    if (IsOpening()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CPlayerPane::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (IsOpening() && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvix::gui
