// The state: the whole bank, the current program and the live values saved
// through the host's stream and loaded into a fresh instance, however few
// bytes the streams move at a time; anything that is not a whole state of
// this version is refused and changes nothing.
#include <vector>

#include "tests/clap/ClapFixture.h"

namespace claptest {
namespace {

class ClapState : public ClapFixture {
protected:
    // A short phrase after the state is in place, to hear what it holds.
    Stereo play(claphost::ClapInstance& target) {
        EXPECT_TRUE(target.activate(48000.0, 1, 512));
        claphost::InputEvents notes;
        notes.addMidi(0, 0x90, 60, 100);
        notes.addMidi(100, 0x90, 67, 60);
        Stereo out;
        std::vector<float> left(512), right(512);
        EXPECT_EQ(target.process(&notes, nullptr, left.data(), right.data(), 512), CLAP_PROCESS_CONTINUE);
        out.append(left, right);
        for (int block = 0; block < 8; ++block) {
            target.process(nullptr, nullptr, left.data(), right.data(), 512);
            out.append(left, right);
        }
        target.deactivate();
        return out;
    }

    // Program 3 with a few of its values changed by the user.
    void editSomething() {
        claphost::InputEvents choice;
        choice.addParameter(0, kProgramParameter, 3.0);
        instance->flush(&choice, nullptr);
        instance->plugin().on_main_thread(&instance->plugin());
        claphost::InputEvents edits;
        edits.addParameter(0, 1, 0.125);
        edits.addParameter(0, 10, 0.3);
        instance->flush(&edits, nullptr);
    }

    std::vector<double> values(const claphost::ClapInstance& of) {
        std::vector<double> result;
        for (clap_id id = 0; id <= kProgramParameter; ++id) result.push_back(of.parameter(id).value_or(-1.0));
        return result;
    }
};

TEST_F(ClapState, SavedStateLoadedByteByByteSoundsTheSame) {
    editSomething();
    const auto saved = instance->saveState(1);
    ASSERT_TRUE(saved);
    // The layout's size: a 64-byte head and the 608-byte bank.
    EXPECT_EQ(saved->size(), 672u);

    claphost::ClapHost otherHost;
    auto fresh = createInstance(*library, otherHost);
    ASSERT_TRUE(fresh->loadState(*saved, 1));
    EXPECT_EQ(values(*fresh), values(*instance));
    EXPECT_EQ(fresh->parameter(kProgramParameter), 3.0);
    EXPECT_EQ(fresh->parameterText(kProgramParameter, 3.0), "Plucky");
    // The host is told to read the values again.
    ASSERT_FALSE(otherHost.rescans().empty());
    EXPECT_EQ(otherHost.rescans().back(), static_cast<uint32_t>(CLAP_PARAM_RESCAN_VALUES));
    EXPECT_EQ(firstDifference(play(*fresh), play(*instance)), -1);
    // And saving again gives the same bytes, in chunks of any size.
    EXPECT_EQ(fresh->saveState(7), saved);
}

// Cut short anywhere, of another version, of another plug-in, or empty: refused
// with the instance as it was.
TEST_F(ClapState, AnythingButAWholeStateIsRefusedAndChangesNothing) {
    editSomething();
    const auto saved = instance->saveState();
    ASSERT_TRUE(saved);
    claphost::ClapHost otherHost;
    auto target = createInstance(*library, otherHost);
    const auto before = values(*target);
    const auto beforeState = target->saveState();

    std::vector<uint8_t> otherVersion = *saved;
    otherVersion[4] = 2;  // the version word follows the four-byte magic
    std::vector<uint8_t> otherPlugin = *saved;
    otherPlugin[0] = 'X';
    std::vector<uint8_t> longer = *saved;
    longer.push_back(0);
    for (std::size_t end : {std::size_t{0}, std::size_t{3}, std::size_t{64}, saved->size() - 1}) {
        EXPECT_FALSE(target->loadState(*saved, 5, end)) << "cut after " << end;
    }
    for (const auto* bytes : {&otherVersion, &otherPlugin, &longer}) EXPECT_FALSE(target->loadState(*bytes, 3));
    EXPECT_EQ(values(*target), before);
    EXPECT_EQ(target->saveState(), beforeState);
    EXPECT_TRUE(otherHost.rescans().empty());
}

// Streams that fail: a writer that takes nothing or reports an error, a
// reader that reports an error. Each call fails instead of waiting for ever.
TEST_F(ClapState, FailingStreamsFailTheCall) {
    const auto* state = instance->extension<clap_plugin_state>(CLAP_EXT_STATE);
    ASSERT_TRUE(state);
    for (int64_t answer : {int64_t{0}, int64_t{-1}}) {
        int64_t* context = &answer;
        clap_ostream writer{
            context, [](const clap_ostream* s, const void*, uint64_t) { return *static_cast<int64_t*>(s->ctx); }};
        EXPECT_FALSE(state->save(&instance->plugin(), &writer));
    }
    clap_istream reader{nullptr, [](const clap_istream*, void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE(state->load(&instance->plugin(), &reader));
    EXPECT_FALSE(state->load(&instance->plugin(), nullptr));
    EXPECT_FALSE(state->save(&instance->plugin(), nullptr));
}

}  // namespace
}  // namespace claptest
