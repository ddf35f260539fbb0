#pragma once
// A player pane over a record list, with the wave output engine writing into a capture sink that
// keeps every sample, recordings written into a temporary folder, and the reference decoding of
// a recording by `orvix-cli decode`. Timers run fast; PlayStep() stands in for timer 10 where a
// test wants to walk block by block.
#include <QApplication>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/CWaveOutPlayer.h"
#include "core/audio/CaptureSink.h"
#include "core/settings/Settings.h"
#include "core/store/CallRecord.h"
#include "gui/audio/CPlayerPane.h"
#include "gui/views/CSortListCtrl.h"
#include "support/TempDir.h"
#include "support/audio/PeerDecoders.h"

namespace orvix::gui::test {

// Forwards to one capture sink that lives as long as the test, so its record survives the
// engine closing and reopening the output.
class ForwardingSink : public AudioSink {
public:
    explicit ForwardingSink(std::shared_ptr<CaptureSink> target) : target_(std::move(target)) {}
    int32_t Open(BufferDone done) override { return target_->Open(std::move(done)); }
    int32_t Write(AudioBufferPtr buffer) override { return target_->Write(std::move(buffer)); }
    int32_t Reset() override { return target_->Reset(); }
    int32_t Close() override { return target_->Close(); }

private:
    std::shared_ptr<CaptureSink> target_;
};

// Runs the event loop until `done` or the time runs out; false on time-out.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The whole recording decoded by orvix-cli (empty when it fails).
inline std::vector<int16_t> ReferenceDecode(const std::filesystem::path& recording) {
    const std::filesystem::path raw = recording.string() + ".ref.raw";
    const std::string command = orvix::test::ShellQuote(std::string(ORVIX_BIN_DIR) + "/orvix-cli") +
                                " decode " + orvix::test::ShellQuote(recording.string()) + " " +
                                orvix::test::ShellQuote(raw.string());
    if (orvix::test::RunCommand(command) != 0) {
        return {};
    }
    std::ifstream in(raw, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

// Samples of blocks [first, last) of a reference decoding, `perBlock` samples a block.
inline std::vector<int16_t> Blocks(const std::vector<int16_t>& reference, int perBlock, int first,
                                   int last) {
    const size_t begin = std::min(reference.size(), static_cast<size_t>(first) * perBlock);
    const size_t end = std::min(reference.size(), static_cast<size_t>(last) * perBlock);
    return std::vector<int16_t>(reference.begin() + static_cast<std::ptrdiff_t>(begin),
                                reference.begin() + static_cast<std::ptrdiff_t>(end));
}

// A play step period no test waits for: PlayStep() does the stepping.
inline constexpr int kManualStep = 3600 * 1000;

class PlayerRig {
public:
    // `withDevice` false: no output device exists. The waveform is `width` - 4 pixels wide.
    // `pace`: kAtOnce plays a block as it is written; kHold keeps it until sink->Release(), as a
    // device does while it plays the block before.
    explicit PlayerRig(bool withDevice = true, int width = 604,
                       CaptureSink::Pace pace = CaptureSink::Pace::kAtOnce) {
        dir.Write("Config/VeskLang.ini",
                  "[English]\n0088=Previous\n0089=Next\n0162=Play selection\n0165=Start:\n"
                  "0166=End:\n0167=Length:\n0168=Total:\n0169=No device\n0170=Audio\n"
                  "0189=Play\n0190=Play marked\n0191=Pause\n0192=Stop\n0193=Position:\n");
        setenv("ORVIX_HOME", dir.Path().c_str(), 1);
        // The recordings lie in the backup folder: the player finds none outside it or a card.
        WriteSettingString("BackupPath", dir.Path().string() + "/");
        savedLanguage = CurrentLanguage();
        SetCurrentLanguage(kEnglish);
        CaptureSink::Options options;
        options.pace = pace;
        sink = std::make_shared<CaptureSink>(options);
        AudioSinkFactory factory;
        if (withDevice) {
            factory = [s = sink] { return std::make_unique<ForwardingSink>(s); };
        } else {
            factory = [] { return std::unique_ptr<AudioSink>(); };
        }
        engine = std::make_unique<CWaveOutPlayer>(factory);
        engine->Open(WAVEOUT_IMA_ADPCM);  // as the program does at start-up
        host = std::make_unique<QWidget>();
        host->resize(width + 20, 420);
        list = new CSortListCtrl(host.get());
        list->setGeometry(0, 0, width, 200);
        list->InsertColumn(0, QStringLiteral("File"), 200);
        pane = new CPlayerPane(*engine, host.get());
        pane->SetTimerIntervals(kManualStep, 20);  // tests step timer 10 themselves
        pane->SetWarningHandler([this](const QString&, const QString&) { ++warnings; });
        pane->setGeometry(0, 220, width, 180);
        host->show();
    }
    ~PlayerRig() {
        host.reset();  // the pane joins its threads before the engine goes
        engine.reset();
        SetCurrentLanguage(savedLanguage);
        unsetenv("ORVIX_HOME");
    }

    // Writes a recording and appends a row for it to the list; returns its path.
    std::filesystem::path AddRecording(const std::string& name, const std::string& bytes) {
        auto path = dir.Write(name, bytes);
        auto record = std::make_unique<CallRecord>();
        *record = CallRecord{};
        std::u16string path16;
        for (char c : path.string()) {
            path16 += static_cast<char16_t>(static_cast<unsigned char>(c));
        }
        SetFieldText(record->filePath, path16);
        const int row = list->InsertItem(list->GetItemCount(), QString::fromStdString(name));
        list->SetItemData(row, record.get());
        records.push_back(std::move(record));
        return path;
    }
    // Selects `row` alone and hands the list to the player.
    void PlayRow(int row) {
        for (int r = 0; r < list->GetItemCount(); ++r) {
            list->SetItemSelected(r, r == row);
        }
        pane->PlayList(list);
    }
    // Waits for the open to finish and its playback to start.
    bool WaitPlaying() {
        return WaitUntil([this] {
            return !pane->IsDecoding() && !pane->IsDeferredOpenPending() &&
                   pane->PlayStateValue() == CPlayerPane::PLAY_PLAYING;
        });
    }
    bool WaitStopped() {
        return WaitUntil([this] {
            return !pane->IsDecoding() && !pane->IsDeferredOpenPending() &&
                   pane->PlayStateValue() == CPlayerPane::PLAY_STOPPED &&
                   !pane->IsPlayStepTimerActive();
        });
    }
    // Plays the run to its end by stepping timer 10 by hand.
    void StepToEnd(int limit = 100000) {
        while (pane->PlayStateValue() == CPlayerPane::PLAY_PLAYING && limit-- > 0) {
            pane->PlayStep();
        }
    }

    std::vector<int16_t> Played() const { return sink->Played(); }
    size_t PlayedCount() const { return Played().size(); }

    orvix::test::TempDir dir;
    std::shared_ptr<CaptureSink> sink;
    std::unique_ptr<CWaveOutPlayer> engine;
    std::unique_ptr<QWidget> host;
    CSortListCtrl* list = nullptr;
    CPlayerPane* pane = nullptr;
    std::vector<std::unique_ptr<CallRecord>> records;
    int warnings = 0;
    int savedLanguage = 0;
};

}  // namespace orvix::gui::test
