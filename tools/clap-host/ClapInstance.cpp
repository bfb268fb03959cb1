/*
 * Wraps one CLAP plug-in in the lifecycle a host must follow: create and init, activate, start
 * processing, then process or flush, and the reverse on the way out. The active_ and processing_
 * flags guard each transition, so repeated or out-of-order calls are refused or ignored rather
 * than passed to the plug-in. Parameters, state and timers go through the plug-in's extensions and
 * report nothing when an extension is missing. State moves through small stream adapters that cap
 * each read or write, to test how the plug-in copes with partial transfers.
 */
#include "tools/clap-host/ClapInstance.h"

#include <algorithm>
#include <cstring>

namespace claphost {

namespace {

struct OutStream {
    std::vector<uint8_t> bytes;
    // The most bytes the sink accepts in one write call.
    std::size_t perCall;
};

struct InStream {
    const std::vector<uint8_t>* bytes;
    std::size_t position;
    std::size_t perCall;
    // Where reading stops: the smaller of endAfter and the vector's size.
    std::size_t end;
};

}  // namespace

std::unique_ptr<ClapInstance> ClapInstance::create(const ClapLibrary& library, ClapHost& host, const char* id,
                                                   std::string& error) {
    const clap_plugin* plugin = library.factory().create_plugin(&library.factory(), host.record(), id);
    if (!plugin) {
        error = std::string("the factory made no plug-in with the id ") + (id ? id : "(null)");
        return nullptr;
    }
    if (!plugin->init(plugin)) {
        error = "the plug-in's init failed";
        // A plug-in whose init failed is destroyed here, because no instance will own it.
        plugin->destroy(plugin);
        return nullptr;
    }
    return std::unique_ptr<ClapInstance>(new ClapInstance(plugin));
}

ClapInstance::~ClapInstance() {
    // Each step checks its flag, so this order works whatever state the instance was left in.
    stopProcessing();
    deactivate();
    plugin_->destroy(plugin_);
}

bool ClapInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    if (active_) return false;
    active_ = plugin_->activate(plugin_, sampleRate, minFrames, maxFrames);
    return active_;
}

void ClapInstance::deactivate() {
    if (!active_) return;
    plugin_->deactivate(plugin_);
    active_ = false;
}

bool ClapInstance::startProcessing() {
    // Processing can start only while the instance is active and not already processing.
    if (!active_ || processing_) return false;
    processing_ = plugin_->start_processing(plugin_);
    return processing_;
}

void ClapInstance::stopProcessing() {
    if (!processing_) return;
    plugin_->stop_processing(plugin_);
    processing_ = false;
}

clap_process_status ClapInstance::process(const InputEvents* in, OutputEvents* out, float* left, float* right,
                                          uint32_t frames) {
    float* channels[2] = {left, right};
    clap_audio_buffer output{};
    output.data32 = channels;
    output.channel_count = 2;
    clap_process process{};
    // -1 tells the plug-in there is no steady sample clock; no transport and no audio inputs are
    // given.
    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = in ? in->list() : nullptr;
    process.out_events = out ? out->list() : nullptr;
    return plugin_->process(plugin_, &process);
}

void ClapInstance::flush(const InputEvents* in, OutputEvents* out) {
    const auto* params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    if (params) params->flush(plugin_, in ? in->list() : nullptr, out ? out->list() : nullptr);
}

std::optional<double> ClapInstance::parameter(clap_id id) const {
    const auto* params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0.0;
    if (!params || !params->get_value(plugin_, id, &value)) return std::nullopt;
    return value;
}

std::string ClapInstance::parameterText(clap_id id, double value) const {
    const auto* params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    char text[CLAP_NAME_SIZE] = {};
    if (!params || !params->value_to_text(plugin_, id, value, text, sizeof(text))) return {};
    return text;
}

std::optional<std::vector<uint8_t>> ClapInstance::saveState(std::size_t bytesPerCall) const {
    const auto* state = extension<clap_plugin_state>(CLAP_EXT_STATE);
    if (!state) return std::nullopt;
    OutStream sink{{}, bytesPerCall};
    clap_ostream stream{&sink, [](const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t {
                            auto& out = *static_cast<OutStream*>(s->ctx);
                            // Accepting fewer bytes than offered makes the plug-in write again:
                            // 250 bytes with perCall 100 arrive as 100, 100 and then 50.
                            const auto count = static_cast<std::size_t>(std::min<uint64_t>(size, out.perCall));
                            const auto* bytes = static_cast<const uint8_t*>(buffer);
                            out.bytes.insert(out.bytes.end(), bytes, bytes + count);
                            return static_cast<int64_t>(count);
                        }};
    if (!state->save(plugin_, &stream)) return std::nullopt;
    return sink.bytes;
}

bool ClapInstance::loadState(const std::vector<uint8_t>& bytes, std::size_t bytesPerCall, std::size_t endAfter) const {
    const auto* state = extension<clap_plugin_state>(CLAP_EXT_STATE);
    if (!state) return false;
    // With 250 bytes, endAfter 120 and perCall 100, reads return 100, then 20, then 0, which the
    // plug-in sees as the end of the stream.
    InStream source{&bytes, 0, bytesPerCall, std::min(endAfter, bytes.size())};
    clap_istream stream{&source, [](const clap_istream* s, void* buffer, uint64_t size) -> int64_t {
                            auto& in = *static_cast<InStream*>(s->ctx);
                            const std::size_t left = in.end - in.position;
                            const auto count = static_cast<std::size_t>(std::min<uint64_t>({size, in.perCall, left}));
                            if (count > 0) std::memcpy(buffer, in.bytes->data() + in.position, count);
                            in.position += count;
                            return static_cast<int64_t>(count);
                        }};
    return state->load(plugin_, &stream);
}

void ClapInstance::fireTimers(const ClapHost& host) const {
    const auto* timers = extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    if (!timers) return;
    // A copy: a tick may register or unregister timers.
    const auto current = host.timers();
    // Each timer held at this moment gets one tick, in ascending id order.
    for (const auto& [id, period] : current) timers->on_timer(plugin_, id);
}

}  // namespace claphost
