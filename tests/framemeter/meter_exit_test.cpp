// A fatal report while the meter is installed: the program ends through
// ExitProgram, which gives the tick vector back and silences a click first,
// so that no interrupt points into an ended program.
#include "tests/framemeter/meter_probe_fixture.h"
#include "tests/probe/probe_ops_vesa2.h"

#include <algorithm>

namespace meter_test {
namespace {

class MeterExit : public MeterProbe {};

TEST_F(MeterExit, FatalReportGivesTheTickVectorBackAndSilencesTheClick) {
    struct Case {
        const char* name;
        bool start, report, stop;
        int set_vector_calls;  // INT 21h AH=25h from the start to the exit
    };
    const Case cases[] = {
        {"no meter", false, false, false, 0},
        {"the meter installed", true, false, false, 2},
        {"the meter during a report's click", true, true, false, 2},
        {"the meter already removed: not undone twice", true, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartIn13(TickScenario());
        if (c.start) MeterStart(0, 0, false);
        if (c.report) {
            probe->Call(OpWaitTicks, {56, 1});
            ASSERT_EQ(U8("ClickRunning"), 1) << "no click sounding";
            ASSERT_FALSE(machine->tone_events().empty());
            ASSERT_TRUE(machine->tone_events().back().on);
        }
        if (c.stop) probe->Call(OpMeterStop);
        const std::string context = "l'essai", message = "Fin";
        EXPECT_THROW(probe->CallText(OpVesaFail, context + message, {uint32_t(context.size())}), std::runtime_error);
        ASSERT_TRUE(machine->exited());
        EXPECT_EQ(machine->exit_code(), 1);
        EXPECT_EQ(machine->vector(0x1C), machine->default_vector(0x1C));
        EXPECT_EQ(std::count(dos_calls.begin(), dos_calls.end(), kDosSetVector), c.set_vector_calls);
        EXPECT_TRUE(machine->tone_events().empty() || !machine->tone_events().back().on) << "the speaker sounds on";
    }
}

}  // namespace
}  // namespace meter_test
