/*
 * Tests the text label a tracer shows: how its text is read, how long it lasts, what scripts can
 * change and how it pulls the camera. Define reads a section into a record, Launch puts a label at
 * (120, 40), and StepsToTheEnd counts steps of 0.004 until no label is left. Keys after TEXT: must
 * start on a new line, because the text runs to the end of its own.
 */
#include "ObjectClassTest.h"

#include "objects/projectiles/Tracer.h"

#include "weapons/CameraInterest.h"

#include <cmath>

namespace {

class TracerTest : public ObjectClassTest {
protected:
    TRACER_STRUCT* Define(const char* name, const char* body)
    {
        return Section<TRACER_STRUCT>(loadTracerConfig, name, body, ACTION_TRACER);
    }
    static Tracer* Launch(TRACER_STRUCT* record)
    {
        CreateTracer(0, record, 0, 120, 40, 0, 0, 90, 10, REGISTERS{});
        return tracerClass().Live().last;
    }
    // Steps until no Tracer is left; the steps taken.
    static int StepsToTheEnd()
    {
        int steps = 0;
        while (tracerClass().Count() > 0 && steps < 10000) {
            DoTracers(0.004);
            ++steps;
        }
        return steps;
    }
};

TEST_F(TracerTest, TheTextTakesTheRestOfItsLine)
{
    // The text stops before the comment, and the blank in front of the slashes is dropped as well.
    const TRACER_STRUCT* phrase = Define("PHRASE", "{\n TEXT: wind from the left // a comment\n DISPLAY_TIME: 2\n}");
    ASSERT_NE(phrase, nullptr);
    EXPECT_STREQ(phrase->text, "wind from the left");
    EXPECT_EQ(phrase->displayTime, 2);

    const std::string tooLong = "{\n TEXT: " + std::string(60, 'a') + "\n DISPLAY_TIME: 1\n}";
    const TRACER_STRUCT* cut = Define("CUT", tooLong.c_str());
    EXPECT_EQ(std::string(cut->text), std::string(49, 'a'));
    EXPECT_EQ(cut->displayTime, 1) << "the keys after a cut text are still read";
}

TEST_F(TracerTest, ALabelLastsItsDisplayTime)
{
    // A time of 0 still shows for one step, 0.01 is 2.5 steps and rounds up to 3, and 1 takes 250.
    const struct {
        const char* time;
        int steps;
    } cases[] = {{"0", 1}, {"0.01", 3}, {"1", 250}};
    for (const auto& c : cases) {
        const std::string body = std::string("{\n TEXT: 45\n DISPLAY_TIME: ") + c.time + "\n}";
        TRACER_STRUCT* record = Define("LABEL", body.c_str());
        Launch(record);
        EXPECT_EQ(StepsToTheEnd(), c.steps) << c.time;
    }
}

TEST_F(TracerTest, TheLabelIsItsTextWithADegreeSign)
{
    Tracer* t = Launch(Define("A", "{\n TEXT: 45\n DISPLAY_TIME: 1\n}"));
    EXPECT_EQ(tracerLabel(*t), "45\xC2\xB0");
    // The label is built from this tracer's own copy of the text, so emptying it leaves just the
    // two UTF-8 bytes of the degree sign.
    t->m_tracerStruct.text[0] = '\0';
    EXPECT_EQ(tracerLabel(*t), "\xC2\xB0");
    EXPECT_NEAR(t->m_vx, 0, 1e-6) << "the power is not mapped to a speed";
    EXPECT_NEAR(t->m_vy, 10, 1e-9);
}

TEST_F(TracerTest, HooksChangeTheTimeAndEndTheLabel)
{
    ASSERT_EQ(Run(R"(
        function longer() self.m_tracerStruct.displayTime = 0.02 end
        function stop() if self.m_displayTime < 0.015 then self.m_mode = 0 end end
        function gone() note("end " .. self.m_tracerStruct.text) end
    )"), WEAPSCRIPT_OK) << ScriptLog();
    Launch(Define("A", "{\n TEXT: hi there\n DISPLAY_TIME: 0\n INIT_LUA: longer\n END_LUA: gone\n}"));
    EXPECT_EQ(StepsToTheEnd(), 6) << "the init hook sets the time before it is read";

    // The init hook cuts the 5 down to 0.02. After two steps 0.012 is left, the first value below
    // the script's 0.015, and the label is gone in the third step. The end hook still runs, as the
    // last note shows.
    Launch(Define("B", "{\n TEXT: b\n DISPLAY_TIME: 5\n DO_LUA: stop\n INIT_LUA: longer\n END_LUA: gone\n}"));
    EXPECT_EQ(StepsToTheEnd(), 3) << "a script ends the label by setting its mode to 0";
    EXPECT_EQ(notes, (std::vector<std::string>{"end hi there", "end b"}));
}

TEST_F(TracerTest, ShownLabelsDrawTheCameraWithTheTracersWeight)
{
    TRACER_STRUCT* record = Define("A", "{\n TEXT: 45\n DISPLAY_TIME: 1\n}");
    Launch(record);
    // This label is 1000 pixels below the first, which sits exactly at the focus given to Begin.
    CreateTracer(0, record, 0, 120, 1040, 0, 0, 90, 10, REGISTERS{});
    CameraInterest interest;
    interest.Begin(120, 40);
    getActionClass(ACTION_TRACER).cameraPoints(interest);
    ASSERT_EQ(interest.Count(), 2);
    // The weight falls off with distance: about 3240 at the focus, but 33 at 1000 pixels, where
    // the power of 1.007 has come down to 1.
    EXPECT_NEAR(interest.Points()[0].weight, 3 * std::pow(1.007, 1000) + 30, 1e-6) << "at the focus tank";
    EXPECT_NEAR(interest.Points()[1].weight, 3 + 30, 1e-9) << "1000 pixels away";
    EXPECT_EQ(tracerClass().Live().CI, tracerClass().Live().first) << "the walk leaves the cursor on the first";
}

} // namespace
