// The effect record as a Windows host reads it: the version probe, every field
// at the offset this platform's interface puts it, identity, instances and close.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/windows/host/LibraryFixture.h"

namespace {

// The probe must reach the host before any instance exists.
struct ProbeLog {
    // Static because the callback is a plain function pointer with no object to write into; SetUp
    // clears it, since static storage outlives each test.
    static inline std::vector<vsthost::HostRequest> requests;
    // The number the callback returns for audioMasterVersion. A test lowers it to see how the
    // entry point reacts, and SetUp puts it back to 2400.
    static inline VstIntPtr versionAnswer = 2400;
    static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt) {
        requests.push_back({effect, opcode, index, value, ptr, opt});
        // Every opcode except the version probe is answered with 0.
        return opcode == audioMasterVersion ? versionAnswer : 0;
    }
};

// Pointer width picks the column of each FieldAt. On 64-bit the pointer fields take 8 bytes and
// push later fields out: numPrograms moves from 20 to 40.
constexpr bool k64Bit = sizeof(void*) == 8;

// Offsets of the record's fields in this platform's layout, written out here
// rather than taken from our own declarations, so a layout slip shows.
struct FieldAt {
    const char* name;
    std::size_t offset32;
    std::size_t offset64;
    std::size_t offset() const { return k64Bit ? offset64 : offset32; }
};

// Copies four bytes at the field's offset with memcpy rather than casting the address, so a field
// at any offset can be read whatever its alignment.
int32_t int32At(const AEffect* record, const FieldAt& field) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(record) + field.offset(), sizeof value);
    return value;
}

// Same as int32At, but copies a whole pointer: 4 or 8 bytes.
const void* pointerAt(const AEffect* record, const FieldAt& field) {
    const void* value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(record) + field.offset(), sizeof value);
    return value;
}

}  // namespace

class RecordTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        ProbeLog::requests.clear();
        ProbeLog::versionAnswer = 2400;
    }
};

TEST_F(RecordTest, ProbesTheHostVersionBeforeCreating) {
    // Calls the entry point itself rather than going through newInstance, so the callback sees the
    // library's first requests in the order they are made.
    AEffect* effect = library->entryPoint()(&ProbeLog::callback);
    ASSERT_NE(effect, nullptr);
    ASSERT_FALSE(ProbeLog::requests.empty());
    // The first request must be the version probe, made with no effect record and every other
    // argument zero.
    const vsthost::HostRequest& probe = ProbeLog::requests.front();
    EXPECT_EQ(probe.effect, nullptr);
    EXPECT_EQ(probe.opcode, audioMasterVersion);
    EXPECT_EQ(probe.index, 0);
    EXPECT_EQ(probe.value, 0);
    EXPECT_EQ(probe.ptr, nullptr);
    EXPECT_EQ(probe.opt, 0.0f);
    // The instance was created by hand, so it is closed through its own dispatcher; that close
    // must answer 1.
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

TEST_F(RecordTest, AHostAnsweringVersionZeroGetsNoInstance) {
    ProbeLog::versionAnswer = 0;
    // A zero answer must yield no record at all, while the nonzero answer below must yield one.
    EXPECT_EQ(library->entryPoint()(&ProbeLog::callback), nullptr);
    ProbeLog::versionAnswer = 1;  // any other answer will do
    AEffect* effect = library->entryPoint()(&ProbeLog::callback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(RecordTest, FieldsSitWhereThisPlatformsHostsReadThem) {
    auto plugin = newInstance();
    ASSERT_TRUE(plugin);
    const AEffect* record = plugin->effect();
    struct Expected {
        FieldAt field;
        int32_t value;
    };
    const Expected integers[] = {
        {{"magic", 0, 0}, 0x56737450},  // 'VstP'
        {{"numPrograms", 20, 40}, 8},  {{"numParams", 24, 44}, 12},         {{"numInputs", 28, 48}, 0},
        {{"numOutputs", 32, 52}, 2},   {{"flags", 36, 56}, 0x131},           // editor, replacing, program chunks, synth
        {{"initialDelay", 48, 80}, 0}, {{"uniqueID", 72, 112}, 0x51564F52},  // 'QVOR'
        {{"version", 76, 116}, 1},
    };
    for (const Expected& expected : integers) {
        EXPECT_EQ(int32At(record, expected.field), expected.value) << expected.field.name;
    }
    // The float field is copied the same way as the integers: four bytes at 60 or 92.
    const float ioRatio = [&] {
        float value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(record) + FieldAt{"ioRatio", 60, 92}.offset(), 4);
        return value;
    }();
    EXPECT_EQ(ioRatio, 1.0f);

    const FieldAt entries[] = {{"dispatcher", 4, 8},          {"process", 8, 16},
                               {"setParameter", 12, 24},      {"getParameter", 16, 32},
                               {"processReplacing", 80, 120}, {"processDoubleReplacing", 84, 128}};
    for (const FieldAt& entry : entries) {
        // Each function pointer in the record goes to the fixture's insideModule check.
        EXPECT_TRUE(insideModule(pointerAt(record, entry))) << entry.name;
    }
    EXPECT_NE(pointerAt(record, {"object", 64, 96}), nullptr);
    EXPECT_EQ(pointerAt(record, {"user", 68, 104}), nullptr);
    EXPECT_EQ(pointerAt(record, {"resvd1", 40, 64}), nullptr);
    EXPECT_EQ(pointerAt(record, {"resvd2", 44, 72}), nullptr);
    // The 56 bytes from the future offset on must all be zero.
    const std::size_t futureOffset = FieldAt{"future", 88, 136}.offset();
    const auto* future = reinterpret_cast<const uint8_t*>(record) + futureOffset;
    for (std::size_t i = 0; i < 56; ++i) EXPECT_EQ(future[i], 0) << "future byte " << i;
}

TEST_F(RecordTest, IdentifiesItself) {
    auto plugin = newInstance();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->text(effGetEffectName), "Orrelune");
    EXPECT_EQ(plugin->text(effGetProductString), "QV's Orrelune");
    EXPECT_EQ(plugin->text(effGetVendorString), "Quorvel");
    EXPECT_EQ(plugin->dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(plugin->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin->dispatch(effGetPlugCategory), kPlugCategSynth);
}

TEST_F(RecordTest, ClosingOneInstanceLeavesAnotherPlaying) {
    auto first = newInstance();
    auto second = newInstance();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->effect(), second->effect());
    // Closing the first instance must answer 1 before the second is used.
    EXPECT_EQ(first->close(), 1);

    second->setSampleRate(44100.0f);
    second->setBlockSize(256);
    second->resume();
    vsthost::EventList events;
    // A note-on, status 0x90, for key 60 at velocity 100, at frame 0 of the block.
    events.addMidi(0, 0x90, 60, 100);
    second->sendEvents(events);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    // The record declares no inputs, so nullptr is passed for the input array.
    second->processReplacing(nullptr, outputs, 256);
    float peak = 0.0f;
    for (float sample : left) peak = std::max(peak, std::abs(sample));
    // Any nonzero sample in the left channel shows that the second instance still renders after
    // the first one closed.
    EXPECT_GT(peak, 0.0f);
}
