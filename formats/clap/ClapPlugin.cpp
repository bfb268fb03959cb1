/*
 * Adapts HostedInstrument to the CLAP plug-in interface. The constructor fills one clap_plugin
 * record whose captureless lambdas recover this object through plugin_data, and static extension
 * tables returned by extension() forward the same way. Audio passes from process through
 * EventBlockRenderer, which calls applyParameter back at each parameter event's frame. Panel edits
 * arrive through parameterEdited, wait in PanelEditQueue, and leave as host events in the next
 * process or flush. A program picked on the audio thread is only stored, then applied in
 * onMainThread after request_callback, followed by a value rescan.
 */
#include "formats/clap/ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/clap/ClapStreams.h"

namespace formats::clap {

namespace {

constexpr const char* kFeatures[] = {"instrument", "synthesizer", "stereo", nullptr};

// Positional initializer in clap_plugin_descriptor field order; the id here is what the factory
// compares a requested id against.
const clap_plugin_descriptor kDescriptor{
    kClapVersion,
    "com.quorvel.orrelune",
    "Orrelune",
    "Quorvel",
    "",
    "",
    "",
    "1.0.0",
    "A piano synthesiser with nine voices of phase modulation and a stereo chorus",
    kFeatures,
};

#if defined(_WIN32)
// The one window API the panel accepts, checked by is_api_supported, get_preferred_api, createGui
// and setParent alike.
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

// Copies a text into a host buffer of `capacity` bytes, always terminated.
void copyText(const std::string& text, char* buffer, std::size_t capacity) {
    // A zero capacity leaves no room even for the terminator, so nothing is written.
    if (!buffer || capacity == 0) return;
    // Truncation example: "Program" (7 characters) into a capacity of 4 copies "Pro" and writes
    // the terminator at index 3.
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Every output event gets time 0, the start of the block it is pushed in.
clap_event_header header(uint32_t size, uint16_t type, uint32_t flags) {
    return clap_event_header{size, 0, CLAP_CORE_EVENT_SPACE_ID, type, flags};
}

// Rounds to the nearest program inside the valid range: 2.6 gives 3, and -1 gives 0.
int32_t programFromValue(double value) {
    return static_cast<int32_t>(std::lround(std::clamp(value, 0.0, double(HostedInstrument::kProgramCount - 1))));
}

}  // namespace

const clap_plugin_descriptor& ClapPlugin::descriptor() { return kDescriptor; }

const clap_plugin* ClapPlugin::create(const clap_host* host) {
    // A null host or an incompatible interface version gives null, which the factory hands back to
    // the host as a failed create.
    if (!host || !clapVersionIsCompatible(host->clap_version)) return nullptr;
    // The returned record owns the instance: only its destroy function deletes it, through
    // plugin_data.
    return (new ClapPlugin(host))->record();
}

// The 44100 Hz rate and 512-frame block stand until activate supplies the host's values.
ClapPlugin::ClapPlugin(const clap_host* host)
    : host_(host),
      instrument_(44100.0, 512),
      renderer_(instrument_) {
    // Routes the instrument's panel edits to parameterEdited; the destructor detaches it again.
    instrument_.setListener(this);
    renderer_.setMaxFrames(512);
    plugin_.desc = &kDescriptor;
    plugin_.plugin_data = this;
    // Captureless lambdas convert to the C function pointers the record needs; self reads back the
    // plugin_data set just above.
    plugin_.init = [](const clap_plugin* p) { return self(p).init(); };
    plugin_.destroy = [](const clap_plugin* p) { delete &self(p); };
    // The host's minimum frame count is ignored; only the maximum sizes the renders.
    plugin_.activate = [](const clap_plugin* p, double rate, uint32_t, uint32_t maxFrames) {
        return self(p).activate(rate, maxFrames);
    };
    plugin_.deactivate = [](const clap_plugin* p) { self(p).deactivate(); };
    // processing_ tells parameterEdited, destroyGui and onTimer whether the next process call will
    // carry panel edits, or a flush must be requested.
    plugin_.start_processing = [](const clap_plugin* p) {
        self(p).processing_.store(true);
        return true;
    };
    plugin_.stop_processing = [](const clap_plugin* p) { self(p).processing_.store(false); };
    // The instrument's sound ends by itself; a reset silences what still rings.
    plugin_.reset = [](const clap_plugin* p) {
        // Controller 123 (all notes off) on the first channel, handed at offset 0.
        static constexpr uint8_t kAllNotesOff[3] = {0xB0, 123, 0};
        self(p).instrument_.addMidi(0, kAllNotesOff, sizeof(kAllNotesOff));
    };
    plugin_.process = [](const clap_plugin* p, const clap_process* process) {
        // A null process pointer is reported as an error, not dereferenced.
        return process ? self(p).process(*process) : CLAP_PROCESS_ERROR;
    };
    plugin_.get_extension = [](const clap_plugin* p, const char* id) { return self(p).extension(id); };
    plugin_.on_main_thread = [](const clap_plugin* p) { self(p).onMainThread(); };
}

ClapPlugin::~ClapPlugin() {
    // The panel and timer go first, while the listener is still attached.
    destroyGui();
    instrument_.setListener(nullptr);
}

bool ClapPlugin::init() {
    // Host tables are looked up once here; a host without get_extension leaves both null, and the
    // plug-in then runs without rescans, flush requests or timers.
    if (host_->get_extension) {
        hostParams_ = static_cast<const clap_host_params*>(host_->get_extension(host_, CLAP_EXT_PARAMS));
        hostTimers_ = static_cast<const clap_host_timer_support*>(host_->get_extension(host_, CLAP_EXT_TIMER_SUPPORT));
    }
    // Only complete tables are used.
    if (hostParams_ && (!hostParams_->rescan || !hostParams_->request_flush)) hostParams_ = nullptr;
    // Without a timer table, createGui refuses the panel on X11 and every panel edit is ended at
    // once.
    if (hostTimers_ && (!hostTimers_->register_timer || !hostTimers_->unregister_timer)) hostTimers_ = nullptr;
    return true;
}

bool ClapPlugin::activate(double sampleRate, uint32_t maxFrames) {
    // The negated comparison also rejects NaN; a second activate with no deactivate in between is
    // refused.
    if (!(sampleRate > 0.0) || active_) return false;
    // For example maxFrames 0 becomes 1 and 100000 becomes 65536; the renderer then splits longer
    // blocks into pieces of that size.
    const uint32_t block = std::clamp<uint32_t>(maxFrames, 1, kLongestBlock);
    // The instrument is configured before it is activated, so it starts at the host's rate and
    // block size.
    instrument_.configure(sampleRate, static_cast<int32_t>(block));
    renderer_.setMaxFrames(block);
    instrument_.activate();
    active_ = true;
    return true;
}

void ClapPlugin::deactivate() {
    // Deactivating twice is harmless.
    if (!active_) return;
    instrument_.deactivate();
    active_ = false;
}

clap_process_status ClapPlugin::process(const clap_process& process) {
    // Requires an active instance and a stereo 32-bit output; a host offering only 64-bit buffers
    // gets an error.
    if (!active_ || process.audio_outputs_count < 1 || !process.audio_outputs) return CLAP_PROCESS_ERROR;
    const clap_audio_buffer& output = process.audio_outputs[0];
    if (output.channel_count < 2 || !output.data32 || !output.data32[0] || !output.data32[1]) {
        return CLAP_PROCESS_ERROR;
    }
    // The renderer cuts the block at each parameter event and calls applyParameter on this object
    // as its sink.
    renderer_.process(process.in_events, output.data32[0], output.data32[1], process.frames_count, *this);
    // Panel edits queued since the last block go out in this block's output list.
    sendPanelEdits(process.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::applyParameter(clap_id id, double value) {
    // NaN values and ids beyond the program parameter are ignored.
    if (std::isnan(value)) return;
    if (id < static_cast<clap_id>(HostedInstrument::kParameterCount)) {
        instrument_.setParameter(static_cast<int32_t>(id), static_cast<float>(std::clamp(value, 0.0, 1.0)));
    } else if (id == kProgramParameter) {
        // The audio thread only stores the choice; if several arrive before the callback, the last
        // one wins.
        requestedProgram_.store(programFromValue(value));
        if (host_->request_callback) host_->request_callback(host_);
    }
}

void ClapPlugin::onMainThread() {
    // exchange takes and clears the request in one step, so a request stored after it waits for
    // the next callback.
    const int32_t program = requestedProgram_.exchange(-1);
    // Choosing the playing program again is skipped, so values edited since are not reset.
    if (program < 0 || program == instrument_.program()) return;
    instrument_.setProgram(program);
    rescanValues();
}

void ClapPlugin::rescanValues() {
    if (hostParams_) hostParams_->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
}

void ClapPlugin::flush(const clap_input_events* in, const clap_output_events* out) {
    EventBlockRenderer::applyParameters(in, *this);
    sendPanelEdits(out);
}

void ClapPlugin::parameterEdited(int32_t index, float value) {
    // Only sound parameters are reported; the program parameter has no panel edit.
    if (index < 0 || index >= HostedInstrument::kParameterCount) return;
    panelEdits_.edited(static_cast<uint32_t>(index), value);
    // Without timer ticks nothing would tell a drag's end: each value is a gesture of its own.
    if (timer_ == CLAP_INVALID_ID) panelEdits_.endAll();
    // While processing, the next block reports it; otherwise the host is asked for a flush.
    if (!processing_.load() && hostParams_) hostParams_->request_flush(host_);
}

void ClapPlugin::sendPanelEdits(const clap_output_events* out) {
    // Kept for a call that brings a list to put them in.
    if (!out || !out->try_push) return;
    // Edits go out in queue order: values as param-value events with every note-addressing field
    // -1 (the wildcard), gestures as begin or end events.
    panelEdits_.drain([out](const PanelEditQueue::Edit& edit) {
        if (edit.kind == PanelEditQueue::Kind::Value) {
            clap_event_param_value event{};
            // The live flag marks the event as user input, not automation playback.
            event.header = header(sizeof(event), CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE);
            event.param_id = edit.parameter;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = edit.value;
            out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture event{};
            const uint16_t type = edit.kind == PanelEditQueue::Kind::GestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                  : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = header(sizeof(event), type, CLAP_EVENT_IS_LIVE);
            event.param_id = edit.parameter;
            out->try_push(out, &event.header);
        }
    });
}

bool ClapPlugin::parameterInfo(uint32_t index, clap_param_info& info) const {
    // Index and id coincide: the sound parameters first, the program parameter last, anything past
    // it refused.
    if (index >= kParameterCount) return false;
    // Zeroed first, so the cookie, module and any unset field read as zero.
    info = clap_param_info{};
    info.id = index;
    if (index == kProgramParameter) {
        // Choosing a program rewrites all twelve values: a choice, not something to automate.
        info.flags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
        copyText("Program", info.name, sizeof(info.name));
        info.min_value = 0.0;
        info.max_value = HostedInstrument::kProgramCount - 1;
        info.default_value = 0.0;
        return true;
    }
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    copyText(instrument_.parameterName(static_cast<int32_t>(index)), info.name, sizeof(info.name));
    info.min_value = 0.0;
    info.max_value = 1.0;
    info.default_value = HostedInstrument::defaultValue(static_cast<int32_t>(index));
    return true;
}

bool ClapPlugin::parameterValue(clap_id id, double& value) const {
    if (id == kProgramParameter) {
        const int32_t requested = requestedProgram_.load();
        // For example, with program 3 requested while program 1 still plays, the host reads back
        // 3.
        value = requested >= 0 ? requested : instrument_.program();
        return true;
    }
    if (id >= static_cast<clap_id>(HostedInstrument::kParameterCount)) return false;
    value = instrument_.parameter(static_cast<int32_t>(id));
    return true;
}

bool ClapPlugin::valueToText(clap_id id, double value, char* text, uint32_t capacity) const {
    // NaN and an empty or null buffer are refused before any text is written.
    if (!text || capacity == 0 || std::isnan(value)) return false;
    if (id == kProgramParameter) {
        // Any value names a program through the same rounding: 1.4 shows program 1's name.
        copyText(instrument_.programName(programFromValue(value)), text, capacity);
        return true;
    }
    if (id >= static_cast<clap_id>(HostedInstrument::kParameterCount)) return false;
    // The instrument words its current value only; other values are shown as numbers.
    const int32_t index = static_cast<int32_t>(id);
    // Compared in float precision: asked about the current 0.25 the instrument's own wording is
    // given, asked about 0.3 the text is "0.300".
    if (static_cast<float>(value) == instrument_.parameter(index)) {
        copyText(instrument_.parameterText(index), text, capacity);
    } else {
        char number[32];
        std::snprintf(number, sizeof(number), "%.3f", value);
        copyText(number, text, capacity);
    }
    return true;
}

bool ClapPlugin::textToValue(clap_id id, const char* text, double& value) const {
    if (!text) return false;
    if (id == kProgramParameter) {
        for (int32_t program = 0; program < HostedInstrument::kProgramCount; ++program) {
            // Exact, case-sensitive match against each program name; any other text fails.
            if (instrument_.programName(program) == text) {
                value = program;
                return true;
            }
        }
        return false;
    }
    if (id >= static_cast<clap_id>(HostedInstrument::kParameterCount)) return false;
    char* end = nullptr;
    // strtod skips leading spaces and stops at the first non-number, so "0.5 dB" parses as 0.5;
    // end equal to text means no number at all.
    const double number = std::strtod(text, &end);
    if (end == text || std::isnan(number)) return false;
    // Out-of-range numbers are clamped: "2" gives 1.0, "-inf" gives 0.0.
    value = std::clamp(number, 0.0, 1.0);
    return true;
}

bool ClapPlugin::saveState(const clap_ostream* stream) {
    const std::vector<uint8_t> state = instrument_.saveState();
    // An empty state counts as a failure and writes nothing.
    return !state.empty() && writeAll(stream, state.data(), state.size());
}

bool ClapPlugin::loadState(const clap_istream* stream) {
    std::vector<uint8_t> bytes;
    // The whole stream is read before anything changes, so a stream that
    // fails half-way leaves the instrument as it was.
    if (!readAll(stream, kLargestState, bytes)) return false;
    // The instrument judges the bytes; when it refuses them, the pending program request is left
    // as it was.
    if (!instrument_.loadState(bytes.data(), bytes.size())) return false;
    // A program request still pending would otherwise override the loaded values.
    requestedProgram_.store(-1);
    rescanValues();
    return true;
}

bool ClapPlugin::createGui(const char* api, bool floating) {
    // A second create, a floating window, another window API or an instrument without an editor
    // are all refused.
    if (guiCreated_ || floating || !api || std::strcmp(api, kWindowApi) != 0 || !instrument_.hasEditor()) {
        return false;
    }
    // A refused registration resets timer_; with no timer table it stays invalid and
    // parameterEdited then ends every edit at once.
    if (hostTimers_ && !hostTimers_->register_timer(host_, kTimerPeriodMs, &timer_)) timer_ = CLAP_INVALID_ID;
#if !defined(_WIN32)
    // On X11 the panel hears its pointer only on the timer: without one it would sit there dead.
    if (timer_ == CLAP_INVALID_ID) return false;
#endif
    guiCreated_ = true;
    return true;
}

void ClapPlugin::destroyGui() {
    if (!guiCreated_) return;
    // The panel closes first, then any open gestures are ended so the host receives matching end
    // events, by flush when not processing.
    instrument_.closeEditor();
    panelEdits_.endAll();
    if (!processing_.load() && hostParams_ && !panelEdits_.empty()) hostParams_->request_flush(host_);
    if (timer_ != CLAP_INVALID_ID && hostTimers_) hostTimers_->unregister_timer(host_, timer_);
    // Reset even when no timer table was there to unregister it.
    timer_ = CLAP_INVALID_ID;
    guiCreated_ = false;
}

bool ClapPlugin::setParent(const clap_window* window) {
    // A window that names no API is accepted.
    if (!guiCreated_ || !window || (window->api && std::strcmp(window->api, kWindowApi) != 0)) return false;
    // A second parent moves the panel: it is opened anew there.
    instrument_.closeEditor();
#if defined(_WIN32)
    void* parent = window->win32;
#else
    // The editor takes an X11 window id where VST 2.4 hosts pass it: in the pointer.
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
#endif
    // The result is the editor's own; a parent the editor rejects fails set_parent.
    return instrument_.openEditor(parent);
}

void ClapPlugin::onTimer(clap_id timer) {
    // Ticks of any other timer are ignored.
    if (timer != timer_) return;
    // The editor idles first, so edits it reports reach the queue before tick and the flush check.
    instrument_.idleEditor();
    panelEdits_.tick();
    if (!processing_.load() && hostParams_ && !panelEdits_.empty()) hostParams_->request_flush(host_);
}

const void* ClapPlugin::extension(const char* id) const {
    // Unknown or null ids give null, so the host treats that extension as unsupported.
    if (!id) return nullptr;
    const struct {
        const char* id;
        const void* table;
    } extensions[] = {
        {CLAP_EXT_AUDIO_PORTS, &audioPorts_},
        {CLAP_EXT_NOTE_PORTS, &notePorts_},
        {CLAP_EXT_PARAMS, &params_},
        {CLAP_EXT_STATE, &state_},
        {CLAP_EXT_LATENCY, &latency_},
        {CLAP_EXT_RENDER, &render_},
        {CLAP_EXT_GUI, &gui_},
        {CLAP_EXT_TIMER_SUPPORT, &timerSupport_},
    };
    for (const auto& extension : extensions) {
        if (std::strcmp(id, extension.id) == 0) return extension.table;
    }
    return nullptr;
}

// No audio inputs and one stereo output port.
const clap_plugin_audio_ports ClapPlugin::audioPorts_{
    [](const clap_plugin*, bool isInput) -> uint32_t { return isInput ? 0 : 1; },
    [](const clap_plugin*, uint32_t index, bool isInput, clap_audio_port_info* info) {
        if (isInput || index != 0 || !info) return false;
        *info = clap_audio_port_info{};
        info->id = 0;
        copyText("Output", info->name, sizeof(info->name));
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    },
};

// One note input port and no note outputs.
const clap_plugin_note_ports ClapPlugin::notePorts_{
    [](const clap_plugin*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
    [](const clap_plugin*, uint32_t index, bool isInput, clap_note_port_info* info) {
        if (!isInput || index != 0 || !info) return false;
        *info = clap_note_port_info{};
        info->id = 0;
        // Both dialects are accepted because the renderer converts CLAP note events and raw MIDI
        // alike.
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        copyText("Notes", info->name, sizeof(info->name));
        return true;
    },
};

// The wrappers check the host's out-pointers before forwarding; valueToText checks its buffer
// itself.
const clap_plugin_params ClapPlugin::params_{
    [](const clap_plugin*) { return kParameterCount; },
    [](const clap_plugin* p, uint32_t index, clap_param_info* info) {
        return info && self(p).parameterInfo(index, *info);
    },
    [](const clap_plugin* p, clap_id id, double* value) { return value && self(p).parameterValue(id, *value); },
    [](const clap_plugin* p, clap_id id, double value, char* text, uint32_t capacity) {
        return self(p).valueToText(id, value, text, capacity);
    },
    [](const clap_plugin* p, clap_id id, const char* text, double* value) {
        return value && self(p).textToValue(id, text, *value);
    },
    [](const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) { self(p).flush(in, out); },
};

const clap_plugin_state ClapPlugin::state_{
    [](const clap_plugin* p, const clap_ostream* stream) { return self(p).saveState(stream); },
    [](const clap_plugin* p, const clap_istream* stream) { return self(p).loadState(stream); },
};

// Nothing is delayed, so the reported latency is zero.
const clap_plugin_latency ClapPlugin::latency_{
    [](const clap_plugin*) -> uint32_t { return 0; },
};

// Offline and real-time rendering are the same work.
const clap_plugin_render ClapPlugin::render_{
    [](const clap_plugin*) { return false; },
    [](const clap_plugin*, int32_t mode) { return mode == CLAP_RENDER_REALTIME || mode == CLAP_RENDER_OFFLINE; },
};

const clap_plugin_gui ClapPlugin::gui_{
    [](const clap_plugin*, const char* api, bool floating) {
        // Only embedded windows of the platform's API are supported.
        return !floating && api && std::strcmp(api, kWindowApi) == 0;
    },
    [](const clap_plugin*, const char** api, bool* floating) {
        if (!api || !floating) return false;
        *api = kWindowApi;
        *floating = false;
        return true;
    },
    [](const clap_plugin* p, const char* api, bool floating) { return self(p).createGui(api, floating); },
    [](const clap_plugin* p) { self(p).destroyGui(); },
    [](const clap_plugin*, double) { return false; },
    [](const clap_plugin* p, uint32_t* width, uint32_t* height) {
        int32_t w = 0;
        int32_t h = 0;
        // The size is the editor's; without one the call fails and nothing is written.
        if (!width || !height || !self(p).instrument_.editorSize(w, h)) return false;
        *width = static_cast<uint32_t>(w);
        *height = static_cast<uint32_t>(h);
        return true;
    },
    [](const clap_plugin*) { return false; },
    [](const clap_plugin*, clap_gui_resize_hints*) { return false; },
    [](const clap_plugin*, uint32_t*, uint32_t*) { return false; },
    // The panel has one size; the host may only confirm it.
    [](const clap_plugin* p, uint32_t width, uint32_t height) {
        int32_t w = 0;
        int32_t h = 0;
        return self(p).instrument_.editorSize(w, h) && width == static_cast<uint32_t>(w) &&
               height == static_cast<uint32_t>(h);
    },
    [](const clap_plugin* p, const clap_window* window) { return self(p).setParent(window); },
    [](const clap_plugin*, const clap_window*) { return false; },
    [](const clap_plugin*, const char*) {},
    [](const clap_plugin* p) { return self(p).guiCreated_; },
    [](const clap_plugin* p) { return self(p).guiCreated_; },
};

// Every tick goes to onTimer, which filters by its own id.
const clap_plugin_timer_support ClapPlugin::timerSupport_{
    [](const clap_plugin* p, clap_id timer) { self(p).onTimer(timer); },
};

}  // namespace formats::clap
