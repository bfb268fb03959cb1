// Our own declarations of the CLAP 1.x binary interface: the structures,
// identifiers and constants the plug-in and our test host use, and nothing
// else. Every structure is plain C data laid out by the platform's C rules;
// the assertions at the end pin the layouts hosts rely on for 64-bit Linux
// and 64-bit Windows. Functions use the platform's default C calling
// convention.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Under the Windows toolchain a symbol leaves the DLL only when marked for export; dllexport puts
// the marked entry into the export table, so a host can look it up by name after loading the
// library.
#define CLAP_EXPORT __declspec(dllexport)
#else
// Under GCC and Clang, default visibility keeps the marked symbol exported from the shared object
// even when the build hides every other symbol.
#define CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// ---- Versions and identifiers -------------------------------------------

struct clap_version {
    // Three 4-byte fields with no padding give the 12 bytes asserted at the end. Embedded first in
    // clap_host, clap_plugin_descriptor and clap_plugin_entry, it is followed there by 4 bytes of
    // padding, so the first pointer in each of those sits at offset 16.
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

// The interface version this library is written against.
inline constexpr clap_version kClapVersion{1, 2, 0};

// Every 1.x version shares this layout; 0.x versions were drafts.
constexpr bool clapVersionIsCompatible(const clap_version& version) { return version.major >= 1; }

using clap_id = uint32_t;
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

inline constexpr std::size_t CLAP_NAME_SIZE = 256;
// These sizes fix the char arrays in the info structs, and a copied name must fit with its
// terminating null: at most 255 characters in a name. In clap_param_info they place module at 16 +
// 256 = 272 and min_value at 272 + 1024 = 1296.
inline constexpr std::size_t CLAP_PATH_SIZE = 1024;

// ---- Events ---------------------------------------------------------------

struct clap_event_header {
    uint32_t size;  // bytes of the whole event, header included
    uint32_t time;  // frame offset in the block
    // space_id and type share one 4-byte slot at offsets 8 and 10, so flags lands at 12 and the
    // header fills 16 bytes with no padding; every event's own fields start at offset 16.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

// The same type number can mean different events in different spaces, so a reader checks space_id
// against this value before switching on type.
inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// These numbers are part of the binary interface; each entry keeps its explicit value regardless
// of its position in the list.
enum : uint16_t {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// Independent bits of clap_event_header::flags; both may be set at once.
enum : uint32_t {
    CLAP_EVENT_IS_LIVE = 1u << 0,
    CLAP_EVENT_DONT_RECORD = 1u << 1,
};

struct clap_event_note {
    clap_event_header header;
    int32_t note_id;  // -1 when the host gives none
    int16_t port_index;
    int16_t channel;  // 0..15, -1 for any
    int16_t key;      // 0..127, -1 for any
    // After key ends at 26, 6 bytes of padding align the double to 32, which makes the event 40
    // bytes.
    double velocity;  // 0..1
};

struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    // The pointer needs 8-byte alignment, so 4 bytes of padding follow param_id at 16 and put
    // cookie at 24; note_id then lands at 32 and key at 40.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // key ends at 42, and 6 bytes of padding align value to 48, which gives 56 bytes in all.
    double value;
};

// With nothing wider than 4 bytes, the struct ends right after param_id: 16 + 4 = 20 bytes.
struct clap_event_param_gesture {
    clap_event_header header;
    clap_id param_id;
};

struct clap_event_midi {
    clap_event_header header;
    uint16_t port_index;
    // data occupies offsets 18 to 20; the header's 4-byte alignment pads the struct to 24.
    uint8_t data[3];
};

struct clap_input_events {
    void* ctx;
    uint32_t (*size)(const clap_input_events* list);
    // get hands back only the header; a reader checks header.space_id and header.type before
    // casting to the full event struct. Indices run from 0 to size() - 1.
    const clap_event_header* (*get)(const clap_input_events* list, uint32_t index);
};

struct clap_output_events {
    void* ctx;
    // The event is passed by pointer with its byte count in header.size, so one call can push any
    // event type.
    bool (*try_push)(const clap_output_events* list, const clap_event_header* event);
};

// ---- Audio and processing -------------------------------------------------

struct clap_audio_buffer {
    // Each array holds one pointer per channel. channel_count and latency share the 8 bytes at 16,
    // so constant_mask lands at 24 and the struct is 32 bytes.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
};

// Left incomplete: a pointer to it can be stored and passed without the definition.
struct clap_event_transport;  // passed along, never read

// frames_count at 8 is followed by 4 bytes of padding, so transport sits at 16; the two counts
// share the slot at 40 and 44, placing in_events at 48 and the struct at 64 bytes.
struct clap_process {
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

using clap_process_status = int32_t;
enum : int32_t {
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// ---- Host, plug-in, factory, entry ------------------------------------------

struct clap_host {
    clap_version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // The answer is untyped; the caller casts it to the struct that belongs to the requested id,
    // and a null answer means the host offers no such extension.
    const void* (*get_extension)(const clap_host* host, const char* extension_id);
    void (*request_restart)(const clap_host* host);
    void (*request_process)(const clap_host* host);
    void (*request_callback)(const clap_host* host);
};

struct clap_plugin_descriptor {
    clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // A reader walks the array until it meets the null pointer, so an empty list is one null
    // entry.
    const char* const* features;  // ends with a null pointer
};

struct clap_plugin {
    const clap_plugin_descriptor* desc;
    // The plugin's own pointer: every callback below receives this clap_plugin and reaches its
    // object through it.
    void* plugin_data;
    bool (*init)(const clap_plugin* plugin);
    void (*destroy)(const clap_plugin* plugin);
    bool (*activate)(const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const clap_plugin* plugin);
    bool (*start_processing)(const clap_plugin* plugin);
    void (*stop_processing)(const clap_plugin* plugin);
    void (*reset)(const clap_plugin* plugin);
    // After desc, plugin_data and eight 8-byte pointers from init onwards, process sits at 16 + 7
    // * 8 = 72, and on_main_thread at 88 ends the struct at 96.
    clap_process_status (*process)(const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension)(const clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const clap_plugin* plugin);
};

// The string passed to clap_plugin_entry::get_factory to obtain a clap_plugin_factory.
inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor)(const clap_plugin_factory* factory, uint32_t index);
    const clap_plugin* (*create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                        const char* plugin_id);
};

struct clap_plugin_entry {
    // Entry and version share the 12-byte prefix and padding described at clap_version, so init is
    // at 16, deinit at 24 and get_factory at 32, for 40 bytes.
    clap_version clap_version;
    bool (*init)(const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory)(const char* factory_id);
};

// ---- Streams ---------------------------------------------------------------

// Both answer the bytes moved, which may be fewer than asked; a read answers 0
// at the end of the stream, and either answers a negative number on error.
struct clap_istream {
    void* ctx;
    // As a read may answer fewer bytes than asked, a loader repeats it until it has the count it
    // needs or gets 0 or a negative answer.
    int64_t (*read)(const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream {
    void* ctx;
    int64_t (*write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};

// ---- Extensions --------------------------------------------------------------

inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";
enum : uint32_t { CLAP_AUDIO_PORT_IS_MAIN = 1u << 0 };

struct clap_audio_port_info {
    clap_id id;
    // The name array ends at 4 + 256 = 260, where flags starts; channel_count at 264 leaves 4
    // bytes of padding before the pointer at 272, and in_place_pair at 280 is padded to 288.
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports {
    uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

inline constexpr char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";
enum : uint32_t {
    CLAP_NOTE_DIALECT_CLAP = 1u << 0,
    CLAP_NOTE_DIALECT_MIDI = 1u << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1u << 3,
};

struct clap_note_port_info {
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    // Three 4-byte fields put name at 12; with no member wider than 4 bytes there is no trailing
    // padding, so 12 + 256 = 268.
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports {
    uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
};

inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";
// Separate bits that may be combined; the numbering leaves gaps that this header declares nothing
// for.
enum : uint32_t {
    CLAP_PARAM_IS_STEPPED = 1u << 0,
    CLAP_PARAM_IS_PERIODIC = 1u << 1,
    CLAP_PARAM_IS_HIDDEN = 1u << 2,
    CLAP_PARAM_IS_READONLY = 1u << 3,
    CLAP_PARAM_IS_BYPASS = 1u << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
    CLAP_PARAM_IS_MODULATABLE = 1u << 10,
    CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
    CLAP_PARAM_IS_ENUM = 1u << 16,
};
// Bits passed together to clap_host_params::rescan.
enum : uint32_t {
    CLAP_PARAM_RESCAN_VALUES = 1u << 0,
    CLAP_PARAM_RESCAN_TEXT = 1u << 1,
    CLAP_PARAM_RESCAN_INFO = 1u << 2,
    CLAP_PARAM_RESCAN_ALL = 1u << 3,
};

struct clap_param_info {
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    // max_value at 1304 sits between min_value and default_value, and the 8-byte default_value at
    // 1312 ends the struct at 1320.
    double default_value;
};

struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin* plugin);
    bool (*get_info)(const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer,
                          uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    // Hands the plugin parameter events, and takes events back from it, through the same list
    // types that clap_process uses.
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

struct clap_host_params {
    void (*rescan)(const clap_host* host, uint32_t flags);
    void (*clear)(const clap_host* host, clap_id param_id, uint32_t flags);
    void (*request_flush)(const clap_host* host);
};

inline constexpr char CLAP_EXT_STATE[] = "clap.state";

struct clap_plugin_state {
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};

inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";

struct clap_plugin_latency {
    uint32_t (*get)(const clap_plugin* plugin);
};

inline constexpr char CLAP_EXT_RENDER[] = "clap.render";
// The two mode values passed to clap_plugin_render::set.
enum : int32_t {
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};

struct clap_plugin_render {
    bool (*has_hard_realtime_requirement)(const clap_plugin* plugin);
    bool (*set)(const clap_plugin* plugin, int32_t mode);
};

inline constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

struct clap_plugin_timer_support {
    void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support {
    bool (*register_timer)(const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
};

inline constexpr char CLAP_EXT_GUI[] = "clap.gui";
inline constexpr char CLAP_WINDOW_API_WIN32[] = "win32";
inline constexpr char CLAP_WINDOW_API_X11[] = "x11";

struct clap_window {
    const char* api;
    union {
        void* cocoa;
        // unsigned long is 8 bytes on 64-bit Linux but 4 on 64-bit Windows; the pointer members
        // keep the union at 8 bytes on both, so x11 sits at 8 and the struct is 16.
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    // The three bools fill offsets 0 to 2 and one byte of padding aligns this field to 4, so the
    // second ratio sits at 8 and the struct is 12 bytes.
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin* plugin);
    bool (*set_scale)(const clap_plugin* plugin, double scale);
    bool (*get_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin* plugin);
    bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool (*adjust_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title)(const clap_plugin* plugin, const char* title);
    bool (*show)(const clap_plugin* plugin);
    bool (*hide)(const clap_plugin* plugin);
};

}  // extern "C"

// ---- Layouts on 64-bit Linux and Windows -----------------------------------
#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(clap_version) == 12);
// Each offset follows from the C layout rules traced in the comments above; a field added, removed
// or reordered breaks the build on 64-bit targets before it can break a host.
static_assert(sizeof(clap_event_header) == 16 && offsetof(clap_event_header, space_id) == 8 &&
              offsetof(clap_event_header, type) == 10 && offsetof(clap_event_header, flags) == 12);
static_assert(sizeof(clap_event_note) == 40 && offsetof(clap_event_note, note_id) == 16 &&
              offsetof(clap_event_note, port_index) == 20 && offsetof(clap_event_note, channel) == 22 &&
              offsetof(clap_event_note, key) == 24 && offsetof(clap_event_note, velocity) == 32);
static_assert(sizeof(clap_event_param_value) == 56 && offsetof(clap_event_param_value, param_id) == 16 &&
              offsetof(clap_event_param_value, cookie) == 24 && offsetof(clap_event_param_value, note_id) == 32 &&
              offsetof(clap_event_param_value, key) == 40 && offsetof(clap_event_param_value, value) == 48);
static_assert(sizeof(clap_event_param_gesture) == 20 && offsetof(clap_event_param_gesture, param_id) == 16);
static_assert(sizeof(clap_event_midi) == 24 && offsetof(clap_event_midi, port_index) == 16 &&
              offsetof(clap_event_midi, data) == 18);
static_assert(sizeof(clap_input_events) == 24 && sizeof(clap_output_events) == 16);
static_assert(sizeof(clap_audio_buffer) == 32 && offsetof(clap_audio_buffer, channel_count) == 16 &&
              offsetof(clap_audio_buffer, constant_mask) == 24);
static_assert(sizeof(clap_process) == 64 && offsetof(clap_process, frames_count) == 8 &&
              offsetof(clap_process, audio_outputs) == 32 && offsetof(clap_process, audio_outputs_count) == 44 &&
              offsetof(clap_process, in_events) == 48 && offsetof(clap_process, out_events) == 56);
static_assert(sizeof(clap_host) == 88 && offsetof(clap_host, host_data) == 16 &&
              offsetof(clap_host, get_extension) == 56 && offsetof(clap_host, request_callback) == 80);
static_assert(sizeof(clap_plugin_descriptor) == 88 && offsetof(clap_plugin_descriptor, id) == 16 &&
              offsetof(clap_plugin_descriptor, features) == 80);
static_assert(sizeof(clap_plugin) == 96 && offsetof(clap_plugin, init) == 16 && offsetof(clap_plugin, process) == 72 &&
              offsetof(clap_plugin, on_main_thread) == 88);
static_assert(sizeof(clap_plugin_factory) == 24);
static_assert(sizeof(clap_plugin_entry) == 40 && offsetof(clap_plugin_entry, init) == 16 &&
              offsetof(clap_plugin_entry, get_factory) == 32);
static_assert(sizeof(clap_istream) == 16 && sizeof(clap_ostream) == 16);
static_assert(sizeof(clap_audio_port_info) == 288 && offsetof(clap_audio_port_info, flags) == 260 &&
              offsetof(clap_audio_port_info, port_type) == 272 && offsetof(clap_audio_port_info, in_place_pair) == 280);
static_assert(sizeof(clap_note_port_info) == 268 && offsetof(clap_note_port_info, name) == 12);
static_assert(sizeof(clap_param_info) == 1320 && offsetof(clap_param_info, name) == 16 &&
              offsetof(clap_param_info, module) == 272 && offsetof(clap_param_info, min_value) == 1296 &&
              offsetof(clap_param_info, default_value) == 1312);
static_assert(sizeof(clap_window) == 16 && offsetof(clap_window, x11) == 8);
static_assert(sizeof(clap_gui_resize_hints) == 12);
// The extension tables are counted in pointers: every member is a function pointer, so the gui
// table is 15 and the params table 6, with no padding between entries.
static_assert(sizeof(clap_plugin_gui) == 15 * sizeof(void*) && sizeof(clap_plugin_params) == 6 * sizeof(void*));
#endif
