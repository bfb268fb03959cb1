// Playing the instrument through the record: resume, events, audio blocks.
#include <climits>
#include <cmath>

#include "tests/instrument/OrreluneFixture.h"

namespace {

// Sums squared samples over [from, min(to, size)), accumulating in double; the default bounds
// cover the whole vector.
double energy(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    double sum = 0.0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) sum += double(samples[i]) * samples[i];
    return sum;
}

// Stops at the first NaN or infinity.
bool allFinite(const std::vector<float>& samples) {
    for (float s : samples) {
        if (!std::isfinite(s)) return false;
    }
    return true;
}

}  // namespace

using AudioTest = OrreluneFixture;

// The two explicit resumes after start() account for two of the three expected requests, so
// start() must produce the third.
TEST_F(AudioTest, EveryResumeAsksForMidi) {
    start();
    plugin->resume();  // hosts sometimes resume twice
    plugin->suspend();
    plugin->resume();
    auto requests = host.requestsWith(audioMasterWantMidi);
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        // Each request must ask to receive MIDI with value 1, index 0 and no pointer.
        EXPECT_EQ(request.value, 1);
        EXPECT_EQ(request.index, 0);
        EXPECT_EQ(request.ptr, nullptr);
    }
}

TEST_F(AudioTest, SilenceReplacesWhateverTheBuffersHeld) {
    start();
    std::vector<float> right;
    // With no events, every frame of four 512-frame blocks must be exactly zero on both channels,
    // not merely quiet.
    const auto left = render({}, 4, 512, &right);
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0f) << i;
        ASSERT_EQ(right[i], 0.0f) << i;
    }
}

TEST_F(AudioTest, NoteSoundsFromItsOwnFrame) {
    start();
    std::vector<float> right;
    // The note sits at frame 5, so frames 0 to 4 must stay exactly zero and frame 5 must already
    // carry sound.
    const auto left = render(noteOn(69, 127, 5), 1, 64, &right);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(left[i], 0.0f) << i;
    EXPECT_NE(left[5], 0.0f);
    EXPECT_GT(energy(left, 5), 0.0);
}

TEST_F(AudioTest, WithoutChorusBothOutputsAreTheSame) {
    // Parameter 11 is the one whose name reads "Chorus"; at 0 the two channels must be
    // bit-identical.
    plugin->setParameter(11, 0.0f);
    start();
    std::vector<float> right;
    const auto left = render(noteOn(60), 8, 512, &right);
    EXPECT_GT(energy(left), 0.0);
    EXPECT_EQ(left, right);
}

TEST_F(AudioTest, ChorusComesBackAfterItsDelay) {
    // The taps sit 1344 to 1472 samples behind at 44100 Hz, so the two
    // outputs differ only once the first note has travelled through the lines.
    plugin->setParameter(11, 1.0f);
    start();
    std::vector<float> right;
    const auto left = render(noteOn(60), 8, 512, &right);
    for (std::size_t i = 0; i < 1344; ++i) ASSERT_EQ(left[i], right[i]) << i;
    bool differs = false;
    // One differing sample in the 256 after the earliest tap is enough.
    for (std::size_t i = 1344; i < 1600; ++i) differs = differs || left[i] != right[i];
    EXPECT_TRUE(differs);
}

TEST_F(AudioTest, EveryFactoryProgramPlays) {
    // Each of the 8 factory programs plays on a fresh instance: three notes on MIDI channels 1, 2
    // and 11 at frames 0, 10 and 20, sent only with the first of 40 blocks of 256 frames.
    for (int program = 0; program < 8; ++program) {
        auto instance = newInstance();
        instance->dispatch(effSetProgram, 0, program);
        instance->setSampleRate(44100.0f);
        instance->setBlockSize(256);
        instance->resume();
        vsthost::EventList events;
        events.addMidi(0, 0x90, 48, 100);
        events.addMidi(10, 0x91, 64, 80);
        events.addMidi(20, 0x9A, 76, 60);
        std::vector<float> left(256);
        std::vector<float> right(256);
        std::vector<float> all;
        for (int block = 0; block < 40; ++block) {
            instance->sendEvents(events);
            events.clear();
            float* outputs[2] = {left.data(), right.data()};
            // The instrument has no inputs, so no input buffers are passed.
            instance->processReplacing(nullptr, outputs, 256);
            // Only the left channel is collected for the checks below.
            all.insert(all.end(), left.begin(), left.end());
        }
        EXPECT_TRUE(allFinite(all)) << "program " << program;
        EXPECT_GT(energy(all), 1e-3) << "program " << program;
    }
}

// The reference announced 1024 frames, so a 1000-frame block fits; the tested instance announced
// 64, and events at 700 and 900 lie far past that.
TEST_F(AudioTest, BlocksLongerThanAnnouncedRenderLikeAnnouncedOnes) {
    auto reference = newInstance();
    reference->setBlockSize(1024);
    reference->resume();
    start(44100.0f, 64);  // announces 64 frames, then sends 1000
    vsthost::EventList events;
    events.addMidi(3, 0x90, 60, 100);
    events.addMidi(700, 0x90, 67, 90);
    events.addMidi(900, 0x80, 60, 0);
    // Each buffer starts with a different value, so equal results also show that every sample was
    // overwritten.
    std::vector<float> a(1000, 1.0f), b(1000, 2.0f), c(1000, 3.0f), d(1000, 4.0f);
    float* small[2] = {a.data(), b.data()};
    float* large[2] = {c.data(), d.data()};
    plugin->sendEvents(events);
    plugin->processReplacing(nullptr, small, 1000);
    reference->sendEvents(events);
    reference->processReplacing(nullptr, large, 1000);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
    EXPECT_GT(energy(a), 0.0);
}

// Whatever block size the host announced, even one no buffer could hold,
// blocks of every length sound exactly as after a sane announcement.
TEST_F(AudioTest, AbsurdBlockSizesSoundLikeASaneOne) {
    // The block lengths run from 1 to 40000, on both sides of any announced size.
    const VstInt32 blocks[] = {512, 40000, 1, 4096};
    auto play = [&blocks](vsthost::Plugin& instance, VstInt32 announced) {
        instance.setSampleRate(44100.0f);
        instance.setBlockSize(announced);
        instance.resume();
        vsthost::EventList events;
        events.addMidi(3, 0x90, 60, 100);
        events.addMidi(300, 0x90, 67, 90);
        std::vector<float> all;
        for (VstInt32 frames : blocks) {
            // Prefilled with 7.0 so any sample the instrument leaves unwritten changes the
            // comparison.
            std::vector<float> left(static_cast<std::size_t>(frames), 7.0f), right = left;
            float* outputs[2] = {left.data(), right.data()};
            instance.sendEvents(events);
            events.clear();
            instance.processReplacing(nullptr, outputs, frames);
            all.insert(all.end(), left.begin(), left.end());
            all.insert(all.end(), right.begin(), right.end());
        }
        return all;
    };
    auto sane = newInstance();
    const std::vector<float> expected = play(*sane, 1024);
    EXPECT_GT(energy(expected), 0.0);
    // The largest, negative, zero and smallest announcements must each reproduce the 1024-frame
    // result exactly.
    for (VstInt32 announced : {INT32_MAX, -1, 0, INT32_MIN}) {
        auto instance = newInstance();
        EXPECT_EQ(play(*instance, announced), expected) << "block size " << announced;
    }
}

TEST_F(AudioTest, CallsOutsideTheProtocolStaySafe) {
    // Before any resume there are no scratch buffers: the host hears silence.
    std::vector<float> left(128, 5.0f), right(128, 5.0f);
    float* outputs[2] = {left.data(), right.data()};
    vsthost::EventList note = noteOn(60);
    plugin->sendEvents(note);
    plugin->processReplacing(nullptr, outputs, 128);
    // Even with a note sent first, every sample must come out zero.
    for (float s : left) ASSERT_EQ(s, 0.0f);
    // A negative or zero frame count writes nothing.
    std::fill(left.begin(), left.end(), 5.0f);
    start();
    plugin->processReplacing(nullptr, outputs, -5);
    plugin->processReplacing(nullptr, outputs, 0);
    for (float s : left) ASSERT_EQ(s, 5.0f);
    // After a suspend, silence again.
    plugin->suspend();
    plugin->processReplacing(nullptr, outputs, 128);
    // The right channel still held 5.0 from before the first call's silence only if that call
    // skipped it; either way it must be zero now.
    for (float s : right) ASSERT_EQ(s, 0.0f);
}

TEST_F(AudioTest, LowestNotesAreIgnoredOnAndOff) {
    start();
    vsthost::EventList events;
    // Notes 0 to 11, the lowest octave, each at its own frame with full velocity: none may make
    // any sound.
    for (uint8_t note = 0; note < 12; ++note) events.addMidi(note, 0x90, note, 127);
    const auto left = render(events, 4, 256);
    EXPECT_EQ(energy(left), 0.0);
    vsthost::EventList offs;
    for (uint8_t note = 0; note < 12; ++note) offs.addMidi(0, 0x80, note, 0);
    // Note-offs for the same keys must also leave the output exactly silent.
    EXPECT_EQ(energy(render(offs, 1, 256)), 0.0);
}

TEST_F(AudioTest, AllNotesOffSilencesAtOnce) {
    start();
    // Two blocks let the note sound before the controller arrives.
    render(noteOn(60), 2, 256);
    vsthost::EventList off;
    off.addMidi(100, 0xB3, 123, 0);  // acts at once, not at its offset
    const auto left = render(off, 2, 256);
    // Exact zero over both blocks, including the 100 frames before the event's offset, shows that
    // all notes off acts at block start.
    EXPECT_EQ(energy(left), 0.0);
}

TEST_F(AudioTest, CentredBendChangesNothing) {
    start();
    auto other = newInstance();
    other->setBlockSize(512);
    other->resume();
    vsthost::EventList events = noteOn(64);
    vsthost::EventList bent = noteOn(64);
    bent.addMidi(0, 0xE0, 0x00, 0x40);  // 8192, the centre
    const auto plain = render(events, 4, 512);
    // render drives whatever plugin points at, so the swap sends the bent version to the second,
    // fresh instance.
    std::swap(plugin, other);
    const auto withBend = render(bent, 4, 512);
    // A bend of 8192 must leave every sample equal to the unbent render.
    EXPECT_EQ(plain, withBend);
}

TEST_F(AudioTest, OfflineRateRenders) {
    // A doubled sample rate with 4096-frame blocks must still give finite, audible output.
    start(88200.0f, 4096);
    const auto left = render(noteOn(72), 4, 4096);
    EXPECT_TRUE(allFinite(left));
    EXPECT_GT(energy(left), 0.0);
}
