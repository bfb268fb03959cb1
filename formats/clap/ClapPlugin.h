// The instrument as a CLAP plug-in: one clap_plugin record whose functions
// and extensions drive one HostedInstrument, so it plays the VST 2.4 build's
// bits. The host's main thread creates, activates, configures and shows it;
// its audio thread processes. Nothing on the audio thread allocates or locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "formats/clap/ClapAbi.h"
#include "formats/clap/EventBlockRenderer.h"
#include "formats/clap/PanelEditQueue.h"
#include "formats/common/HostedInstrument.h"

namespace formats::clap {

class ClapPlugin : private InstrumentListener, private ParameterSink {
public:
    // The twelve sound parameters keep ids 0 to 11; the factory programs are
    // offered as one more parameter after them.
    static constexpr clap_id kProgramParameter = HostedInstrument::kParameterCount;
    static constexpr uint32_t kParameterCount = HostedInstrument::kParameterCount + 1;
    // The longest render handed to the instrument at once; longer blocks are
    // rendered in pieces of this size.
    static constexpr uint32_t kLongestBlock = 1u << 16;
    // The panel's events are handled on a timer of this period (about 30 per second).
    static constexpr uint32_t kTimerPeriodMs = 33;
    // The state stream is a few hundred bytes; anything far larger is not ours.
    static constexpr std::size_t kLargestState = 1u << 16;

    static const clap_plugin_descriptor& descriptor();
    // Null when the host is not one this interface version can serve.
    static const clap_plugin* create(const clap_host* host);

    const clap_plugin* record() const { return &plugin_; }

private:
    explicit ClapPlugin(const clap_host* host);
    ~ClapPlugin() override;
    static ClapPlugin& self(const clap_plugin* plugin) { return *static_cast<ClapPlugin*>(plugin->plugin_data); }

    // clap_plugin
    bool init();
    bool activate(double sampleRate, uint32_t maxFrames);
    void deactivate();
    clap_process_status process(const clap_process& process);
    const void* extension(const char* id) const;
    void onMainThread();

    // Parameters
    bool parameterInfo(uint32_t index, clap_param_info& info) const;
    bool parameterValue(clap_id id, double& value) const;
    bool valueToText(clap_id id, double value, char* text, uint32_t capacity) const;
    bool textToValue(clap_id id, const char* text, double& value) const;
    void flush(const clap_input_events* in, const clap_output_events* out);
    void applyParameter(clap_id id, double value) override;
    void parameterEdited(int32_t index, float value) override;
    void sendPanelEdits(const clap_output_events* out);

    // State
    bool saveState(const clap_ostream* stream);
    bool loadState(const clap_istream* stream);

    // Panel
    bool createGui(const char* api, bool floating);
    void destroyGui();
    bool setParent(const clap_window* window);
    void onTimer(clap_id timer);

    void rescanValues();

    static const clap_plugin_audio_ports audioPorts_;
    static const clap_plugin_note_ports notePorts_;
    static const clap_plugin_params params_;
    static const clap_plugin_state state_;
    static const clap_plugin_latency latency_;
    static const clap_plugin_render render_;
    static const clap_plugin_gui gui_;
    static const clap_plugin_timer_support timerSupport_;

    clap_plugin plugin_{};
    const clap_host* host_;
    const clap_host_params* hostParams_ = nullptr;
    const clap_host_timer_support* hostTimers_ = nullptr;
    HostedInstrument instrument_;
    EventBlockRenderer renderer_;
    PanelEditQueue panelEdits_;
    std::atomic<bool> processing_{false};
    // A program chosen through the program parameter, applied on the main
    // thread: a program change rewrites every value and redraws the panel.
    std::atomic<int32_t> requestedProgram_{-1};
    bool active_ = false;
    bool guiCreated_ = false;
    clap_id timer_ = CLAP_INVALID_ID;
};

}  // namespace formats::clap
